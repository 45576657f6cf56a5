/*
 * Messages are turned into units translators' tools can handle, and back. Export splits a simple
 * plural into forms placed by the target culture's gettext index and only annotates the other
 * messages; import checks such an entry against the reference, then joins its forms into one
 * message. Both directions rest on KelRmSplitPlural and on the same choice of singular form, so
 * that an unchanged entry is recognised on its return. The comparison of two texts stands apart
 * and works on the parsed branches directly.
 */
#include "Decisions/KelRmMessageUnits.h"

#include "Text/KelRmPluralForms.h"
#include "Text/KelRmToolText.h"

#include <KelMessageFormat.h>
#include <KelSystemToolsExtras.h>

#include <set>

namespace {

// The argument names of a message, each once, in their order.
void ArgumentNames(const KelMessage::Message& message, std::vector<std::wstring>& names)
{
    // A name is entered before the names within its branches, and the shared list keeps a name met
    // again at any depth from being added twice.
    for (const KelMessage::Part& part : message) {
        if (part.IsArgument()) {
            bool seen = false;
            for (const std::wstring& name : names)
                seen = seen || name == part.text;
            if (!seen)
                names.push_back(part.text);
        }
        for (const KelMessage::Branch& branch : part.branches)
            ArgumentNames(branch.message, names);
    }
}

// Looks into nested branches as well, so a plural inside a select is found.
bool HasKind(const KelMessage::Message& message, KelMessage::PartKind kind)
{
    for (const KelMessage::Part& part : message) {
        if (part.kind == kind)
            return true;
        for (const KelMessage::Branch& branch : part.branches) {
            if (HasKind(branch.message, kind))
                return true;
        }
    }
    return false;
}

std::wstring Join(const std::vector<std::wstring>& words, const wchar_t* separator)
{
    std::wstring out;
    for (const std::wstring& word : words)
        out += (out.empty() ? L"" : separator) + word;
    return out;
}

// The categories the culture's rules use, as keywords in CLDR's order.
std::vector<std::wstring> CategoriesOf(const std::wstring& culture, bool ordinal)
{
    const UINT bits = KelGetPluralCategories(culture.c_str(), ordinal ? TRUE : FALSE);
    std::vector<std::wstring> names;
    for (int i = 0; i < 6; ++i) {
        if ((bits & (1u << i)) != 0)
            names.push_back(KelMessage::kKeywords[i]);
    }
    return names;
}

// The form translators see first: one, else the first keyword before other.
const std::wstring* SingularForm(const KelRmPluralMessage& message)
{
    // Null only when the message has no forms. The callers dereference the result, which holds
    // because they first make sure that there is an other form. Export and import must both use
    // this choice, or the sources would not match again.
    const std::wstring* form = message.Form(L"one");
    if (form == nullptr && !message.forms.empty())
        form = &message.forms.front().second;
    return form;
}

std::vector<std::wstring> PluralNotes(const KelRmPluralMessage& message, const KelRmPluralForms& forms)
{
    std::vector<std::wstring> notes;
    notes.push_back(L"a message that counts: '#' is the number of " + message.argument +
                    L"; keep every {name} as it is");
    // The position in categories is the msgstr index, the same one import uses to read the forms
    // back.
    for (size_t k = 0; k < forms.categories.size(); ++k) {
        notes.push_back(L"msgstr[" + std::to_wstring(k) + L"]: " + forms.categories[k] + L", e.g. " +
                        (k < forms.examples.size() ? forms.examples[k] : std::wstring()));
    }
    // These categories have no msgstr of their own; the note tells the translator what import will
    // do with them.
    for (size_t k = 0; k < forms.others.size(); ++k) {
        notes.push_back(forms.others[k] + L" (numbers such as " + forms.otherExamples[k] +
                        L") has no form of its own here and takes that of msgstr[" +
                        std::to_wstring(forms.categories.size() - 1) + L"]");
    }
    return notes;
}

// Every branch of every choice of a message, by its argument and key.
void Branches(const std::wstring& text, const KelMessage::Message& message, const std::wstring& path,
              std::vector<std::pair<std::wstring, std::wstring>>& out)
{
    for (const KelMessage::Part& part : message) {
        if (!part.IsChoice())
            continue;
        for (const KelMessage::Branch& branch : part.branches) {
            const std::wstring name = path + part.text + L" " + branch.key;
            // nOpen and nClose are the places of the branch's braces in the whole text, for nested
            // branches too, which is why the recursion passes text on unchanged. In "{n, plural,
            // one {a}}" they are 16 and 18, and one character from 17 on is the branch: "a".
            out.emplace_back(name, text.substr(branch.nOpen + 1, branch.nClose - branch.nOpen - 1));
            Branches(text, branch.message, name + L" / ", out);
        }
    }
}

std::wstring Quoted(const std::wstring& text)
{
    return L"\"" + KelRmEscapeForTable(text) + L"\"";
}

}  // namespace

const std::wstring* KelRmPluralMessage::Form(const std::wstring& category) const
{
    // The first form wins when a category is there twice. The pointer is into forms and holds only
    // as long as forms is not changed.
    for (const auto& form : forms) {
        if (form.first == category)
            return &form.second;
    }
    return nullptr;
}

bool KelRmSplitPlural(const std::wstring& text, KelRmPluralMessage& message)
{
    // Cleared first so that nothing of an earlier message remains. After a false result the
    // contents mean nothing: a later branch can fail when earlier forms are already stored.
    message = KelRmPluralMessage();
    KelMessage::Message parsed;
    KelMessage::Error error;
    if (!KelMessage::Parse(text, parsed, error))
        return false;
    const KelMessage::Part* pChoice = nullptr;
    for (const KelMessage::Part& part : parsed) {
        if (part.kind == KelMessage::PartKind::Text)
            continue;
        // Only plain text may stand beside the plural. "{name} has {n, plural, ...}" is refused,
        // as is a second plural.
        if (pChoice != nullptr || part.kind != KelMessage::PartKind::Plural)
            return false;
        pChoice = &part;
    }
    // KelRmJoinPlural writes no offset, so a message with one could not be made again from its
    // forms.
    if (pChoice == nullptr || pChoice->offset != 0)
        return false;
    // The text around the argument goes into each form, where a '#' would
    // become the number.
    const std::wstring prefix = text.substr(0, pChoice->nBegin);
    const std::wstring suffix = text.substr(pChoice->nEnd);
    if (prefix.find(L'#') != std::wstring::npos || suffix.find(L'#') != std::wstring::npos)
        return false;
    for (const KelMessage::Branch& branch : pChoice->branches) {
        // An =N branch has no gettext index, and a choice inside a form would put message syntax
        // with branches of its own before the translator.
        if (branch.bExplicit || KelMessage::HasChoice(branch.message))
            return false;
        // "You have {n, plural, one {# file} other {# files}}." gives one as "You have # file."
        // and other as "You have # files.", so each form is a whole sentence to translate.
        message.forms.emplace_back(branch.key,
                                   prefix + text.substr(branch.nOpen + 1, branch.nClose - branch.nOpen - 1) + suffix);
    }
    message.argument = pChoice->text;
    return true;
}

// The surrounding text is not taken out of the forms again: the example above becomes "{n, plural,
// one {You have # file.} other {You have # files.}}". That reads the same but is not the text that
// was split. Forms are already message syntax and go in without escaping.
std::wstring KelRmJoinPlural(const KelRmPluralMessage& message)
{
    std::wstring text = L"{" + message.argument + L", plural,";
    for (const auto& form : message.forms)
        text += L" " + form.first + L" {" + form.second + L"}";
    return text + L"}";
}

void KelRmMessagesForExport(KelRmTranslation& translation)
{
    const KelRmPluralForms forms = KelRmPluralFormsOf(translation.culture);
    bool anyPlural = false;
    for (KelRmTranslationUnit& unit : translation.units) {
        if (!unit.IsString())
            continue;
        KelMessage::Message parsed;
        KelMessage::Error error;
        if (!KelMessage::Parse(unit.source, parsed, error) || !KelMessage::HasChoice(parsed))
            continue;
        KelRmPluralMessage reference;
        // The other form becomes the plural source, so a plural without it goes the way of the
        // flagged messages below.
        if (KelRmSplitPlural(unit.source, reference) && reference.Form(L"other") != nullptr) {
            anyPlural = true;
            unit.plural = true;
            KelRmPluralMessage current;
            // A current translation that cannot be split gives only empty forms; the translator
            // then starts anew.
            const bool bCurrent = !unit.target.empty() && KelRmSplitPlural(unit.target, current);
            unit.targetForms.clear();
            // One entry per category even when the form is lacking, because the position is the
            // msgstr index. Forms of categories not in this list are not carried over.
            for (const std::wstring& category : forms.categories) {
                const std::wstring* form = bCurrent ? current.Form(category) : nullptr;
                unit.targetForms.push_back(form != nullptr ? *form : std::wstring());
            }
            // target keeps the whole message while every form is there: what is
            // translated is counted by it.
            for (const std::wstring& form : unit.targetForms) {
                // One gap makes the whole unit count as untranslated, though the forms that exist
                // stay in targetForms.
                if (form.empty())
                    unit.target.clear();
            }
            KelRmPluralMessage previous;
            if (!unit.previousSource.empty() && KelRmSplitPlural(unit.previousSource, previous) &&
                previous.Form(L"other") != nullptr) {
                unit.previousSource = *SingularForm(previous);
                unit.previousPlural = *previous.Form(L"other");
            } else {
                // An earlier source of another shape cannot be shown as a singular and plural
                // pair, so none is given.
                unit.previousSource.clear();
            }
            // Only now may source be replaced: the split above needed the whole message.
            unit.source = *SingularForm(reference);
            unit.sourcePlural = *reference.Form(L"other");
            unit.notes = PluralNotes(reference, forms);
            continue;
        }
        unit.icuMessage = true;
        std::vector<std::wstring> names;
        ArgumentNames(parsed, names);
        // The text itself stays as it is here; only the flag and these notes tell the translator
        // that it is a message.
        unit.notes.push_back(L"a message that counts or chooses: translate the texts; keep the arguments (" +
                             Join(names, L", ") +
                             L"), the keywords and '#' as they are, and every select key; =N branches may stay");
        if (HasKind(parsed, KelMessage::PartKind::Plural))
            unit.notes.push_back(L"plural categories of " + translation.culture + L": " +
                                 Join(CategoriesOf(translation.culture, false), L" "));
        if (HasKind(parsed, KelMessage::PartKind::Ordinal))
            unit.notes.push_back(L"selectordinal categories of " + translation.culture + L": " +
                                 Join(CategoriesOf(translation.culture, true), L" "));
    }
    if (anyPlural)
        translation.pluralForms = forms.header;
}

std::vector<std::wstring> KelRmMessagesFromImport(std::vector<KelRmTranslationUnit>& units,
                                                  const KelRmStringMap& reference, const std::wstring& culture)
{
    std::vector<std::wstring> warnings;
    const KelRmPluralForms forms = KelRmPluralFormsOf(culture);
    for (KelRmTranslationUnit& unit : units) {
        if (!unit.plural)
            continue;
        // Cleared before any check, so that a refused entry too leaves here as an ordinary unit.
        unit.plural = false;
        const auto found = unit.IsString() ? reference.find(unit.id) : reference.end();
        KelRmPluralMessage message;
        const bool bReference =
            found != reference.end() && KelRmSplitPlural(found->second, message) && message.Form(L"other") != nullptr;
        // Both sources must equal what export would write today. Then the full reference text is
        // put back, since it is the message, not its singular form, that the unit is later
        // compared with.
        if (bReference && unit.source == *SingularForm(message) && unit.sourcePlural == *message.Form(L"other")) {
            unit.source = found->second;
        } else {
            // Made from another text: stale, as any entry whose source changed.
            unit.source += L"\n" + unit.sourcePlural;
        }
        const std::wstring where = L"line " + std::to_wstring(unit.line) + L": " +
                                   (unit.IsString() ? L"id " + std::to_wstring(unit.id) : unit.context);
        // An id the reference lacks gets no warning here; KelRmMergeImport has a count for unknown
        // ids.
        if (!bReference && found != reference.end())
            warnings.push_back(where + L": a plural entry, but the reference text is no plural message: not used");
        else if (bReference && unit.targetForms.size() != forms.categories.size())
            warnings.push_back(where + L": " + std::to_wstring(unit.targetForms.size()) + L" forms where " + culture +
                               L" has " + std::to_wstring(forms.categories.size()) + L" (" + forms.header +
                               L"): not used");
        // The count must match exactly, as the index alone says which category a form is for. A
        // changed source does not matter here: a stale unit still gets its target message.
        bool bComplete = bReference && unit.targetForms.size() == forms.categories.size();
        for (const std::wstring& form : unit.targetForms)
            bComplete = bComplete && !form.empty();
        // Emptied first, so an incomplete entry goes on as one without a translation.
        unit.target.clear();
        if (!bComplete)
            continue;
        // Every category of the language, in CLDR's order; those gettext has
        // no index for take the last form.
        KelRmPluralMessage translated;
        translated.argument = message.argument;
        std::set<std::wstring> others(forms.others.begin(), forms.others.end());
        for (const wchar_t* keyword : KelMessage::kKeywords) {
            // If the categories are one, few and many, others holds other, and the file has forms
            // A, B and C, the result is one {A} few {B} many {C} other {C}. A keyword found in
            // neither list is left out.
            const int index = forms.IndexOf(keyword);
            if (index >= 0)
                translated.forms.emplace_back(keyword, unit.targetForms[static_cast<size_t>(index)]);
            else if (others.count(keyword) != 0)
                translated.forms.emplace_back(keyword, unit.targetForms.back());
        }
        unit.target = KelRmJoinPlural(translated);
    }
    return warnings;
}

std::vector<std::wstring> KelRmCompareMessageForms(const std::wstring& before, const std::wstring& after)
{
    std::vector<std::wstring> lines;
    KelMessage::Message a;
    KelMessage::Message b;
    KelMessage::Error error;
    // Two texts without a choice, or with a syntax error, cannot be matched by branch; the empty
    // result leaves the caller to show them otherwise.
    if (!KelMessage::Parse(before, a, error) || !KelMessage::Parse(after, b, error) || !KelMessage::HasChoice(a) ||
        !KelMessage::HasChoice(b))
        return lines;
    std::vector<std::pair<std::wstring, std::wstring>> old;
    std::vector<std::pair<std::wstring, std::wstring>> now;
    Branches(before, a, L"", old);
    Branches(after, b, L"", now);
    // Branches are matched by their full path, so reordering alone gives no line. The text of an
    // outer branch includes the nested ones, so a change in "gender female / count one" is
    // reported for "gender female" as well.
    for (const auto& o : old) {
        const std::pair<std::wstring, std::wstring>* n = nullptr;
        for (const auto& candidate : now) {
            if (candidate.first == o.first)
                n = &candidate;
        }
        if (n == nullptr)
            lines.push_back(o.first + L": removed " + Quoted(o.second));
        else if (n->second != o.second)
            lines.push_back(o.first + L": " + Quoted(o.second) + L" -> " + Quoted(n->second));
    }
    // Added branches come last, in the order of the new text, after those removed or changed in
    // the order of the old.
    for (const auto& n : now) {
        bool known = false;
        for (const auto& o : old)
            known = known || o.first == n.first;
        if (!known)
            lines.push_back(n.first + L": added " + Quoted(n.second));
    }
    return lines;
}

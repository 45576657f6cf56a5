/*
 * Carries resource texts out to translation units and back, with a text's context as the key both
 * ways. On the way out each reference text is paired with its translation and, when given, the
 * text that translation was made from; together they decide whether a unit is filled, fuzzy or
 * empty. On the way back the units are laid over the reference's texts, and the resulting map of
 * context to text is the form KelRmTranslatedEntries needs to fill copies of the reference's
 * resources. The merge itself refuses nothing: it collects mismatches and hotkey findings, from
 * which Refused answers.
 */
#include "Decisions/KelRmResourceUnits.h"

#include "Decisions/KelRmExportReview.h"
#include "Decisions/KelRmImportMerge.h"
#include "Decisions/KelRmTextStates.h"
#include "Formats/KelRmResourceNotes.h"
#include "Text/KelRmPlaceholders.h"
#include "Text/KelRmToolText.h"

#include <set>

namespace {

KelRmTranslationUnit UnitOf(const KelRmResourceText& t)
{
    KelRmTranslationUnit unit;
    unit.context = t.context;
    unit.source = t.text;
    unit.restype = t.restype;
    unit.group = t.group;
    unit.groupType = t.groupType;
    unit.resname = t.resname;
    if (t.hasCoord) {
        unit.coord = KelRmNumber(t.x) + L";" + KelRmNumber(t.y) + L";" + KelRmNumber(t.cx) + L";" + KelRmNumber(t.cy);
        // The font is written only beside coordinates; a text without them can still have its font
        // measured for the notes below.
        if (!t.fontName.empty())
            unit.font = t.fontName + L";" + KelRmNumber(t.fontSize);
    }
    unit.notes = KelRmResourceTextNotes(t, KelRmMeasureDialogFont(t.fontName, t.fontSize));
    return unit;
}

// The keyboard findings a single translated text would raise on its own.
bool KeysFit(const KelRmResourceText& reference, const std::wstring& translation)
{
    KelRmResourceText translated = reference;
    translated.text = translation;
    // Both lists hold one text, so a clash between two texts cannot show here;
    // KelRmMergeResourceImport finds those, as it checks the whole list.
    for (const KelRmResourceFinding& f : KelRmCheckHotkeys({reference}, {translated})) {
        if (f.where == reference.context)
            return false;
    }
    return true;
}

// The map points into texts, so the vector must outlive it and stay unchanged. Of several texts
// with one context the last one counts.
std::map<std::wstring, const KelRmResourceText*> ByContext(const std::vector<KelRmResourceText>& texts)
{
    std::map<std::wstring, const KelRmResourceText*> by;
    for (const KelRmResourceText& t : texts)
        by[t.context] = &t;
    return by;
}

bool HasTexts(const KelRmResourceEntry& e)
{
    return KelRmHasTexts(e.type);
}

}  // namespace

std::vector<KelRmTranslationUnit> KelRmBuildResourceUnits(const std::vector<KelRmResourceText>& reference,
                                                          const std::vector<KelRmResourceText>& translation,
                                                          const std::vector<KelRmResourceText>* previous)
{
    std::map<std::wstring, const KelRmResourceText*> translated = ByContext(translation);
    std::map<std::wstring, const KelRmResourceText*> old;
    if (previous != nullptr)
        old = ByContext(*previous);
    std::vector<KelRmTranslationUnit> units;
    for (const KelRmResourceText& ref : reference) {
        KelRmTranslationUnit unit = UnitOf(ref);
        auto tr = translated.find(ref.context);
        if (tr != translated.end()) {
            // Tested on previous itself, not on old being empty: without previous every
            // translation counts as current, while an empty previous makes every context a new
            // one.
            if (previous == nullptr) {
                unit.target = tr->second->text;
            } else {
                auto before = old.find(ref.context);
                // New since the translation was made: what it holds there belongs to something else.
                if (before != old.end()) {
                    unit.target = tr->second->text;
                    if (before->second->text != ref.text) {
                        unit.fuzzy = true;
                        unit.previousSource = before->second->text;
                    }
                }
            }
        }
        // A unit made fuzzy here has no previousSource, which tells it from one whose reference
        // text changed.
        if (!unit.target.empty() && !unit.fuzzy &&
            (!KelRmTranslationFits(unit.source, unit.target) || !KeysFit(ref, unit.target)))
            unit.fuzzy = true;
        units.push_back(unit);
    }
    return units;
}

KelRmResourceMerge KelRmMergeResourceImport(const std::vector<KelRmResourceText>& reference,
                                            const std::vector<KelRmTranslationUnit>& units)
{
    // Points into units, and changedSource hands such pointers on in the result, so units must
    // outlive the merge. A later unit with the same context replaces an earlier one.
    std::map<std::wstring, const KelRmTranslationUnit*> byContext;
    for (const KelRmTranslationUnit& unit : units) {
        if (!unit.IsString())
            byContext[unit.context] = &unit;
    }
    KelRmResourceMerge merge;
    std::vector<KelRmResourceText> taken;
    for (const KelRmResourceText& ref : reference) {
        auto it = byContext.find(ref.context);
        const KelRmTranslationUnit* unit = it != byContext.end() ? it->second : nullptr;
        KelRmResourceText t = ref;
        // The count from before the call shows whether KelRmTakeUnit found this very unit stale,
        // since it reports that only by raising merge.stale.
        const size_t stale = merge.stale;
        const bool take = KelRmTakeUnit(unit, ref.text, merge.stale, merge.missing, merge.review);
        if (merge.stale != stale)
            merge.changedSource.push_back(unit);
        merge.states[ref.context] = KelRmImportState(unit, take);
        if (take) {
            // A text with differing placeholders is still taken and counted as translated; the
            // entry in mismatches is what makes Refused answer true unless forced.
            if (!KelRmSamePlaceholders(ref.text, unit->target))
                merge.mismatches.push_back(KelRmResourceMismatch{ref.context, unit->line,
                                                                 KelRmDescribePlaceholders(ref.text),
                                                                 KelRmDescribePlaceholders(unit->target)});
            t.text = unit->target;
            ++merge.translated;
        }
        merge.texts[ref.context] = t.text;
        // Texts that keep the reference's wording go in too, so a translated hotkey is also
        // checked against untranslated neighbours in its scope.
        taken.push_back(t);
    }
    merge.hotkeys = KelRmCheckHotkeys(reference, taken);
    std::map<std::wstring, const KelRmResourceText*> known = ByContext(reference);
    // Counts contexts, not units: two units with the same unknown context add one.
    for (const auto& unit : byContext)
        merge.unknown += known.count(unit.first) == 0 ? 1 : 0;
    return merge;
}

std::vector<KelRmResourceEntry> KelRmOnePerResource(const std::vector<KelRmResourceEntry>& entries)
{
    std::vector<KelRmResourceEntry> out;
    std::set<std::wstring> seen;
    for (const KelRmResourceEntry& e : entries) {
        // Entries without texts never reach the set. For a resource present in several languages
        // only the first insert succeeds, so the first in the list stays and the order is kept.
        if (HasTexts(e) && seen.insert(KelRmResourceGroup(e.type, e.name)).second)
            out.push_back(e);
    }
    return out;
}

std::vector<KelRmResourceText> KelRmTextsOfAll(const std::vector<KelRmResourceEntry>& entries,
                                               const std::vector<KelRmResourceEntry>* reference)
{
    std::vector<KelRmResourceText> texts;
    for (const KelRmResourceEntry& e : KelRmOnePerResource(entries)) {
        const KelRmResourceEntry* ref = reference != nullptr ? KelRmFindEntry(*reference, e.type, e.name) : nullptr;
        try {
            for (const KelRmResourceText& t : KelRmTextsOf(e, ref))
                texts.push_back(t);
        } catch (const KelRmToolError& error) {
            // Thrown again with the resource's type and name in front, so that the message tells
            // which of the entries could not be read.
            throw KelRmToolError{L"", KelRmResourceGroup(e.type, e.name) + L": " + error.reason};
        }
    }
    return texts;
}

std::vector<KelRmResourceEntry> KelRmTranslatedEntries(const std::vector<KelRmResourceEntry>& reference,
                                                       const std::map<std::wstring, std::wstring>& texts, WORD language)
{
    std::vector<KelRmResourceEntry> out;
    for (const KelRmResourceEntry& e : KelRmOnePerResource(reference)) {
        KelRmResourceEntry t = e;
        t.language = language;
        t.data = KelRmReplaceTexts(e, texts);
        const KelRmResourceKind* kind = KelRmFindResourceKind(t.type);
        // Has to follow the replacement, as it works on the data that already holds the new texts.
        // Setting t.language changes only the entry's own label, not a language stored inside the
        // data.
        if (kind != nullptr && kind->toLanguage != nullptr)
            t.data = kind->toLanguage(t.data, language);
        out.push_back(std::move(t));
    }
    return out;
}

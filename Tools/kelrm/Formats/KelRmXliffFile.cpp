#include "Formats/KelRmXliffFile.h"

#include "Formats/KelRmXmlReader.h"
#include "Formats/KelRmXmlWriter.h"
#include "Text/KelRmToolText.h"

#include <cwchar>
#include <set>

namespace {

const wchar_t kXliffNamespace[] = L"urn:oasis:names:tc:xliff:document:1.2";

// Throws unless XML can carry text, naming the file it came from and the id.
// Half of a surrogate pair is written as U+FFFD, as in PO, and export warns.
void CheckWritable(const std::wstring& text, const KelRmTranslationUnit& unit, bool isTarget,
                   const KelRmTranslation& translation)
{
    for (wchar_t ch : text) {
        bool control = ch < 0x20 && ch != L'\t' && ch != L'\n' && ch != L'\r';
        if (!control && ch != 0xFFFE && ch != 0xFFFF)
            continue;
        const std::wstring& file = isTarget ? translation.translationPath : translation.referencePath;
        throw KelRmToolError{file, std::wstring(isTarget ? L"the translation of " : L"") +
                                       (unit.IsString() ? L"string " : L"") + unit.Key() + L" holds the " +
                                       (control ? L"control character" : L"noncharacter") + L" U+" + KelRmHex(ch, 4) +
                                       L", which XML 1.0 cannot carry; export it as PO"};
    }
}

std::wstring Lower(std::wstring text)
{
    for (wchar_t& ch : text) {
        if (ch >= L'A' && ch <= L'Z')
            ch = static_cast<wchar_t>(ch - L'A' + L'a');
    }
    return text;
}

// Takes plain decimal digits from 0 to 65535 and leaves id untouched otherwise, so that Finish can
// try several places in turn. Five digits at most keep wcstoul from overflowing: "65535" passes,
// "65536" fails on its value and "100000" on its length.
bool ParseId(const std::wstring& text, UINT& id)
{
    if (text.empty() || text.size() > 5 || text.find_first_not_of(L"0123456789") != std::wstring::npos)
        return false;
    unsigned long value = std::wcstoul(text.c_str(), nullptr, 10);
    if (value > 0xFFFF)
        return false;
    id = static_cast<UINT>(value);
    return true;
}

struct Unit
{
    size_t line = 0;
    std::wstring id;
    std::wstring resname;
    std::wstring restype;
    std::wstring approved;
    std::wstring state;
    std::wstring source;
    std::wstring target;
    bool hasTarget = false;
    bool hasSource = false;
    std::wstring translate;
    std::wstring referenceFile;
    std::wstring referenceLine;
};

class Reader
{
public:
    Reader(const std::string& bytes, const std::wstring& path) : m_r(bytes), m_path(path) {}

    KelRmTranslation Read()
    {
        bool sawRoot = false;
        for (;;) {
            KelRmXmlReader::Node node = m_r.Next();
            if (node == KelRmXmlReader::Node::End)
                break;
            if (node == KelRmXmlReader::Node::StartElement) {
                std::wstring name = m_r.LocalName();
                if (!sawRoot && name != L"xliff")
                    Fail(L"the root element is <" + name + L">, not <xliff>");
                sawRoot = true;
                Open(name);
            } else if (node == KelRmXmlReader::Node::EndElement) {
                Close(m_r.LocalName());
            } else if (m_text != nullptr) {
                *m_text += m_r.Text();
            }
        }
        // End comes only when each open element has been closed, so no unit is left half read
        // here.
        return m_result;
    }

private:
    [[noreturn]] void Fail(const std::wstring& reason) const
    {
        throw KelRmToolError{m_path, L"line " + KelRmNumber(static_cast<long long>(m_r.Line())) + L": " + reason};
    }

    std::wstring Attribute(const wchar_t* name) const
    {
        const std::wstring* value = m_r.FindAttribute(name);
        return value != nullptr ? *value : std::wstring();
    }

    void Open(const std::wstring& name)
    {
        if (name == L"group") {
            ++m_groupDepth;
            if (Attribute(L"restype") == L"x-gettext-plurals" && m_pluralDepth == 0 && !m_inUnit) {
                // One message that counts: a unit per form, as po2xliff writes them.
                m_pluralDepth = m_groupDepth;
                m_plural = Plural();
                m_plural.line = m_r.Line();
                m_plural.group.id = Attribute(L"id");
                m_plural.group.resname = Attribute(L"resname");
            }
            return;
        }
        if (name == L"file") {
            ++m_files;
            if (m_files == 1) {
                m_result.original = Attribute(L"original");
                m_result.sourceCulture = Attribute(L"source-language");
                m_result.culture = Attribute(L"target-language");
            }
        } else if (name == L"trans-unit") {
            if (m_inUnit)
                Fail(L"<trans-unit> inside <trans-unit>");
            m_inUnit = true;
            m_unit = Unit();
            m_unit.line = m_r.Line();
            m_unit.id = Attribute(L"id");
            m_unit.resname = Attribute(L"resname");
            m_unit.restype = Attribute(L"restype");
            m_unit.approved = Attribute(L"approved");
            m_unit.translate = Attribute(L"translate");
        } else if (m_inUnit && m_depthInAlt == 0 && name == L"source" && m_text == nullptr) {
            // A second one would be read as one text run together.
            if (m_unit.hasSource)
                Fail(L"a second <source> in trans-unit \"" + m_unit.id + L"\"");
            m_unit.hasSource = true;
            m_text = &m_unit.source;
            m_textElement = name;
        } else if (m_inUnit && m_depthInAlt == 0 && name == L"target" && m_text == nullptr) {
            if (m_unit.hasTarget)
                Fail(L"a second <target> in trans-unit \"" + m_unit.id + L"\"");
            m_unit.hasTarget = true;
            m_unit.state = Attribute(L"state");
            m_text = &m_unit.target;
            m_textElement = name;
        } else if (m_inUnit && name == L"alt-trans") {
            ++m_depthInAlt;
        } else if ((m_inUnit || m_pluralDepth != 0) && name == L"context-group") {
            m_referenceGroup = Attribute(L"name") == L"po-reference";
        } else if ((m_inUnit || m_pluralDepth != 0) && m_referenceGroup && name == L"context" && m_text == nullptr) {
            std::wstring kind = Attribute(L"context-type");
            // A plural group's reference is the group's.
            Unit& owner = m_inUnit ? m_unit : m_plural.group;
            if (kind == L"sourcefile" || kind == L"linenumber") {
                m_text = kind == L"sourcefile" ? &owner.referenceFile : &owner.referenceLine;
                m_text->clear();
                m_textElement = name;
            }
        }
    }

    void Close(const std::wstring& name)
    {
        if (m_text != nullptr && name == m_textElement) {
            m_text = nullptr;
            m_textElement.clear();
        } else if (name == L"alt-trans" && m_depthInAlt > 0) {
            --m_depthInAlt;
        } else if (name == L"context-group") {
            m_referenceGroup = false;
        } else if (name == L"trans-unit" && m_inUnit) {
            m_inUnit = false;
            if (m_pluralDepth != 0)
                m_plural.forms.push_back(m_unit);
            else
                Finish(m_unit);
        } else if (name == L"group" && m_groupDepth > 0) {
            if (m_groupDepth == m_pluralDepth) {
                m_pluralDepth = 0;
                FinishPlural();
            }
            --m_groupDepth;
        }
    }

    // A plural group as one unit: the first form's source is msgid, the
    // second's msgid_plural, the targets the forms.
    void FinishPlural()
    {
        if (m_plural.forms.empty())
            throw KelRmToolError{m_path, L"line " + KelRmNumber(static_cast<long long>(m_plural.line)) +
                                             L": a group of plural forms without a trans-unit"};
        Unit group = m_plural.group;
        group.line = m_plural.line;
        const Unit& first = m_plural.forms.front();
        group.source = first.source;
        group.hasTarget = true;
        group.approved = L"yes";
        std::vector<std::wstring> forms;
        for (const Unit& form : m_plural.forms) {
            forms.push_back(form.target);
            // Done as a single unit is: a state that says so (or none), no approved="no".
            const std::wstring state = Lower(form.state);
            const bool doneState =
                state.empty() || state == L"translated" || state == L"signed-off" || state == L"final";
            if (form.target.empty() || !doneState || Lower(form.approved) == L"no")
                group.approved = L"no";
            if (group.referenceLine.empty() && group.referenceFile.empty()) {
                group.referenceFile = form.referenceFile;
                group.referenceLine = form.referenceLine;
            }
        }
        // Our own groups name the id in resname; po2xliff's keep it as the reference.
        if (group.resname.empty())
            group.id.clear();
        Finish(group, &forms, m_plural.forms.size() > 1 ? m_plural.forms[1].source : first.source);
    }

    void Finish(const Unit& u, const std::vector<std::wstring>* pForms = nullptr,
                const std::wstring& sourcePlural = std::wstring())
    {
        if (u.restype == L"x-gettext-domain-header") {
            // What a PO file's header becomes: its Language names the culture.
            size_t at = u.source.find(L"Language:");
            if (at != std::wstring::npos && m_result.culture.empty()) {
                std::wstring value = u.source.substr(at + 9, u.source.find(L'\n', at) - at - 9);
                value.erase(0, value.find_first_not_of(L" \t"));
                while (!value.empty() && (value.back() == L' ' || value.back() == L'\r'))
                    value.pop_back();
                m_result.culture = KelRmCultureOfGettext(value);
            }
            return;
        }
        KelRmTranslationUnit unit;
        unit.line = u.line;
        // Our own files name the id in resname; files converted from PO keep
        // it only as the entry's "file:id" reference, their unit ids are counters.
        bool found = ParseId(u.resname, unit.id) || ParseId(u.referenceLine, unit.id) ||
                     ParseId(u.referenceFile, unit.id) ||
                     (u.referenceFile.empty() && u.referenceLine.empty() && ParseId(u.id, unit.id));
        // Any other resname names a text of a dialog, a menu, a version or a
        // message table; files converted from PO keep it as the reference's place.
        if (!found && !u.resname.empty()) {
            unit.context = u.resname;
            found = true;
        }
        // A reference without a file part (what xliff2po makes of an XLIFF
        // unit) comes back from po2xliff as the place alone, in sourcefile.
        const std::wstring& place = !u.referenceLine.empty()                           ? u.referenceLine
                                    : u.referenceFile.find(L' ') != std::wstring::npos ? u.referenceFile
                                                                                       : std::wstring();
        if (!found && !place.empty()) {
            // po2xliff decodes the place it found in the reference; a place
            // with a space is such a decoded one, and may hold a '%' of its own.
            unit.context = place.find(L' ') != std::wstring::npos ? place : KelRmDecodeReferencePlace(place);
            found = !unit.context.empty();
        }
        if (!found) {
            throw KelRmToolError{m_path, L"line " + KelRmNumber(static_cast<long long>(u.line)) + L": trans-unit \"" +
                                             u.id + L"\" names no string id (resname or id)"};
        }
        if (unit.IsString() ? !m_ids.insert(unit.id).second : !m_contexts.insert(unit.context).second)
            throw KelRmToolError{m_path, L"line " + KelRmNumber(static_cast<long long>(u.line)) +
                                             (unit.IsString() ? L": string id " + KelRmNumber(unit.id)
                                                              : L": context \"" + unit.context + L"\"") +
                                             L" appears twice"};
        unit.source = u.source;
        // translate="no": the text stays as it is, whatever a tool put in its target.
        unit.target = Lower(u.translate) == L"no" ? std::wstring() : u.target;
        // Only a translation marked done is used as it stands: a state that
        // says so (or none), and no approved="no". "needs-..." states, "new"
        // and states that are none of XLIFF's mean a translator has not
        // finished with it.
        std::wstring state = Lower(u.state);
        bool doneState = state.empty() || state == L"translated" || state == L"signed-off" || state == L"final";
        bool done = !unit.target.empty() && doneState && Lower(u.approved) != L"no";
        unit.fuzzy = !unit.target.empty() && !done;
        if (pForms != nullptr) {
            bool any = false;
            for (const std::wstring& form : *pForms)
                any = any || !form.empty();
            unit.plural = true;
            unit.sourcePlural = sourcePlural;
            unit.targetForms = *pForms;
            unit.target.clear();
            unit.fuzzy = any && Lower(u.approved) == L"no";
        }
        m_result.units.push_back(unit);
    }

    struct Plural
    {
        size_t line = 0;
        Unit group;  // its id, resname and reference
        std::vector<Unit> forms;
    };

    KelRmXmlReader m_r;
    const std::wstring& m_path;
    int m_groupDepth = 0;
    int m_pluralDepth = 0;  // the depth of the plural group being read; 0: none
    Plural m_plural;
    KelRmTranslation m_result;
    std::set<UINT> m_ids;
    std::set<std::wstring> m_contexts;
    int m_files = 0;
    bool m_inUnit = false;
    bool m_referenceGroup = false;
    int m_depthInAlt = 0;
    Unit m_unit;
    // Where text nodes go: a member of m_unit, or null while text is to be ignored. m_textElement
    // is the name of the element that set it, and both change together.
    std::wstring* m_text = nullptr;
    std::wstring m_textElement;
};

// A message that counts as po2xliff writes a plural entry: a group of one
// unit per form, the first with msgid as its source, the others msgid_plural.
void WritePlural(KelRmXmlWriter& w, const KelRmTranslationUnit& unit)
{
    const std::wstring id = unit.Key();
    bool translated = !unit.fuzzy && !unit.targetForms.empty();
    for (const std::wstring& form : unit.targetForms)
        translated = translated && !form.empty();
    w.Start(L"group");
    w.Attribute(L"id", id);
    w.Attribute(L"resname", id);
    w.Attribute(L"restype", L"x-gettext-plurals");
    for (const std::wstring& note : KelRmNotesOf(unit))
        w.Element(L"note", note);
    for (size_t k = 0; k < unit.targetForms.size(); ++k) {
        const std::wstring formId = id + L"[" + KelRmNumber(static_cast<long long>(k)) + L"]";
        w.Start(L"trans-unit");
        w.Attribute(L"id", formId);
        w.Attribute(L"resname", formId);
        if (translated)
            w.Attribute(L"approved", L"yes");
        w.Attribute(L"xml:space", L"preserve");
        w.Element(L"source", k == 0 ? unit.source : unit.sourcePlural);
        w.Start(L"target");
        const bool done = !unit.targetForms[k].empty() && !unit.fuzzy;
        w.Attribute(L"state", done ? L"translated" : unit.fuzzy ? L"needs-review-translation" : L"needs-translation");
        w.Text(unit.targetForms[k]);
        w.End();
        w.End();
    }
    w.End();
}

}  // namespace

std::string KelRmWriteXliff(const KelRmTranslation& translation)
{
    KelRmXmlWriter w;
    w.Start(L"xliff");
    w.Attribute(L"xmlns", kXliffNamespace);
    w.Attribute(L"version", L"1.2");
    w.Start(L"file");
    w.Attribute(L"original", translation.original);
    w.Attribute(L"source-language", translation.sourceCulture);
    w.Attribute(L"target-language", translation.culture);
    w.Attribute(L"datatype", L"winres");
    w.Start(L"body");
    std::wstring group;
    for (const KelRmTranslationUnit& unit : translation.units) {
        CheckWritable(unit.source, unit, false, translation);
        CheckWritable(unit.target, unit, true, translation);
        CheckWritable(unit.previousSource, unit, false, translation);
        // The texts of one resource stand in a group of their own.
        if (unit.group != group) {
            if (!group.empty())
                w.End();
            group = unit.group;
            if (!group.empty()) {
                w.Start(L"group");
                w.Attribute(L"restype", unit.groupType);
                w.Attribute(L"resname", unit.resname);
            }
        }
        std::wstring id = unit.Key();
        if (unit.plural) {
            WritePlural(w, unit);
            continue;
        }
        w.Start(L"trans-unit");
        w.Attribute(L"id", id);
        w.Attribute(L"resname", id);
        if (unit.IsString()) {
            w.Attribute(L"maxwidth", KelRmNumber(static_cast<long long>(kKelRmMaxEntry)));
            w.Attribute(L"size-unit", L"char");
        } else {
            w.Attribute(L"restype", unit.restype);
            if (!unit.coord.empty())
                w.Attribute(L"coord", unit.coord);
            if (!unit.font.empty())
                w.Attribute(L"font", unit.font);
        }
        bool translated = !unit.target.empty() && !unit.fuzzy;
        if (translated)
            w.Attribute(L"approved", L"yes");
        w.Attribute(L"xml:space", L"preserve");
        w.Element(L"source", unit.source);
        w.Start(L"target");
        w.Attribute(L"state", translated   ? L"translated"
                              : unit.fuzzy ? L"needs-review-translation"
                                           : L"needs-translation");
        w.Text(unit.target);
        w.End();
        for (const std::wstring& note : KelRmNotesOf(unit))
            w.Element(L"note", note);
        if (unit.fuzzy && !unit.previousSource.empty())
            w.Element(L"note", L"the source was: " + unit.previousSource);
        w.End();
    }
    if (!group.empty())
        w.End();
    return w.Finish();
}

KelRmTranslation KelRmParseXliff(const std::string& bytes, const std::wstring& path)
{
    // The Reader is built inside the try because decoding the bytes, done in the XML reader's
    // constructor, can already fail.
    try {
        return Reader(bytes, path).Read();
    } catch (const KelRmXmlError& e) {
        throw KelRmToolError{path, L"line " + KelRmNumber(static_cast<long long>(e.line)) + L": " + e.reason};
    }
}

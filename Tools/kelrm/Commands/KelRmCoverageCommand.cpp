// kelrm coverage: every culture's resource DLL against the reference culture.
#include "Commands/KelRmCommands.h"

#include "CommandLine/KelRmCommandLine.h"
#include "Decisions/KelRmMessageChecks.h"
#include "Decisions/KelRmResourceChecks.h"
#include "Decisions/KelRmResourceUnits.h"
#include "Decisions/KelRmTextChecks.h"
#include "Decisions/KelRmTextStates.h"
#include "Files/KelRmCultureFolders.h"
#include "Files/KelRmFiles.h"
#include "Image/KelRmResourceEntries.h"
#include "Image/KelRmSourceRecord.h"
#include "Image/KelRmStringTable.h"
#include "Layout/KelRmLayoutCommands.h"
#include "Text/KelRmPlaceholders.h"
#include "Text/KelRmToolText.h"

#include <windows.h>

#include <algorithm>
#include <cwchar>
#include <map>

namespace {

// Both texts are descriptions of the placeholders, made by KelRmDescribePlaceholders, not the
// strings themselves.
struct InsertMismatch
{
    UINT id;
    std::wstring reference;
    std::wstring translation;
};

// The result for one culture. Compare fills it and KelRmCoverageCommand sets allowed afterwards;
// WriteTable, WriteJson and DetailLines only read it. When error is set, Compare returned before
// comparing strings, so count is 0 and the id lists are empty, which tells nothing about the DLL.
struct CultureReport
{
    std::wstring culture;
    std::wstring file;
    std::wstring error;
    // The strings in the culture's own DLL, extra ones included, not those it shares with the
    // reference.
    size_t count = 0;
    std::vector<UINT> missing;
    std::vector<UINT> extra;
    std::vector<InsertMismatch> inserts;
    std::vector<UINT> empty;
    std::vector<LANGID> languages;                 // table languages that are not the culture's
    std::vector<KelRmCheckedFinding> resources;    // dialogs and menus: structure and hotkeys
    std::vector<UINT> untranslated;                // texts as the reference's
    std::vector<KelRmCheckedFinding> texts;        // the checks of translated texts against their sources
    std::vector<KelRmStaleText> stale;             // reworded in the reference since (from the record), for JSON
    bool recorded = false;                         // the DLL says what it was made from
    bool allowed = false;                          // named by --allow-incomplete: reported, never failing

    // Something that fails the gate: an unreadable DLL, or a finding of a check at level error.
    bool HasErrors(const KelRmCheckSettings& s) const
    {
        // The plain id lists carry no level, so it is looked up by the check's name; findings in
        // resources and texts each bring their own. Stale texts need no test here because Compare
        // also puts them into texts.
        auto errs = [&](const wchar_t* check, bool any) { return any && s.Level(check) == KelRmCheckLevel::Error; };
        auto listed = [](const std::vector<KelRmCheckedFinding>& list) {
            return std::any_of(list.begin(), list.end(),
                               [](const KelRmCheckedFinding& f) { return f.level == KelRmCheckLevel::Error; });
        };
        return !error.empty() || errs(L"missing", !missing.empty()) || errs(L"extra", !extra.empty()) ||
               errs(L"inserts", !inserts.empty()) || errs(L"empty", !empty.empty()) ||
               errs(L"language", !languages.empty()) || errs(L"untranslated", !untranslated.empty()) ||
               listed(resources) || listed(texts);
    }
    bool HasFindings() const
    {
        // Warnings count here, unlike in HasErrors: a culture with nothing but warnings gets its
        // detail lines and still passes.
        return !error.empty() || !missing.empty() || !extra.empty() || !inserts.empty() || !empty.empty() ||
               !languages.empty() || !resources.empty() || !untranslated.empty() || !texts.empty();
    }
    // allowed lifts only the failure. WriteJson still gives such a culture "ok": false, because it
    // asks HasErrors.
    bool Fails(const KelRmCheckSettings& s) const { return !allowed && HasErrors(s); }
};

// What the gate was asked: cultures that may be incomplete, and the levels
// of the checks with the texts each may pass over.
struct GateOptions
{
    std::vector<std::wstring> allowIncomplete;
    KelRmCheckSettings checks;
};

// WriteTable recognizes warnings by this exact ending and its length of 10 characters; change the
// two together.
const wchar_t* Suffix(KelRmCheckLevel level)
{
    return level == KelRmCheckLevel::Warn ? L" (warning)" : L"";
}

// The ids a check reports: none when it is off, none that --ok names.
void Keep(std::vector<UINT>& ids, const wchar_t* check, const KelRmCheckSettings& s)
{
    // The key is the id in decimal, so an ok entry for the check "missing" with key "101" drops id
    // 101 from that list.
    if (!s.On(check)) {
        ids.clear();
        return;
    }
    ids.erase(std::remove_if(ids.begin(), ids.end(), [&](UINT id) { return s.IsOk(check, KelRmNumber(id)); }),
              ids.end());
}

// A text with no letter at all ("%1", "...", "42") reads the same in every
// language: it cannot be left untranslated.
bool HasLetter(const std::wstring& text)
{
    // Letters of a conversion count as well: "%d" has a letter, "%1" has none.
    for (wchar_t ch : text) {
        if (IsCharAlphaW(ch))
            return true;
    }
    return false;
}

bool IsBlank(const std::wstring& text)
{
    // Besides ASCII white space this takes the no-break space (U+00A0) and the ideographic space
    // (U+3000) as blank. An empty text is blank too.
    for (wchar_t ch : text) {
        if (ch != L' ' && ch != L'\t' && ch != L'\r' && ch != L'\n' && ch != L'\0' && ch != 0x00A0 && ch != 0x3000)
            return false;
    }
    return true;
}

// The reference's dialogs and menus and their texts, for the checks of each culture.
struct ReferenceResources
{
    std::vector<KelRmResourceEntry> entries;
    // Compare keeps pointers to these texts while it pairs them, so they must not change during a
    // comparison.
    std::vector<KelRmResourceText> texts;
    // Stand in for a culture DLL that has no accelerator tables of its own.
    std::vector<KelRmResourceEntry> accelerators;
};

// The number of the Win32 resource type RT_ACCELERATOR.
const WORD kAcceleratorType = 9;

// Compares one culture's DLL with the reference, which the caller has read once for all cultures.
// The file is read inside the try block; what follows works on the copies taken there. Findings
// are gathered first, and the levels and ok entries of gate are applied to them afterwards. A
// KelRmToolError while reading becomes the report's error, so one unreadable DLL does not end the
// run.
CultureReport Compare(const std::wstring& culture, const std::wstring& file, const KelRmStringMap& reference,
                      const ReferenceResources& resources, const GateOptions& gate)
{
    CultureReport report;
    report.culture = culture;
    report.file = file;
    // Declared outside the try block because the comparison below needs them after the image is
    // gone.
    KelRmStringMap strings;
    std::vector<KelRmResourceText> translatedTexts;
    KelRmFoundRecord record;
    try {
        KelRmResourceImage image(file);
        // A culture DLL without a string table simply lacks every string.
        if (image.HasStringTable())
            strings = image.ReadStrings();
        // German texts in ja-JP\ would be loaded for Japanese users. A neutral
        // table, or one of the culture's language in another region, is the
        // culture's own.
        // A pseudo-locale's DLL is the reference's, pseudo-localized, in its
        // languages.
        LANGID own = KelRmCultureLanguage(culture);
        for (const KelRmStringBlock& block : image.ReadAllBlocks()) {
            if (KelRmIsPseudoCulture(culture))
                break;
            // PRIMARYLANGID drops the region: a de-AT table (0x0C07) in a de-DE folder (0x0407)
            // has the same primary language 0x07 and passes. The search keeps a language from
            // being listed once per block.
            if (PRIMARYLANGID(block.language) != LANG_NEUTRAL && PRIMARYLANGID(block.language) != PRIMARYLANGID(own) &&
                std::find(report.languages.begin(), report.languages.end(), block.language) == report.languages.end())
                report.languages.push_back(block.language);
        }
        std::vector<KelRmResourceEntry> entries = KelRmReadResourceEntries(image, KelRmTextTypes());
        record = KelRmReadSourceRecord(image);
        report.recorded = record.found;
        std::vector<KelRmResourceFinding> found = KelRmCompareStructure(resources.entries, entries);
        // The hotkey and accelerator checks below and the pairing after the try block all work on
        // these texts, so they are extracted once, before any of them.
        translatedTexts = KelRmTextsOfAll(entries, &resources.entries);
        for (const KelRmResourceFinding& f : KelRmCheckHotkeys(resources.texts, translatedTexts))
            found.push_back(f);
        // The culture's own accelerators, else the reference's (which a
        // resource DLL without any leaves the program to use).
        std::vector<KelRmResourceEntry> accelerators = KelRmReadResourceEntries(image, {kAcceleratorType});
        if (accelerators.empty())
            accelerators = resources.accelerators;
        std::wstring altKeys;
        // The keys of all tables are joined, so a menu text is checked against the accelerators of
        // the whole DLL, not of one table.
        for (const KelRmResourceEntry& table : accelerators)
            altKeys += KelRmAcceleratorAltKeys(table.data.data(), table.data.size());
        for (const KelRmResourceFinding& f : KelRmCheckMenuAccelerators(translatedTexts, altKeys))
            found.push_back(f);
        // Comes after the structure, hotkey and accelerator findings are all in the list; one
        // added later would not get a level.
        report.resources = KelRmApplyLevels(found, gate.checks);
    } catch (const KelRmToolError& error) {
        // Only the reason is kept, since report.file already names the file and DetailLines puts
        // the two together.
        report.error = error.reason;
        return report;
    }
    report.count = strings.size();
    std::vector<KelRmTextPair> pairs;
    // Each reference string takes exactly one branch: missing, empty, inserts, or a pair for the
    // text checks. A string with broken placeholders is thus reported once and not examined
    // further. One that is blank in both DLLs is not listed as empty.
    for (const auto& ref : reference) {
        auto it = strings.find(ref.first);
        if (it == strings.end()) {
            report.missing.push_back(ref.first);
        } else if (IsBlank(it->second) && !IsBlank(ref.second)) {
            report.empty.push_back(ref.first);
        } else if (!KelRmSamePlaceholders(ref.second, it->second)) {
            report.inserts.push_back(InsertMismatch{ref.first, KelRmDescribePlaceholders(ref.second),
                                                    KelRmDescribePlaceholders(it->second)});
        } else {
            // A DLL that records its texts' states says which it kept in
            // English; only without one is an equal text taken for that.
            if (!record.found && it->second == ref.second && HasLetter(ref.second))
                report.untranslated.push_back(ref.first);
            // A text equal to the reference's is paired as well, so the text checks see it whether
            // or not it was listed above.
            pairs.push_back({KelRmNumber(ref.first), ref.second, it->second});
        }
    }
    // The other direction: the loop over the reference cannot see ids that only the culture has.
    for (const auto& entry : strings) {
        if (reference.count(entry.first) == 0)
            report.extra.push_back(entry.first);
    }
    // Dialog and menu texts have no string id, so they are matched by context. Should a context
    // occur twice, the later text replaces the earlier one in the map.
    std::map<std::wstring, const KelRmResourceText*> byContext;
    for (const KelRmResourceText& t : resources.texts)
        byContext[t.context] = &t;
    for (const KelRmResourceText& t : translatedTexts) {
        auto ref = byContext.find(t.context);
        // As with the strings, only texts with the same placeholders go on to the text checks; one
        // without a counterpart in the reference is passed over.
        if (ref != byContext.end() && KelRmSamePlaceholders(ref->second->text, t.text))
            pairs.push_back({t.context, ref->second->text, t.text, KelRmIsKind(t, KelRmTextKind::Dialogs),
                             KelRmIsKind(t, KelRmTextKind::Menus)});
    }
    const KelRmCheckSettings& s = gate.checks;
    std::vector<KelRmResourceFinding> textFindings = KelRmCheckTextPairs(pairs, culture, s.maxLength);
    for (KelRmResourceFinding& f : KelRmCheckMessages(pairs, culture))
        textFindings.push_back(std::move(f));
    if (record.found) {
        // The reference's present texts by name, strings and resource texts together.
        // KelRmJudgeRecord holds the DLL's record against them to tell which texts are stale and
        // which were left untranslated.
        const std::map<std::wstring, std::wstring> now = KelRmTextsByName(reference, resources.texts);
        KelRmRecordJudgement judged = KelRmJudgeRecord(record.record, now);
        for (const KelRmStaleText& t : judged.stale) {
            textFindings.push_back(KelRmResourceFinding{L"stale", t.name, L"was \"" + KelRmEscapeForTable(t.was) +
                                                                              L"\"  now \"" +
                                                                              KelRmEscapeForTable(t.now) + L"\""});
            // A stale text goes two ways: as a finding into texts, for the table and the gate, and
            // with its old and new wording into stale, for JSON. The second list does not pass
            // through KelRmApplyLevels, so the level and the ok entries are tested here.
            if (s.On(L"stale") && !s.IsOk(L"stale", t.name))
                report.stale.push_back(t);
        }
        // The check's scope stays the string tables' (its --untranslated-ok
        // takes ids): those the DLL kept in English, exactly.
        for (const std::wstring& name : judged.untranslated) {
            // Only names that are a string id as a whole get through: "101" does, while "dialog
            // 100 control 1004" gives no digits at the start and leaves end at the beginning.
            // String ids have 16 bits, hence the upper bound. now.at throws for an unknown name,
            // so it is asked last, for names that passed the other tests.
            wchar_t* end = nullptr;
            const unsigned long id = std::wcstoul(name.c_str(), &end, 10);
            if (end != name.c_str() && *end == 0 && id <= 0xFFFF && HasLetter(now.at(name)))
                report.untranslated.push_back(static_cast<UINT>(id));
        }
    }
    // Runs after the stale findings were added, so that they get their level with the rest.
    report.texts = KelRmApplyLevels(textFindings, s);
    Keep(report.missing, L"missing", s);
    Keep(report.extra, L"extra", s);
    Keep(report.empty, L"empty", s);
    Keep(report.untranslated, L"untranslated", s);
    if (!s.On(L"inserts"))
        report.inserts.clear();
    // Done by hand because Keep takes only lists of ids; the key is again the id in decimal.
    report.inserts.erase(std::remove_if(report.inserts.begin(), report.inserts.end(),
                                        [&](const InsertMismatch& m) { return s.IsOk(L"inserts", KelRmNumber(m.id)); }),
                         report.inserts.end());
    if (!s.On(L"language"))
        report.languages.clear();
    // The key of this check is the language's name, as DetailLines prints it, not its number.
    report.languages.erase(std::remove_if(report.languages.begin(), report.languages.end(),
                                          [&](LANGID l) { return s.IsOk(L"language", KelRmLanguageName(l)); }),
                           report.languages.end());
    return report;
}

std::wstring Pad(const std::wstring& text, size_t width, bool right)
{
    // Longer text is returned uncut, so a wide value pushes its row to the right instead of losing
    // characters. With right set the spaces go in front: "42" at width 7 becomes five spaces and
    // "42".
    if (text.size() >= width)
        return text;
    std::wstring fill(width - text.size(), L' ');
    return right ? fill + text : text + fill;
}

std::wstring JsonIds(const std::vector<UINT>& ids)
{
    std::wstring out = L"[";
    for (size_t i = 0; i < ids.size(); ++i)
        out += (i != 0 ? L", " : L"") + KelRmNumber(ids[i]);
    return out + L"]";
}

// Writes the whole result as one JSON object. ok is the verdict of the run, with allowed cultures
// and the layout level taken into account, whereas the "ok" of a culture ignores allowed; the
// first can be true while a culture's is false. layout is nullptr when that check is off, and its
// key is then left out.
void WriteJson(const std::wstring& folder, const std::wstring& base, const std::wstring& referenceCulture,
               const std::wstring& referenceFile, size_t referenceCount, const std::vector<CultureReport>& reports,
               const std::vector<std::wstring>& skipped, bool ok, const GateOptions& gate,
               const KelRmLayoutSummary* layout)
{
    KelRmStream& out = KelRmOut();
    out << L"{\n  \"folder\": " << KelRmJsonString(folder) << L",\n  \"base\": " << KelRmJsonString(base)
        << L",\n  \"reference\": {\"culture\": " << KelRmJsonString(referenceCulture) << L", \"file\": "
        << KelRmJsonString(referenceFile) << L", \"count\": " << referenceCount << L"},\n  \"cultures\": [";
    const wchar_t* separator = L"\n";
    for (const CultureReport& r : reports) {
        out << separator << L"    {\"culture\": " << KelRmJsonString(r.culture) << L", \"file\": "
            << KelRmJsonString(r.file);
        // An unreadable DLL gets its error in place of counts and lists, so that zeros are not
        // mistaken for a result. "allowed" and "ok" follow in both cases.
        if (!r.error.empty()) {
            out << L", \"error\": " << KelRmJsonString(r.error);
        } else {
            out << L", \"count\": " << r.count << L", \"missing\": " << JsonIds(r.missing) << L", \"extra\": "
                << JsonIds(r.extra) << L", \"inserts\": [";
            for (size_t i = 0; i < r.inserts.size(); ++i) {
                out << (i != 0 ? L", " : L"") << L"{\"id\": " << r.inserts[i].id << L", \"reference\": "
                    << KelRmJsonString(r.inserts[i].reference) << L", \"translation\": "
                    << KelRmJsonString(r.inserts[i].translation) << L"}";
            }
            out << L"], \"empty\": " << JsonIds(r.empty) << L", \"languages\": [";
            for (size_t i = 0; i < r.languages.size(); ++i)
                out << (i != 0 ? L", " : L"") << KelRmJsonString(KelRmLanguageName(r.languages[i]));
            auto findings = [&](const std::vector<KelRmCheckedFinding>& list) {
                for (size_t i = 0; i < list.size(); ++i)
                    out << (i != 0 ? L", " : L"") << L"{\"check\": " << KelRmJsonString(list[i].check)
                        << L", \"level\": \"" << KelRmLevelName(list[i].level) << L"\", \"where\": "
                        << KelRmJsonString(list[i].where) << L", \"what\": " << KelRmJsonString(list[i].what) << L"}";
            };
            out << L"], \"resources\": [";
            findings(r.resources);
            out << L"], \"texts\": [";
            findings(r.texts);
            out << L"]";
            // The key is left out when the check is off, which lets a reader tell "not checked"
            // from an empty list. "stale" below works the same way.
            if (gate.checks.On(L"untranslated")) {
                out << L", \"untranslated\": " << JsonIds(r.untranslated);
            }
            out << L", \"recorded\": " << (r.recorded ? L"true" : L"false");
            if (gate.checks.On(L"stale")) {
                out << L", \"stale\": [";
                for (size_t i = 0; i < r.stale.size(); ++i)
                    out << (i != 0 ? L", " : L"") << L"{\"name\": " << KelRmJsonString(r.stale[i].name)
                        << L", \"was\": " << KelRmJsonString(r.stale[i].was) << L", \"now\": "
                        << KelRmJsonString(r.stale[i].now) << L"}";
                out << L"]";
            }
        }
        if (r.allowed)
            out << L", \"allowed\": true";
        out << L", \"ok\": " << (r.HasErrors(gate.checks) ? L"false" : L"true") << L"}";
        // The first culture is preceded by a line break only, the later ones by a comma too, so no
        // comma is left hanging after the last.
        separator = L",\n";
    }
    out << L"\n  ],\n  \"skipped\": [";
    for (size_t i = 0; i < skipped.size(); ++i)
        out << (i != 0 ? L", " : L"") << KelRmJsonString(skipped[i]);
    out << L"]";
    // layout->json goes out as it is, without quoting, because it already holds JSON.
    if (layout)
        out << L",\n  \"layout\": {\"overflows\": " << layout->overflows << L", \"errors\": " << layout->errors
            << L", \"findings\": " << layout->json << L"}";
    out << L",\n  \"ok\": " << (ok ? L"true" : L"false") << L"\n}\n";
}

// The reference's strings (which coverage requires unless told otherwise)
// and its resources with texts.
void ReadReference(const std::wstring& referenceFile, KelRmStringMap& reference, ReferenceResources& resources,
                   bool stringsRequired = true)
{
    KelRmResourceImage image(referenceFile);
    // With stringsRequired false, a DLL without a string table leaves reference empty instead of
    // being asked for strings.
    if (stringsRequired || image.HasStringTable())
        reference = image.ReadStrings();
    resources.entries = KelRmReadResourceEntries(image, KelRmTextTypes());
    resources.accelerators = KelRmReadResourceEntries(image, {kAcceleratorType});
    try {
        resources.texts = KelRmTextsOfAll(resources.entries);
    } catch (const KelRmToolError& error) {
        // KelRmTextsOfAll is given the entries and not the path, so the file's name is put into
        // the error here.
        throw KelRmToolError{referenceFile, error.reason};
    }
}

// The findings of one culture, one line each, as the table lists them after
// the culture's name.
std::vector<std::wstring> DetailLines(const CultureReport& r, const GateOptions& gate)
{
    // The first word of a line is the name of its check, and a warning ends in Suffix's text.
    // WriteTable counts warnings by these two marks, so a new kind of line must keep both.
    std::vector<std::wstring> lines;
    if (!r.error.empty())
        lines.push_back(L"error    " + r.file + L": " + r.error);
    const KelRmCheckSettings& s = gate.checks;
    for (UINT id : r.missing)
        lines.push_back(L"missing  " + KelRmNumber(id) + Suffix(s.Level(L"missing")));
    for (UINT id : r.extra)
        lines.push_back(L"extra    " + KelRmNumber(id) + Suffix(s.Level(L"extra")));
    for (const InsertMismatch& m : r.inserts)
        lines.push_back(L"inserts  " + KelRmNumber(m.id) + L"  reference \"" + KelRmEscapeForTable(m.reference) +
                        L"\"  translation \"" + KelRmEscapeForTable(m.translation) + L"\"" +
                        Suffix(s.Level(L"inserts")));
    for (UINT id : r.empty)
        lines.push_back(L"empty    " + KelRmNumber(id) + Suffix(s.Level(L"empty")));
    for (LANGID language : r.languages)
        lines.push_back(L"language " + KelRmLanguageName(language) + L" (string tables not in " + r.culture + L")" +
                        Suffix(s.Level(L"language")));
    // The added space parts the name from the rest even when it is longer than 9 characters, so
    // the first word remains the check's full name.
    for (const KelRmCheckedFinding& f : r.resources)
        lines.push_back(Pad(f.check, 9, false) + L" " + f.where + L": " + f.what + Suffix(f.level));
    for (UINT id : r.untranslated)
        lines.push_back(L"untranslated " + KelRmNumber(id) + Suffix(s.Level(L"untranslated")));
    for (const KelRmCheckedFinding& f : r.texts)
        lines.push_back(Pad(f.check, 9, false) + L" " + f.where + L": " + f.what + Suffix(f.level));
    return lines;
}

// Prints the table of counts, then the details, the skipped folders, the layout findings and the
// closing totals. It decides nothing about the exit code. Untranslated texts and text findings
// have no column of their own and appear only in the details and the warning counts.
void WriteTable(const std::wstring& referenceCulture, const std::wstring& referenceFile, size_t referenceCount,
                const std::vector<CultureReport>& reports, const std::vector<std::wstring>& skipped,
                const GateOptions& gate, const KelRmLayoutSummary* layout)
{
    KelRmStream& out = KelRmOut();
    out << L"reference " << referenceCulture << L": " << referenceCount << L" strings in " << referenceFile << L"\n\n";

    // Starts at the length of the heading "culture", so the column is wide enough for the heading
    // even when the names are short.
    size_t width = 7;
    for (const CultureReport& r : reports)
        width = std::max(width, r.culture.size());
    width += 2;
    out << Pad(L"culture", width, false) << L"strings  missing  extra  inserts  empty  language  resources\n";
    for (const CultureReport& r : reports) {
        out << Pad(r.culture, width, false);
        if (!r.error.empty()) {
            out << L"error\n";
            continue;
        }
        // The widths follow the heading: "strings" is 7 characters, "  missing" 9, "  extra" 7, "
        // inserts" 9, "  empty" 7, "  language" 10 and "  resources" 11. A changed heading needs
        // its width changed here.
        out << Pad(KelRmNumber(r.count), 7, true) << Pad(KelRmNumber(r.missing.size()), 9, true)
            << Pad(KelRmNumber(r.extra.size()), 7, true) << Pad(KelRmNumber(r.inserts.size()), 9, true)
            << Pad(KelRmNumber(r.empty.size()), 7, true) << Pad(r.languages.empty() ? L"ok" : L"wrong", 10, true)
            << Pad(r.resources.empty() ? std::wstring(L"ok") : KelRmNumber(r.resources.size()), 11, true) << L"\n";
    }

    bool details = false;
    for (const CultureReport& r : reports) {
        if (!r.HasFindings())
            continue;
        // One blank line before the first culture with findings, and none when there are no
        // findings.
        if (!details)
            out << L"\n";
        details = true;
        std::wstring head = Pad(r.culture, width, false);
        for (const std::wstring& line : DetailLines(r, gate))
            out << head << line << L"\n";
    }
    for (const std::wstring& name : skipped)
        out << L"skipped  " << name << L" (not a culture name)\n";
    if (layout && !layout->lines.empty()) {
        out << L"\n";
        for (const std::wstring& line : layout->lines)
            out << line << L"\n";
    }

    size_t bad = 0;
    std::wstring allowed;
    for (const CultureReport& r : reports) {
        // Cultures that fail are counted in bad; those that would fail but are allowed are named
        // in allowed. No culture is in both.
        bad += r.Fails(gate.checks) ? 1 : 0;
        if (r.allowed && r.HasErrors(gate.checks))
            allowed += (allowed.empty() ? L"" : L", ") + r.culture;
    }
    out << L"\ncoverage: " << reports.size() << L" culture" << (reports.size() == 1 ? L"" : L"s") << L" checked, ";
    // "all complete" means that no culture has errors; there may still be warnings. Layout
    // findings do not enter this line, so it can say so although the run fails on them.
    if (bad == 0 && allowed.empty())
        out << L"all complete";
    else if (bad == 0)
        out << L"none failing";
    else
        out << bad << L" with problems";
    if (!allowed.empty())
        out << L"; incomplete as allowed: " << allowed;
    out << L"\n";
    // Warnings by check, so that a team sees which check speaks and can argue with it alone.
    std::map<std::wstring, size_t> warnings;
    size_t warned = 0;
    for (const CultureReport& r : reports) {
        for (const std::wstring& line : DetailLines(r, gate)) {
            // For "missing  101 (warning)" the last 10 characters match and the text up to the
            // first space, "missing", is the key. The size test keeps the subtraction from
            // wrapping on short lines.
            if (line.size() > 10 && line.compare(line.size() - 10, 10, L" (warning)") == 0) {
                ++warnings[line.substr(0, line.find(L' '))];
                ++warned;
            }
        }
    }
    if (warned != 0) {
        out << L"checks: " << warned << (warned == 1 ? L" warning" : L" warnings") << L" (";
        const wchar_t* separator = L"";
        for (const auto& w : warnings) {
            out << separator << w.first << L" " << w.second;
            separator = L", ";
        }
        out << L")\n";
    }
    if (layout) {
        out << L"layout: ";
        // This case ends its own line; the two counts below share one line, which is ended after
        // the level's suffix.
        if (layout->overflows == 0 && layout->errors == 0)
            out << L"every text fits\n";
        if (layout->overflows != 0)
            out << layout->overflows << (layout->overflows == 1 ? L" text does" : L" texts do") << L" not fit";
        if (layout->overflows != 0 && layout->errors != 0)
            out << L", ";
        if (layout->errors != 0)
            out << layout->errors << (layout->errors == 1 ? L" dialog" : L" dialogs") << L" not laid out";
        if (layout->overflows != 0 || layout->errors != 0)
            out << Suffix(gate.checks.Level(L"layout")) << L"\n";
    }
}

}  // namespace

// The single empty form means one usage line without positionals; an empty list of forms would
// give no usage line at all. The 1 after an option's use is the mask for that form, and the
// trailing "nullptr, true" means no short name and repeatable.
const KelRmCommandDecl kKelRmCoverageDecl = {
    L"coverage",
    {L""},
    L"missing, extra, broken and empty strings of\nevery culture against the reference",
    {
        KelRmFolderOption(),
        KelRmBaseOption(),
        KelRmReferenceOption(),
        {L"allow-incomplete", L"C[,C...]", L"cultures reported, not failing", KelRmOption::Use::Optional, 1},
        {L"untranslated", L"warn|error", L"texts left as the reference's: list or fail", KelRmOption::Use::Optional, 1},
        {L"untranslated-ok", L"ID[,ID...]", L"ids that may keep the reference's text", KelRmOption::Use::Optional, 1},
        {L"stale", L"warn|error|off", L"texts reworded since: list, fail or skip", KelRmOption::Use::Optional, 1},
        {L"json", nullptr, L"one JSON object instead of the table", KelRmOption::Use::Optional, 1},
        {L"layout", nullptr, L"also the dialog texts that do not fit", KelRmOption::Use::Optional, 1},
        {L"check", L"NAME=LEVEL", L"a check's level: off, warn, error (repeatable)", KelRmOption::Use::Optional, 1,
         nullptr, true},
        {L"ok", L"NAME:KEY", L"a text (id, context) a check skips (repeatable)", KelRmOption::Use::Optional, 1, nullptr,
         true},
        {L"max-length", L"KEY=N|FILE", L"longest text KEY may be, or a table", KelRmOption::Use::Optional, 1, nullptr,
         true},
        {L"checks", L"FILE", L"the checks file (default F\\kelrm-checks.txt)", KelRmOption::Use::Optional, 1},
    },
    L"Compares the string tables of F\\<culture>\\<B>Res.dll for every culture folder\n"
    L"under F that holds one with those of the reference culture (default en-US):\n"
    L"  missing   ids of the reference that the culture lacks\n"
    L"  extra     ids of the culture that the reference lacks\n"
    L"  inserts   strings whose FormatMessage inserts (%1 .. %99 with their !type!)\n"
    L"            or printf conversions (%s, %d, ...) differ from the reference's\n"
    L"  empty     translations that are empty or blank where the reference is not\n"
    L"  language  string tables in another language than the folder's culture\n"
    L"  resources dialogs and menus whose structure differs from the reference's\n"
    L"            (dialogs, control ids and kinds, menu item ids missing or added),\n"
    L"            and hotkeys: a '&' lost or doubled, two texts of one dialog or menu\n"
    L"            level with one hotkey, a changed accelerator part (\\tCtrl+O)\n"
    L"  error     a culture DLL that cannot be read (or a folder in its place)\n"
    L"  untranslated  with --untranslated: texts kept in the reference's language,\n"
    L"            as the DLL's record says (kelrm import and pseudo write one); for\n"
    L"            a DLL without a record, texts identical to the reference's (a\n"
    L"            text without letters, such as \"%1\", cannot be translated and is\n"
    L"            not listed), except the ids of --untranslated-ok\n"
    L"  stale     texts whose reference text changed since they were translated,\n"
    L"            with the old and the new text (from the record)\n"
    L"A folder whose name is not a culture is listed as skipped. With --layout, the\n"
    L"findings of 'kelrm layout' follow (the reference's dialogs too).\n"
    L"\n"
    L"Each finding names its check; a check is off, warn (listed, marked\n"
    L"\"(warning)\", not failing) or error. --check NAME=LEVEL sets one, --ok NAME:KEY\n"
    L"silences one for one text (a string id, a context such as \"dialog 100 control\n"
    L"1004\", or a language), --max-length KEY=N gives the length check its limit\n"
    L"(or FILE, a table of such lines).\n"
    L"The checks file holds the same, one a line: \"NAME = LEVEL\", \"ok NAME:KEY\",\n"
    L"\"max-length KEY = N\" ('#' starts a comment); options override it.\n"
    L"--untranslated L is --check untranslated=L, --stale L --check stale=L,\n"
    L"--layout --check layout=error.\n",
    L"Exit code 1 when any culture has a problem (other than those of\n"
    L"--allow-incomplete; untranslated texts only with --untranslated error),\n"
    L"0 when none has, 2 when the folder or the reference DLL cannot be read.\n"};

// Runs the gate: settings first, then the reference, then each culture against it, then the layout
// if asked for, and the output last. Usage errors and an unreadable reference leave as exceptions,
// before anything is written to standard output. A result returns 0 or 1.
int KelRmCoverageCommand(const KelRmArgs& args)
{
    KelRmCommandLine cmd(args, kKelRmCoverageDecl);
    // Answered before any Required call, so that --help works without --folder and --base.
    if (cmd.Help()) {
        KelRmOut() << KelRmCommandHelp(kKelRmCoverageDecl) << L"\nChecks and their default levels:\n";
        for (const KelRmCheckInfo& info : KelRmChecks())
            KelRmOut() << L"  " << Pad(info.name, 13, false) << Pad(KelRmLevelName(info.level), 6, false) << L"  "
                       << info.what << L"\n";
        return 0;
    }
    // Coverage takes no positionals. Too few cannot happen with a count of 0, so the text for that
    // case is empty.
    cmd.ExpectPositionals(0, L"");
    std::wstring folder = cmd.Required(L"folder");
    std::wstring base = cmd.Required(L"base");
    std::wstring referenceCulture = cmd.Value(L"reference");
    std::wstring fileName = base + L"Res.dll";
    GateOptions gate;
    gate.allowIncomplete = cmd.Cultures(L"allow-incomplete");
    KelRmCheckSettings& checks = gate.checks;
    // The checks file first (the team's settings beside the translations),
    // then the options, each overriding what came before.
    std::wstring checksFile = cmd.Value(L"checks");
    // A file named by --checks is read without asking whether it exists, so a wrong name is not
    // passed over silently. The one beside the translations is optional and used only when it is
    // there.
    if (checksFile.empty()) {
        std::wstring beside = KelRmJoinPath(folder, kKelRmChecksFileName);
        if (GetFileAttributesW(beside.c_str()) != INVALID_FILE_ATTRIBUTES)
            checksFile = beside;
    }
    if (!checksFile.empty())
        KelRmReadChecksText(KelRmFromUtf8(KelRmReadFileBytes(checksFile), checksFile, L"checks file"), checksFile,
                            checks);
    // The order of the steps from here on decides which setting wins, not the order on the command
    // line: "--check untranslated=off" prevails over "--untranslated error" wherever it is
    // written.
    const std::wstring untranslated = cmd.Value(L"untranslated");
    if (!untranslated.empty()) {
        if (untranslated != L"warn" && untranslated != L"error")
            throw KelRmToolError{L"", L"option --untranslated takes warn or error, not " + untranslated};
        checks.levels[L"untranslated"] = untranslated == L"error" ? KelRmCheckLevel::Error : KelRmCheckLevel::Warn;
    }
    for (const std::wstring& item : cmd.List(L"untranslated-ok")) {
        wchar_t* end = nullptr;
        // Base 0 takes hexadecimal too. The id is stored in decimal, so "0x65" becomes "101", the
        // key that Keep looks up.
        const unsigned long id = std::wcstoul(item.c_str(), &end, 0);
        if (end == item.c_str() || *end != 0 || id > 0xFFFF)
            throw KelRmToolError{L"", L"option --untranslated-ok takes string ids (0 to 65535), not " + item};
        checks.ok.insert({L"untranslated", KelRmNumber(static_cast<long long>(id))});
    }
    if (cmd.Has(L"stale"))
        checks.SetLevel(L"stale=" + cmd.Value(L"stale"), L"option --stale");
    // Set before the --check values are applied, so "--layout --check layout=warn" lists the
    // layout findings without failing on them.
    if (cmd.Flag(L"layout"))
        checks.levels[L"layout"] = KelRmCheckLevel::Error;
    for (const std::wstring& item : cmd.Values(L"check"))
        checks.SetLevel(item, L"option --check");
    for (const std::wstring& item : cmd.Values(L"ok"))
        checks.AddOk(item, L"option --ok");
    // KEY=N, or a file of such lines (the team's table of lengths).
    for (const std::wstring& item : cmd.Values(L"max-length")) {
        if (item.find(L'=') == std::wstring::npos)
            KelRmReadMaxLengthText(KelRmFromUtf8(KelRmReadFileBytes(item), item, L"table of lengths"), item, checks);
        else
            checks.AddMaxLength(item, L"option --max-length");
    }

    std::vector<KelRmCultureFolder> folders = KelRmListCultureFolders(folder, fileName);
    KelRmCultureFolder referenceFolder = KelRmTakeReference(folders, folder, fileName, referenceCulture);
    // From here on the folder's own name is used, so the output shows the culture as it is spelled
    // on disk.
    referenceCulture = referenceFolder.name;
    const std::wstring referenceFile = referenceFolder.file;

    KelRmStringMap reference;
    ReferenceResources resources;
    // A reference of dialogs, menus or message tables only is a reference too.
    ReadReference(referenceFile, reference, resources, false);
    // With nothing to compare against, every culture would pass; that is an error rather than a
    // success.
    if (reference.empty() && resources.texts.empty())
        throw KelRmToolError{referenceFile, L"has no " + KelRmResourceKindList(L"or", true)};

    std::vector<CultureReport> reports;
    std::vector<std::wstring> skipped;
    bool ok = true;
    // Both branches add exactly one report, because the code after them works on reports.back().
    KelRmEachCultureFolder(L"coverage", folders, skipped, [&](const KelRmCultureFolder& f, size_t) {
        if (f.kind == KelRmCultureFolder::Kind::DllIsFolder) {
            CultureReport r;
            r.culture = f.name;
            r.file = f.file;
            r.error = L"is a folder, not a DLL";
            reports.push_back(r);
        } else {
            reports.push_back(Compare(f.name, f.file, reference, resources, gate));
        }
        // Upper and lower case do not matter here. This must come before the Fails call below,
        // which reads allowed.
        for (const std::wstring& name : gate.allowIncomplete) {
            if (KelRmEqualNoCase(name, f.name))
                reports.back().allowed = true;
        }
        ok = ok && !reports.back().Fails(gate.checks);
    });
    // Said once, where asked for what such a DLL cannot tell: which cultures cannot tell their texts' states.
    std::wstring unknown;
    for (const CultureReport& r : reports) {
        // A DLL that could not be read is left out: its error is already reported, and whether it
        // has a record was not found out.
        if (r.error.empty() && !r.recorded)
            unknown += (unknown.empty() ? L"" : L", ") + r.culture;
    }
    // Goes to standard error, so the JSON on standard output stays parseable.
    if (!unknown.empty() && !KelRmQuiet() && (cmd.Has(L"stale") || checks.On(L"untranslated")))
        KelRmErr() << L"kelrm coverage: " << unknown
                   << L": no record of what the DLL was made from (not written by kelrm import or pseudo): stale "
                      L"texts cannot be told"
                   << (checks.On(L"untranslated") ? L", untranslated ones are those equal to the reference's" : L"")
                   << L"\n";

    KelRmLayoutSummary layout;
    // The level decides, not the flag, so a checks file or "--check layout=warn" also starts the
    // layout run without --layout.
    const bool withLayout = checks.On(L"layout");
    if (withLayout) {
        layout = KelRmLayoutOfFolder(folder, base, referenceCulture);
        // Overflows and dialogs that could not be laid out fail the run only at level error; at
        // warn they are just shown.
        ok = ok && ((layout.overflows == 0 && layout.errors == 0) || checks.Level(L"layout") != KelRmCheckLevel::Error);
    }
    if (cmd.Flag(L"json"))
        WriteJson(folder, base, referenceCulture, referenceFile, reference.size(), reports, skipped, ok, gate,
                  withLayout ? &layout : nullptr);
    else
        WriteTable(referenceCulture, referenceFile, reference.size(), reports, skipped, gate,
                   withLayout ? &layout : nullptr);
    return ok ? 0 : 1;
}

// Uses a default GateOptions, so a checks file or command-line settings have no effect here, and
// the lines can differ from those of a coverage run that has them. The reference is read again on
// each call. An unreadable culture DLL comes back as an error line, while an unreadable reference
// throws.
std::vector<std::wstring> KelRmCoverageLinesOf(const std::wstring& referenceFile, const std::wstring& culture,
                                               const std::wstring& file)
{
    // A module of dialogs only has no strings to miss.
    KelRmStringMap reference;
    ReferenceResources resources;
    ReadReference(referenceFile, reference, resources, false);
    return DetailLines(Compare(culture, file, reference, resources, GateOptions()), GateOptions());
}

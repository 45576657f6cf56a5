// kelrm coverage: every culture's resource DLL against the reference culture.
#include "Commands/KelRmCommands.h"

#include "CommandLine/KelRmCommandLine.h"
#include "Decisions/KelRmResourceChecks.h"
#include "Decisions/KelRmResourceUnits.h"
#include "Decisions/KelRmTextStates.h"
#include "Files/KelRmCultureFolders.h"
#include "Image/KelRmResourceEntries.h"
#include "Image/KelRmSourceRecord.h"
#include "Image/KelRmStringTable.h"
#include "Layout/KelRmLayoutCommands.h"
#include "Text/KelRmPlaceholders.h"
#include "Text/KelRmToolText.h"

#include <windows.h>

#include <algorithm>
#include <cwchar>

namespace {

struct InsertMismatch
{
    UINT id;
    std::wstring reference;
    std::wstring translation;
};

struct CultureReport
{
    std::wstring culture;
    std::wstring file;
    std::wstring error;
    size_t count = 0;
    std::vector<UINT> missing;
    std::vector<UINT> extra;
    std::vector<InsertMismatch> inserts;
    std::vector<UINT> empty;
    std::vector<LANGID> languages;                // table languages that are not the culture's
    std::vector<KelRmResourceFinding> resources;  // dialogs and menus: structure and hotkeys
    std::vector<UINT> untranslated;               // texts as the reference's, with --untranslated
    std::vector<std::wstring> untranslatedTexts;  // of dialogs, menus and the like (from the record)
    std::vector<KelRmStaleText> stale;            // reference changed since translated (from the record)
    bool recorded = false;                        // the DLL says what it was made from
    bool allowed = false;                         // named by --allow-incomplete: reported, never failing

    bool Ok() const
    {
        return error.empty() && missing.empty() && extra.empty() && inserts.empty() && empty.empty() &&
               languages.empty() && resources.empty();
    }
    bool Fails(bool untranslatedFails, bool staleFails) const
    {
        return !allowed && (!Ok() || (untranslatedFails && (!untranslated.empty() || !untranslatedTexts.empty())) ||
                            (staleFails && !stale.empty()));
    }
    bool Warns() const { return !untranslated.empty() || !untranslatedTexts.empty() || !stale.empty(); }
};

// What the gate was asked: cultures that may be incomplete, and whether texts
// left as the reference's are listed or fail, with the ids that may stay so.
struct GateOptions
{
    std::vector<std::wstring> allowIncomplete;
    bool checkUntranslated = false;
    bool untranslatedFails = false;
    std::vector<UINT> untranslatedOk;
    // Texts whose reference changed since they were translated: listed
    // (warn, the default) or failing (error); only a DLL with a record tells.
    bool checkStale = true;
    bool staleFails = false;
};

// A text with no letter at all ("%1", "...", "42") reads the same in every
// language: it cannot be left untranslated.
bool HasLetter(const std::wstring& text)
{
    for (wchar_t ch : text) {
        if (IsCharAlphaW(ch))
            return true;
    }
    return false;
}

std::vector<std::wstring> SplitList(const std::wstring& list)
{
    std::vector<std::wstring> items;
    size_t start = 0;
    while (start <= list.size()) {
        size_t end = list.find(L',', start);
        if (end == std::wstring::npos)
            end = list.size();
        if (end > start)
            items.push_back(list.substr(start, end - start));
        start = end + 1;
    }
    return items;
}

bool IsBlank(const std::wstring& text)
{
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
    std::vector<KelRmResourceText> texts;
};

CultureReport Compare(const std::wstring& culture, const std::wstring& file, const KelRmStringMap& reference,
                      const ReferenceResources& resources, const GateOptions& gate)
{
    CultureReport report;
    report.culture = culture;
    report.file = file;
    KelRmStringMap strings;
    try {
        KelRmResourceImage image(file);
        // A culture DLL without a string table simply lacks every string.
        if (image.HasStringTable())
            strings = image.ReadStrings();
        // German texts in ja-JP\ would be loaded for Japanese users. A neutral
        // table, or one of the culture's language in another region, is the
        // culture's own.
        LANGID own = KelRmCultureLanguage(culture);
        for (const KelRmStringBlock& block : image.ReadAllBlocks()) {
            if (PRIMARYLANGID(block.language) != LANG_NEUTRAL && PRIMARYLANGID(block.language) != PRIMARYLANGID(own) &&
                std::find(report.languages.begin(), report.languages.end(), block.language) == report.languages.end())
                report.languages.push_back(block.language);
        }
        std::vector<KelRmResourceEntry> entries = KelRmReadResourceEntries(image, KelRmTextTypes());
        KelRmFoundRecord record = KelRmReadSourceRecord(image);
        report.recorded = record.found;
        if (record.found) {
            KelRmRecordJudgement judged = KelRmJudgeRecord(record.record, KelRmTextsByName(reference, resources.texts));
            if (gate.checkStale)
                report.stale = judged.stale;
            if (gate.checkUntranslated) {
                std::map<std::wstring, std::wstring> refTexts = KelRmTextsByName(reference, resources.texts);
                for (const std::wstring& name : judged.untranslated) {
                    if (!HasLetter(refTexts[name]))
                        continue;
                    wchar_t* end = nullptr;
                    const unsigned long id = std::wcstoul(name.c_str(), &end, 10);
                    if (end != name.c_str() && *end == 0) {
                        if (std::find(gate.untranslatedOk.begin(), gate.untranslatedOk.end(), id) ==
                            gate.untranslatedOk.end())
                            report.untranslated.push_back(static_cast<UINT>(id));
                    } else {
                        report.untranslatedTexts.push_back(name);
                    }
                }
            }
        }
        report.resources = KelRmCompareStructure(resources.entries, entries);
        for (const KelRmResourceFinding& f :
             KelRmCheckHotkeys(resources.texts, KelRmTextsOfAll(entries, &resources.entries)))
            report.resources.push_back(f);
    } catch (const KelRmToolError& error) {
        report.error = error.reason;
        return report;
    }
    report.count = strings.size();
    for (const auto& ref : reference) {
        auto it = strings.find(ref.first);
        if (it == strings.end()) {
            report.missing.push_back(ref.first);
        } else if (IsBlank(it->second) && !IsBlank(ref.second)) {
            report.empty.push_back(ref.first);
        } else if (!KelRmSamePlaceholders(ref.second, it->second)) {
            report.inserts.push_back(InsertMismatch{ref.first, KelRmDescribePlaceholders(ref.second),
                                                    KelRmDescribePlaceholders(it->second)});
        } else if (gate.checkUntranslated && !report.recorded && it->second == ref.second && HasLetter(ref.second) &&
                   std::find(gate.untranslatedOk.begin(), gate.untranslatedOk.end(), ref.first) ==
                       gate.untranslatedOk.end()) {
            report.untranslated.push_back(ref.first);
        }
    }
    for (const auto& entry : strings) {
        if (reference.count(entry.first) == 0)
            report.extra.push_back(entry.first);
    }
    return report;
}

std::wstring Pad(const std::wstring& text, size_t width, bool right)
{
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
            out << L"], \"resources\": [";
            for (size_t i = 0; i < r.resources.size(); ++i)
                out << (i != 0 ? L", " : L"") << L"{\"check\": " << KelRmJsonString(r.resources[i].check)
                    << L", \"where\": " << KelRmJsonString(r.resources[i].where) << L", \"what\": "
                    << KelRmJsonString(r.resources[i].what) << L"}";
            out << L"]";
            if (gate.checkUntranslated) {
                out << L", \"untranslated\": " << JsonIds(r.untranslated) << L", \"untranslatedTexts\": [";
                for (size_t i = 0; i < r.untranslatedTexts.size(); ++i)
                    out << (i != 0 ? L", " : L"") << KelRmJsonString(r.untranslatedTexts[i]);
                out << L"]";
            }
            out << L", \"recorded\": " << (r.recorded ? L"true" : L"false");
            if (gate.checkStale) {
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
        out << L", \"ok\": " << (r.Ok() ? L"true" : L"false") << L"}";
        separator = L",\n";
    }
    out << L"\n  ],\n  \"skipped\": [";
    for (size_t i = 0; i < skipped.size(); ++i)
        out << (i != 0 ? L", " : L"") << KelRmJsonString(skipped[i]);
    out << L"]";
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
    if (stringsRequired || image.HasStringTable())
        reference = image.ReadStrings();
    resources.entries = KelRmReadResourceEntries(image, KelRmTextTypes());
    try {
        resources.texts = KelRmTextsOfAll(resources.entries);
    } catch (const KelRmToolError& error) {
        throw KelRmToolError{referenceFile, error.reason};
    }
}

// The findings of one culture, one line each, as the table lists them after
// the culture's name.
std::vector<std::wstring> DetailLines(const CultureReport& r, const GateOptions& gate)
{
    std::vector<std::wstring> lines;
    if (!r.error.empty())
        lines.push_back(L"error    " + r.file + L": " + r.error);
    for (UINT id : r.missing)
        lines.push_back(L"missing  " + KelRmNumber(id));
    for (UINT id : r.extra)
        lines.push_back(L"extra    " + KelRmNumber(id));
    for (const InsertMismatch& m : r.inserts)
        lines.push_back(L"inserts  " + KelRmNumber(m.id) + L"  reference \"" + KelRmEscapeForTable(m.reference) +
                        L"\"  translation \"" + KelRmEscapeForTable(m.translation) + L"\"");
    for (UINT id : r.empty)
        lines.push_back(L"empty    " + KelRmNumber(id));
    for (LANGID language : r.languages)
        lines.push_back(L"language " + KelRmLanguageName(language) + L" (string tables not in " + r.culture + L")");
    for (const KelRmResourceFinding& f : r.resources)
        lines.push_back(Pad(f.check, 10, false) + f.where + L": " + f.what);
    for (UINT id : r.untranslated)
        lines.push_back(L"untranslated " + KelRmNumber(id) + (gate.untranslatedFails ? L"" : L" (warning)"));
    for (const std::wstring& name : r.untranslatedTexts)
        lines.push_back(L"untranslated " + name + (gate.untranslatedFails ? L"" : L" (warning)"));
    for (const KelRmStaleText& t : r.stale)
        lines.push_back(L"stale    " + t.name + L"  was \"" + KelRmEscapeForTable(t.was) + L"\"  now \"" +
                        KelRmEscapeForTable(t.now) + L"\"" + (gate.staleFails ? L"" : L" (warning)"));
    return lines;
}

void WriteTable(const std::wstring& referenceCulture, const std::wstring& referenceFile, size_t referenceCount,
                const std::vector<CultureReport>& reports, const std::vector<std::wstring>& skipped,
                const GateOptions& gate, const KelRmLayoutSummary* layout)
{
    KelRmStream& out = KelRmOut();
    out << L"reference " << referenceCulture << L": " << referenceCount << L" strings in " << referenceFile << L"\n\n";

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
        out << Pad(KelRmNumber(r.count), 7, true) << Pad(KelRmNumber(r.missing.size()), 9, true)
            << Pad(KelRmNumber(r.extra.size()), 7, true) << Pad(KelRmNumber(r.inserts.size()), 9, true)
            << Pad(KelRmNumber(r.empty.size()), 7, true) << Pad(r.languages.empty() ? L"ok" : L"wrong", 10, true)
            << Pad(r.resources.empty() ? std::wstring(L"ok") : KelRmNumber(r.resources.size()), 11, true) << L"\n";
    }

    bool details = false;
    for (const CultureReport& r : reports) {
        if (r.Ok() && !r.Warns())
            continue;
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
    size_t stale = 0;
    std::wstring allowed;
    for (const CultureReport& r : reports) {
        bad += r.Fails(gate.untranslatedFails, gate.staleFails) ? 1 : 0;
        stale += r.stale.size();
        if (r.allowed && !r.Ok())
            allowed += (allowed.empty() ? L"" : L", ") + r.culture;
    }
    out << L"\ncoverage: " << reports.size() << L" culture" << (reports.size() == 1 ? L"" : L"s") << L" checked, ";
    if (bad == 0 && allowed.empty())
        out << L"all complete";
    else if (bad == 0)
        out << L"none failing";
    else
        out << bad << L" with problems";
    if (!allowed.empty())
        out << L"; incomplete as allowed: " << allowed;
    if (stale != 0)
        out << L"; " << stale << (stale == 1 ? L" text" : L" texts") << L" stale";
    out << L"\n";
    if (layout) {
        out << L"layout: ";
        if (layout->overflows == 0 && layout->errors == 0)
            out << L"every text fits\n";
        if (layout->overflows != 0)
            out << layout->overflows << (layout->overflows == 1 ? L" text does" : L" texts do") << L" not fit";
        if (layout->overflows != 0 && layout->errors != 0)
            out << L", ";
        if (layout->errors != 0)
            out << layout->errors << (layout->errors == 1 ? L" dialog" : L" dialogs") << L" not laid out";
        if (layout->overflows != 0 || layout->errors != 0)
            out << L"\n";
    }
}

}  // namespace

const KelRmCommandDecl kKelRmCoverageDecl = {
    L"coverage",
    {L""},
    L"missing, extra, broken and empty strings of\nevery culture against the reference",
    {
        {L"folder", L"F", L"the folder that holds the culture folders", KelRmOption::Use::Required, 1},
        {L"base", L"B", L"the module: its DLLs are named <B>Res.dll", KelRmOption::Use::Required, 1},
        {L"reference", L"C", L"the reference culture (default en-US)", KelRmOption::Use::Optional, 1},
        {L"allow-incomplete", L"C[,C...]", L"cultures reported, not failing", KelRmOption::Use::Optional, 1},
        {L"untranslated", L"warn|error", L"texts left as the reference's: list or fail", KelRmOption::Use::Optional, 1},
        {L"untranslated-ok", L"ID[,ID...]", L"ids that may keep the reference's text", KelRmOption::Use::Optional, 1},
        {L"stale", L"warn|error|off", L"texts reworded since: list, fail or skip",
         KelRmOption::Use::Optional, 1},
        {L"json", nullptr, L"one JSON object instead of the table", KelRmOption::Use::Optional, 1},
        {L"layout", nullptr, L"also the dialog texts that do not fit", KelRmOption::Use::Optional, 1},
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
    L"            with the old and the new text (from the record; --stale)\n"
    L"A folder whose name is not a culture is listed as skipped. With --layout, the\n"
    L"findings of 'kelrm layout' follow (the reference's dialogs too).\n",
    L"Exit code 1 when any culture has a problem (other than those of\n"
    L"--allow-incomplete; untranslated texts only with --untranslated error,\n"
    L"stale ones only with --stale error),\n"
    L"0 when none has, 2 when the folder or the reference DLL cannot be read.\n"};

int KelRmCoverageCommand(const KelRmArgs& args)
{
    KelRmCommandLine cmd(args, kKelRmCoverageDecl);
    if (cmd.Help()) {
        KelRmOut() << KelRmCommandHelp(kKelRmCoverageDecl);
        return 0;
    }
    cmd.ExpectPositionals(0, L"");
    std::wstring folder = cmd.Required(L"folder");
    std::wstring base = cmd.Required(L"base");
    std::wstring referenceCulture = cmd.Value(L"reference", L"en-US");
    std::wstring fileName = base + L"Res.dll";
    GateOptions gate;
    gate.allowIncomplete = SplitList(cmd.Value(L"allow-incomplete"));
    const std::wstring untranslated = cmd.Value(L"untranslated");
    if (!untranslated.empty()) {
        if (untranslated != L"warn" && untranslated != L"error")
            throw KelRmToolError{L"", L"option --untranslated takes warn or error, not " + untranslated};
        gate.checkUntranslated = true;
        gate.untranslatedFails = untranslated == L"error";
    }
    const std::wstring stale = cmd.Value(L"stale", L"warn");
    if (stale != L"warn" && stale != L"error" && stale != L"off")
        throw KelRmToolError{L"", L"option --stale takes warn, error or off, not " + stale};
    gate.checkStale = stale != L"off";
    gate.staleFails = stale == L"error";
    for (const std::wstring& item : SplitList(cmd.Value(L"untranslated-ok"))) {
        wchar_t* end = nullptr;
        const unsigned long id = std::wcstoul(item.c_str(), &end, 0);
        if (end == item.c_str() || *end != 0 || id > 0xFFFF)
            throw KelRmToolError{L"", L"option --untranslated-ok takes string ids (0 to 65535), not " + item};
        gate.untranslatedOk.push_back(static_cast<UINT>(id));
    }

    std::vector<KelRmCultureFolder> folders = KelRmListCultureFolders(folder, fileName);
    KelRmCultureFolder referenceFolder = KelRmTakeReference(folders, folder, fileName, referenceCulture);
    referenceCulture = referenceFolder.name;
    const std::wstring referenceFile = referenceFolder.file;

    KelRmStringMap reference;
    ReferenceResources resources;
    ReadReference(referenceFile, reference, resources);

    std::vector<CultureReport> reports;
    std::vector<std::wstring> skipped;
    bool ok = true;
    for (size_t i = 0; i < folders.size(); ++i) {
        const KelRmCultureFolder& f = folders[i];
        if (f.kind == KelRmCultureFolder::Kind::NotACulture) {
            skipped.push_back(f.name);
            continue;
        }
        if (KelRmShowProgress()) {
            KelRmErr() << L"kelrm coverage: [" << (i + 1) << L"/" << folders.size() << L"] " << f.name << L"\n";
            KelRmErr().Flush();
        }
        if (f.kind == KelRmCultureFolder::Kind::DllIsFolder) {
            CultureReport r;
            r.culture = f.name;
            r.file = f.file;
            r.error = L"is a folder, not a DLL";
            reports.push_back(r);
        } else {
            reports.push_back(Compare(f.name, f.file, reference, resources, gate));
        }
        for (const std::wstring& name : gate.allowIncomplete) {
            if (KelRmEqualNoCase(name, f.name))
                reports.back().allowed = true;
        }
        ok = ok && !reports.back().Fails(gate.untranslatedFails, gate.staleFails);
    }
    // Said once: which cultures cannot tell their texts' states.
    std::wstring unknown;
    for (const CultureReport& r : reports) {
        if (r.error.empty() && !r.recorded)
            unknown += (unknown.empty() ? L"" : L", ") + r.culture;
    }
    // Only where asked for what such a DLL cannot tell: a build gate stays quiet.
    if (!unknown.empty() && !KelRmQuiet() && (cmd.Has(L"stale") || gate.checkUntranslated))
        KelRmErr() << L"kelrm coverage: " << unknown
                   << L": no record of what the DLL was made from (not written by kelrm import or pseudo): stale "
                      L"texts cannot be told"
                   << (gate.checkUntranslated ? L", untranslated ones are those equal to the reference's" : L"")
                   << L"\n";

    KelRmLayoutSummary layout;
    const bool withLayout = cmd.Flag(L"layout");
    if (withLayout) {
        layout = KelRmLayoutOfFolder(folder, base, referenceCulture);
        ok = ok && layout.overflows == 0 && layout.errors == 0;
    }
    if (cmd.Flag(L"json"))
        WriteJson(folder, base, referenceCulture, referenceFile, reference.size(), reports, skipped, ok, gate,
                  withLayout ? &layout : nullptr);
    else
        WriteTable(referenceCulture, referenceFile, reference.size(), reports, skipped, gate,
                   withLayout ? &layout : nullptr);
    return ok ? 0 : 1;
}

std::vector<std::wstring> KelRmCoverageLinesOf(const std::wstring& referenceFile, const std::wstring& culture,
                                               const std::wstring& file)
{
    // A module of dialogs only has no strings to miss.
    KelRmStringMap reference;
    ReferenceResources resources;
    ReadReference(referenceFile, reference, resources, false);
    return DetailLines(Compare(culture, file, reference, resources, GateOptions()), GateOptions());
}

// kelrm resolve: the culture search as the resource manager runs it.
//
// The candidate list is the library's own (KelRmCultureCandidates, compiled
// in from the library's sources), each file probed by every form the library
// loads it by; the answer comes from a real registration
// (KelRmRegisterResourceDllW / KelRmRegisterCultureResourceDllW) and the
// manager's GetDllPath, so it is the library's, not a re-implementation.
#include "Commands/KelRmCommands.h"

#include "CommandLine/KelRmCommandLine.h"
#include "Decisions/KelRmResourceUnits.h"
#include "Decisions/KelRmTextStates.h"
#include "Files/KelRmFiles.h"
#include "Image/KelRmResourceEntries.h"
#include "Image/KelRmStringTable.h"
#include "Loading/KelRmLibraryWatch.h"
#include "Text/KelRmToolText.h"

#include <KelResMgr.h>
#include <KelRmCultureCandidates.h>
#include <KelSupportAccess.h>
#include <KelSystemToolsExtras.h>

#include <windows.h>

namespace {

// One key for the registration, GetDllPath, LoadStringW and the unregistration at the end; all
// four must use the same one to mean the same module.
const wchar_t kModuleKey[] = L"kelrm.resolve";

// Sets the process's UI culture and list of UI languages, and clears both on
// every path.
class UiOverride
{
public:
    UiOverride() : m_set(false) {}
    ~UiOverride()
    {
        // Nothing is cleared unless KelSetUiCulture succeeded, so a run without --ui leaves the
        // process's settings untouched. As a destructor it also runs when the command leaves by a
        // thrown KelRmToolError.
        if (m_set) {
            KelClearPreferredUiCultures();
            KelClearUiCulture();
        }
    }
    // A copy would clear the cultures when it went out of scope, while the first object still
    // relied on them.
    UiOverride(const UiOverride&) = delete;
    UiOverride& operator=(const UiOverride&) = delete;
    // The first name becomes the UI culture and the whole list, the first included, becomes the
    // preferred languages: {de-AT, fr} sets de-AT, then the list de-AT, fr. Returns false for an
    // empty list or when either call fails. If the second call fails m_set is already true, so the
    // destructor still takes back the first.
    bool Set(const std::vector<std::wstring>& names)
    {
        // The pointers borrow from names, which must stay unchanged until both calls below have
        // returned.
        std::vector<const wchar_t*> list;
        for (const std::wstring& name : names)
            list.push_back(name.c_str());
        // The empty test comes first because list[0] does not exist in an empty list.
        m_set = !list.empty() && KelSetUiCulture(list[0]) != FALSE;
        if (m_set && !KelSetPreferredUiCultures(list.data(), static_cast<int>(list.size())))
            return false;
        return m_set;
    }

private:
    bool m_set;
};

std::wstring CultureName(KelCultureValue culture)
{
    // The null test is needed because a std::wstring must not be built from a null pointer; a
    // culture without a name becomes the empty string.
    const wchar_t* name = KelGetCultureName(culture);
    return name != nullptr ? name : L"";
}

bool Loads(const std::wstring& path)
{
    // An empty path counts as missing without asking the loader.
    if (path.empty())
        return false;
    // Mapped as data and image resource, so the probe does not run the DLL's DllMain or load its
    // imports. A file that exists but cannot be mapped this way counts as missing too.
    HMODULE module = LoadLibraryExW(path.c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE);
    if (module == nullptr)
        return false;
    FreeLibrary(module);
    return true;
}

std::wstring OrDash(const std::wstring& text)
{
    return text.empty() ? std::wstring(L"-") : text;
}

// Text that fills or exceeds its column still gets one space, so neighbouring columns stay apart:
// "missing" at width 9 gets two spaces, "zh-Hans-CN" (10 characters) at width 10 gets one.
std::wstring Pad(const std::wstring& text, size_t width)
{
    return text.size() >= width ? text + L" " : text + std::wstring(width - text.size(), L' ');
}

// One form of a candidate, probed: its rule (requested, ui, ..., plain,
// trimmed), its culture (empty for the plain and trimmed names).
struct Candidate
{
    std::wstring step;
    std::wstring culture;
    std::wstring path;
    // Set from a trial load (Loads), not from a mere test that the file exists.
    bool found = false;
};

// What resolve found: the candidates probed and the library's answer.
struct Answer
{
    // The full path of the given folder, as handed to the manager.
    std::wstring folder;
    std::wstring base;
    std::wstring fileName;
    std::vector<Candidate> candidates;
    std::wstring stop;  // why the search ends after the culture steps
    bool registered = false;
    bool loaded = false;
    // Empty when the manager loaded nothing.
    std::wstring dllPath;
    bool withId = false;
    // Has a meaning when withId is true; 0 is also a valid id, so it cannot stand for "not asked".
    int id = 0;
    bool stringFound = false;
    std::wstring text;
    std::wstring damage;  // why the string was not read, when the DLL is damaged
    std::wstring madeFrom;  // the loaded DLL made from another version of its reference (KelRmMadeFromLine)
};

// What the record of the loaded DLL says against its reference (the DLL of
// the record's culture under folder): empty when it has no record, agrees
// with it, or either cannot be read.
std::wstring MadeFrom(const std::wstring& folder, const std::wstring& fileName, const std::wstring& dllPath)
{
    // This line of the report is an extra: a DLL that cannot be read here gives an empty text and
    // leaves the command's answer and exit code as they are.
    try {
        KelRmDllTexts dll = KelRmReadDllTexts(dllPath, false);
        if (!dll.record.found)
            return std::wstring();
        const KelRmSourceRecord& record = dll.record.record;
        // The reference is looked for under the folder being resolved, by the culture in the
        // record and the same file name, not at a path stored in the record.
        const std::wstring referencePath = KelRmJoinPath(KelRmJoinPath(folder, record.referenceCulture), fileName);
        if (GetFileAttributesW(referencePath.c_str()) == INVALID_FILE_ATTRIBUTES)
            return std::wstring();
        KelRmDllTexts reference = KelRmReadDllTexts(referencePath, false);
        // The record is compared with the reference's present texts, string table and other
        // resources joined under their names; the number of stale ones ends up in the returned
        // line.
        const KelRmRecordJudgement judged =
            KelRmJudgeRecord(record, KelRmTextsByName(reference.strings, KelRmTextsOfAll(reference.entries)));
        // The DLL as the manager names it: its culture folder and file.
        size_t slash = dllPath.find_last_of(L"\\/");
        // Finds the separator before the last one. For C:\app\de-DE\XRes.dll the last is at 12 and
        // the one before at 6, so the name is de-DE\XRes.dll. A last separator at 0 is excluded
        // because slash - 1 would wrap round to npos and search the whole path again.
        size_t before = slash == std::wstring::npos || slash == 0 ? std::wstring::npos
                                                                  : dllPath.find_last_of(L"\\/", slash - 1);
        // A path with fewer than two separators is shown whole.
        const std::wstring name = before == std::wstring::npos ? dllPath : dllPath.substr(before + 1);
        return KelRmMadeFromLine(name, record, reference.version, judged.stale.size());
    } catch (const KelRmToolError&) {
        return std::wstring();
    }
}

// Writes one JSON object by hand. The keys stop, madeFrom and string appear when there is
// something to say; the others are written on every run, so a reader can rely on them.
void WriteJson(const Answer& a, const KelRmLibraryWatch& watch)
{
    KelRmStream& out = KelRmOut();
    out << L"{\n  \"folder\": " << KelRmJsonString(a.folder) << L",\n  \"base\": " << KelRmJsonString(a.base)
        << L",\n  \"file\": " << KelRmJsonString(a.fileName) << L",\n  \"candidates\": [";
    // The separator goes before each element and changes after the first, so no comma trails the
    // last one and an empty list needs no special case.
    const wchar_t* separator = L"\n";
    for (const Candidate& c : a.candidates) {
        // The plain and trimmed names have no culture, which is written as null rather than as an
        // empty string.
        out << separator << L"    {\"step\": " << KelRmJsonString(c.step) << L", \"culture\": "
            << (c.culture.empty() ? L"null" : KelRmJsonString(c.culture)) << L", \"path\": " << KelRmJsonString(c.path)
            << L", \"found\": " << (c.found ? L"true" : L"false") << L"}";
        separator = L",\n";
    }
    out << L"\n  ]";
    if (!a.stop.empty())
        out << L",\n  \"stop\": " << KelRmJsonString(a.stop);
    // Here "loaded" holds the path or null, not true or false as "registered" does.
    out << L",\n  \"registered\": " << (a.registered ? L"true" : L"false") << L",\n  \"loaded\": "
        << (a.loaded ? KelRmJsonString(a.dllPath) : std::wstring(L"null"));
    if (!a.madeFrom.empty())
        out << L",\n  \"madeFrom\": " << KelRmJsonString(a.madeFrom);
    if (a.withId) {
        // A null text without "error" means the string was not found; with "error" the DLL was
        // refused before the string was asked for.
        out << L",\n  \"string\": {\"id\": " << a.id << L", \"text\": "
            << (a.stringFound ? KelRmJsonString(a.text) : std::wstring(L"null"));
        if (!a.damage.empty())
            out << L", \"error\": " << KelRmJsonString(a.damage);
        out << L"}";
    }
    out << L",\n  \"checks\": [";
    separator = L"";
    for (const KelRmLibraryWatch::Check& check : watch.Checks()) {
        out << separator << L"\n    {\"source\": " << KelRmJsonString(check.source) << L", \"line\": " << check.line
            << L", \"text\": " << KelRmJsonString(check.text) << L"}";
        separator = L",";
    }
    // An empty list closes on its own line as []; otherwise the bracket goes on a new line below
    // the entries.
    out << (watch.Checks().empty() ? L"]" : L"\n  ]") << L",\n  \"messages\": [";
    separator = L"";
    for (const std::wstring& box : watch.Boxes()) {
        out << separator << KelRmJsonString(box);
        separator = L", ";
    }
    out << L"]\n}\n";
}

// Shows the same answer as WriteJson for a person to read, except that the table leaves out
// whether the registration succeeded.
void WriteTable(const Answer& a, const KelRmLibraryWatch& watch)
{
    KelRmStream& out = KelRmOut();
    out << L"module " << a.base << L": " << a.fileName << L" under " << a.folder << L"\n\n";
    // The heading is spaced by hand to the widths 11, 10 and 9 that Pad gets below; change them
    // together.
    out << L"step       culture   result   file\n";
    for (const Candidate& c : a.candidates)
        out << Pad(c.step, 11) << Pad(OrDash(c.culture), 10) << Pad(c.found ? L"found" : L"missing", 9) << c.path
            << L"\n";
    // The stop reason takes the place of a path in a last row, with dashes for the culture and
    // result.
    if (!a.stop.empty())
        out << Pad(L"stop", 11) << Pad(L"-", 10) << Pad(L"-", 9) << a.stop << L"\n";
    out << L"\nloaded: " << (a.loaded ? std::wstring(a.dllPath) : std::wstring(L"nothing")) << L"\n";
    if (!a.madeFrom.empty())
        out << L"made from: " << a.madeFrom << L"\n";
    if (a.withId) {
        // Three outcomes: the quoted text, "not found", or "not read" with the reason when the DLL
        // is damaged. The text is escaped so that a line break in it cannot split the row.
        out << L"string " << a.id << L": "
            << (a.stringFound      ? L"\"" + KelRmEscapeForTable(a.text) + L"\""
                : a.damage.empty() ? std::wstring(L"not found")
                                   : L"not read: " + a.damage)
            << L"\n";
    }
    for (const KelRmLibraryWatch::Check& check : watch.Checks())
        out << L"check: " << check.source << L"(" << check.line << L"): " << check.text << L"\n";
    for (const std::wstring& box : watch.Boxes())
        out << L"message: " << KelRmEscapeForTable(box) << L"\n";
}

}  // namespace

// Both the parser and the help text are built from this declaration, so the option names here must
// match those the command asks for.
const KelRmCommandDecl kKelRmResolveDecl = {
    L"resolve",
    {L""},
    L"the candidates in search order and the file\nthe resource manager loads",
    {
        KelRmFolderOption(),
        KelRmBaseOption(),
        {L"culture", L"C", L"the requested culture (a culture context is created for it)", KelRmOption::Use::Optional,
         1},
        {L"ui", L"C,...", L"the UI languages, most preferred first (default: the user's)", KelRmOption::Use::Optional,
         1},
        {L"fallback", L"C", L"the fallback culture (default: the current context's)", KelRmOption::Use::Optional, 1},
        {L"id", L"N", L"also load string N through KelRmCString::LoadStringW", KelRmOption::Use::Optional, 1},
        {L"json", nullptr, L"one JSON object instead of the table", KelRmOption::Use::Optional, 1},
    },
    L"Registers module B with folder F through the resource manager and reports\n"
    L"the candidates in the order the manager tries them, each found or missing,\n"
    L"each culture C as F\\<C>\\<B>Res.dll, with the rule that put it there:\n"
    L"  requested   the requested culture (--culture)\n"
    L"  ui          the user-interface culture\n"
    L"  preferred   one of the user's other UI languages, in their order\n"
    L"  fallback    the fallback culture\n"
    L"  parent      the parent of the culture before it (de-AT -> de)\n"
    L"  default     the regional culture the one before it stands for (de -> de-DE)\n"
    L"  plain       <B>Res.dll in the application's folder, then the system folder\n"
    L"  trimmed     the same with the characters of \"Res.dll\" trimmed from its end\n"
    L"  stop        a culture path too long for the manager's path buffers: the\n"
    L"              search ends there, without the plain or trimmed names\n"
    L"No culture is tried twice; a path longer than MAX_PATH is also tried by its\n"
    L"short form and its \\\\?\\ form. Then the file the manager actually loaded (its\n"
    L"GetDllPath). The first of the --ui languages is the user-interface culture.\n"
    L"A loaded DLL written by kelrm import from another version of its reference\n"
    L"(its record says which) is named: \"made from: de-DE\\XRes.dll was made from\n"
    L"XRes.dll 7.1.0; the reference is 7.2.0: 3 texts stale\".\n",
    L"The manager's message boxes and check reports are printed, not shown.\n"
    L"Exit code 0 when a DLL was loaded, 1 when none was found, 2 on errors.\n"};

// The order of steps matters: the UI languages are set first, then the culture context is made,
// and after that both the candidate list and the registration are taken from them. That way the
// printed order and the library's answer rest on the same settings.
int KelRmResolveCommand(const KelRmArgs& args)
{
    KelRmCommandLine cmd(args, kKelRmResolveDecl);
    // Help is answered before the required options are asked for, so it works without --folder and
    // --base.
    if (cmd.Help()) {
        KelRmOut() << KelRmCommandHelp(kKelRmResolveDecl);
        return 0;
    }
    cmd.ExpectPositionals(0, L"");
    const std::wstring given = cmd.Required(L"folder");
    const std::wstring base = cmd.Required(L"base");
    // For base X this is XRes.dll, the name looked for in each culture folder.
    const std::wstring fileName = base + L"Res.dll";
    // Kept apart from the number because --id 0 and no --id both give id 0.
    const bool withId = cmd.Has(L"id");
    const int id = cmd.Number(L"id", 0, 0, 65535);
    for (const wchar_t* option : {L"culture", L"fallback"})
        cmd.Culture(option);
    const std::vector<std::wstring> languages = cmd.Cultures(L"ui");
    // The directory bit is tested as well, so a path that names a file is refused like one that
    // does not exist.
    DWORD folderAttributes = GetFileAttributesW(KelRmLongPath(given).c_str());
    if (folderAttributes == INVALID_FILE_ATTRIBUTES || !(folderAttributes & FILE_ATTRIBUTE_DIRECTORY))
        throw KelRmToolError{given, L"folder not found"};
    // F as the user means it, against the current directory: the manager
    // takes a relative folder against the application's (kelrm's own).
    const std::wstring folder = KelRmFullPath(given);

    // Declared at function level, not inside the test, so that the setting lasts through the
    // listing, the registration and the load.
    UiOverride ui;
    if (cmd.Has(L"ui") && !ui.Set(languages))
        throw KelRmToolError{L"",
                             L"option --ui: the user-interface culture cannot be set to '" + cmd.Value(L"ui") + L"'"};

    // Without --culture or --fallback the registration uses the current
    // context, as a client that passes no context does.
    KelOwnedCultureContext context;
    // One of the two options is enough to need a context, and the other half must then be filled
    // in. With --culture de-AT alone the fallback comes from the current context; with --fallback
    // alone the requested culture is passed as null.
    if (cmd.Has(L"culture") || cmd.Has(L"fallback")) {
        std::wstring fallback = cmd.Value(L"fallback");
        if (fallback.empty()) {
            const KelCulture current(KelGetCurrentCultureContext());
            fallback = CultureName(current.GetFallbackCulture());
        }
        std::wstring requested = cmd.Value(L"culture");
        context.Reset(KelCreateCultureContext(requested.empty() ? nullptr : requested.c_str(), nullptr,
                                              fallback.empty() ? nullptr : fallback.c_str()));
        if (context.Get() == nullptr)
            throw KelRmToolError{L"", L"the culture context cannot be created"};
    }

    std::vector<KelCultureStep> order;
    {
        // The same choice of context as the registration makes below; a different one here would
        // list candidates the manager does not try.
        const KelCulture probe(context.Get() != nullptr ? context.Get() : KelGetCurrentCultureContext());
        order = KelRmCultureSearchOrder(KelGetCultureSearchOrder, probe.GetRequestedCulture(), probe.GetFallbackCulture());
    }
    CString appFolder;
    CString systemFolder;
    KelRmSafeFolders(appFolder, systemFolder);
    const KelRmCultureCandidates list =
        KelRmListCultureCandidates(order, CString(folder.c_str()), CString(fileName.c_str()), appFolder, systemFolder);
    std::vector<Candidate> candidates;
    for (const KelRmCultureCandidate& c : list.list) {
        const std::wstring step = c.kind == KelRmCandidateKind::Culture ? KelGetCultureRuleName(c.step.rule)
                                  : c.kind == KelRmCandidateKind::Plain ? L"plain"
                                                                        : L"trimmed";
        // A path can have several forms, and each gets its own row with the same step and culture,
        // so the table may show more rows than candidates. The rows keep the order of the list
        // and, within a candidate, of its forms.
        for (const CString& form : KelRmLoadForms(c.path))
            candidates.push_back(
                Candidate{step, CultureName(c.step.culture), form.GetString(), Loads(form.GetString())});
    }

    // The library's own answer.
    KelRmLibraryWatch watch;
    // The result is reported but does not decide the exit code; that depends on whether a DLL was
    // loaded.
    bool registered = context.Get() != nullptr
                          ? KelRmRegisterCultureResourceDllW(kModuleKey, folder.c_str(), base.c_str(), context.Get())
                          : KelRmRegisterResourceDllW(kModuleKey, folder.c_str(), base.c_str());
    KelRmCString dllPath;
    bool loaded = false;
    bool stringFound = false;
    KelRmCString text;
    std::wstring damage;
    // Without a manager instance loaded stays false and the command ends with exit code 1.
    if (KelRmResourceManager* manager = KelRmResourceManager::GetInstance()) {
        manager->GetDllPath(CString(kModuleKey), dllPath, false);
        loaded = !dllPath.IsEmpty();
        if (withId && loaded) {
            // The manager reads the table as the DLL says; a damaged one is caught here first.
            try {
                // The object is built for the error it throws on a damaged DLL, not for its
                // contents. The throw skips LoadStringW, so stringFound stays false and damage
                // holds the reason.
                KelRmResourceImage checked(dllPath.GetString());
                stringFound = text.LoadStringW(CString(kModuleKey), static_cast<UINT>(id), 0) != 0;
            } catch (const KelRmToolError& error) {
                damage = error.reason;
            }
        }
    }
    // Comes after the path and the text have been fetched into local strings, since the module's
    // key is given up here.
    KelRmUnregisterResourceDllW(kModuleKey);

    // The values follow the field order of Answer. Neighbours such as registered and loaded have
    // the same type, so a swapped pair would still compile. The record is looked at when a DLL was
    // loaded, as MadeFrom needs its path.
    Answer answer{folder,
                  base,
                  fileName,
                  candidates,
                  list.folderTooLong ? kKelRmFolderTooLong : L"",
                  registered,
                  loaded,
                  dllPath.GetString(),
                  withId,
                  id,
                  stringFound,
                  text.GetString(),
                  damage,
                  loaded ? MadeFrom(folder, fileName, dllPath.GetString()) : std::wstring()};
    if (cmd.Flag(L"json"))
        WriteJson(answer, watch);
    else
        WriteTable(answer, watch);
    return loaded ? 0 : 1;
}

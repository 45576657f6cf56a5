// kelrm resolve in this process, beside the library it asks: the steps it
// lists are checked against the loads the library really makes (recorded in
// KelResMgr.dll's import table), so the list cannot drift from the search.
#include "KelRmTestJson.h"

#include <Commands/KelRmCommands.h>
#include <KelTestHarness.h>

#include <gtest/gtest.h>

#include <windows.h>

#include <algorithm>
#include <cstddef>
#include <string>
#include <vector>

namespace {

// The tool writes to the standard output handle it finds at its first write;
// here that is a temporary file for the whole process, read back after each
// run.
class CapturedOutput
{
public:
    // Opens the temporary file twice. Each handle has its own position, so Take reads on from
    // where it last stopped while the tool writes through the other handle.
    CapturedOutput()
    {
        wchar_t folder[MAX_PATH] = {};
        wchar_t path[MAX_PATH] = {};
        GetTempPathW(MAX_PATH, folder);
        GetTempFileNameW(folder, L"kel", 0, path);
        // The write handle asks for deletion on close, so a second open succeeds only if it shares
        // deletion too; both handles use the same sharing for that reason.
        const DWORD share = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;
        m_write = CreateFileW(path, GENERIC_WRITE, share, nullptr, CREATE_ALWAYS, FILE_FLAG_DELETE_ON_CLOSE, nullptr);
        // Must follow the line above: CREATE_ALWAYS empties the file that GetTempFileNameW has
        // made, and this handle opens the existing one.
        m_read = CreateFileW(path, GENERIC_READ, share, nullptr, OPEN_EXISTING, 0, nullptr);
        // Error output goes to NUL, so it cannot mix into the text that the tests compare.
        m_error = CreateFileW(L"NUL", GENERIC_WRITE, FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0, nullptr);
        SetStdHandle(STD_OUTPUT_HANDLE, m_write);
        SetStdHandle(STD_ERROR_HANDLE, m_error);
    }

    // What was written since the last call, decoded from UTF-8.
    std::wstring Take()
    {
        std::string bytes;
        char buffer[4096];
        DWORD got = 0;
        // Reads until the end of the file as it stands now. The position of m_read stays there,
        // which is what limits the next call to newer output.
        while (ReadFile(m_read, buffer, sizeof buffer, &got, nullptr) && got > 0)
            bytes.append(buffer, got);
        // UTF-8 needs at least one byte for each UTF-16 unit, so the byte count is room enough;
        // the text is then cut to the units written. With no output the conversion gives 0 and the
        // result is empty.
        std::wstring text(bytes.size(), L'\0');
        const int n = MultiByteToWideChar(CP_UTF8, 0, bytes.data(), static_cast<int>(bytes.size()), &text[0],
                                          static_cast<int>(text.size()));
        text.resize(n > 0 ? static_cast<size_t>(n) : 0);
        return text;
    }

private:
    HANDLE m_write = INVALID_HANDLE_VALUE;
    HANDLE m_read = INVALID_HANDLE_VALUE;
    HANDLE m_error = INVALID_HANDLE_VALUE;
};

struct ResolveRun
{
    int exitCode;
    std::wstring out;
};

// Runs the tool's entry point in this process and returns its exit code with the output of this
// run. The arguments are taken by value because "kelrm" and "resolve" go in front of them and the
// tool gets pointers to writable characters.
ResolveRun Resolve(std::vector<std::wstring> args)
{
    // Static, because the tool keeps the handle it finds at its first write: a fresh capture for
    // each run would stay empty from the second run on. It must exist before KelRmMain is called.
    static CapturedOutput s_output;
    args.insert(args.begin(), {L"kelrm", L"resolve"});
    std::vector<wchar_t*> argv;
    // The pointers are taken after the insertion, which moves the strings; args must not change
    // again until KelRmMain returns.
    for (std::wstring& arg : args)
        argv.push_back(&arg[0]);
    const int exitCode = KelRmMain(static_cast<int>(argv.size()), argv.data());
    return ResolveRun{exitCode, s_output.Take()};
}

// A module folder with ToolDemoRes.dll in the given culture folders.
class Layout
{
public:
    // Copies the same DLL into each named folder, so the folder name alone decides what the search
    // finds. An empty list leaves a module folder with no resource DLL. A failed copy is recorded
    // with EXPECT, since ASSERT returns from the function and cannot stand in a constructor.
    explicit Layout(std::initializer_list<const wchar_t*> cultures)
    {
        for (const wchar_t* culture : cultures) {
            EXPECT_FALSE(
                m_folder.CopyFixture(L"kelrm-fixtures\\complete\\de-DE\\ToolDemoRes.dll", culture, L"ToolDemoRes.dll")
                    .empty())
                << KelNarrow(culture);
        }
    }
    const std::wstring& Path() const { return m_folder.Path(); }
    // Only joins the path; the file need not exist, so tests also use it for cultures that should
    // be missing.
    std::wstring File(const std::wstring& culture) const { return Path() + L"\\" + culture + L"\\ToolDemoRes.dll"; }

private:
    KelTempModuleFolder m_folder;
};

// One candidate from the JSON output. The culture is empty where the document has null, as for the
// plain and trimmed names.
struct Step
{
    std::wstring rule;
    std::wstring culture;
    std::wstring path;
    bool found;
};

std::vector<Step> Steps(const KelRmJson& doc)
{
    std::vector<Step> steps;
    for (const KelRmJson& c : doc[L"candidates"].items)
        steps.push_back(Step{c[L"step"].text, c[L"culture"].type == KelRmJson::Type::Null ? L"" : c[L"culture"].text,
                             c[L"path"].text, c[L"found"].boolean});
    return steps;
}

// Where the manager in this process looks for the plain and trimmed names.
std::wstring ApplicationFolder()
{
    // A null module means the running program, so this is the folder of the test executable. The
    // string is built once both arguments are evaluated, so it reads the filled buffer.
    wchar_t path[MAX_PATH] = {};
    const std::wstring file(path, GetModuleFileNameW(nullptr, path, MAX_PATH));
    return file.substr(0, file.rfind(L'\\'));
}

std::wstring SystemFolder()
{
    wchar_t path[MAX_PATH] = {};
    return std::wstring(path, GetSystemDirectoryW(path, MAX_PATH));
}

// Joins the steps into one line, with rule, culture and result parted by colons: "ui:it-IT:missing
// parent:it:missing". A step without a culture shows two colons in a row, "plain::missing". Paths
// are left out, as the temporary folder differs from run to run.
std::wstring StepsText(const std::vector<Step>& steps)
{
    std::wstring text;
    for (const Step& s : steps)
        text += (text.empty() ? L"" : L" ") + s.rule + L":" + s.culture + L":" + (s.found ? L"found" : L"missing");
    return text;
}

TEST(KelRmResolve, UiListGivesTheUiCultureAndThePreferredLanguagesWithTheirParents)
{
    Layout layout({L"de-DE", L"fr", L"en-US"});
    KelLoaderRecorder loads;
    // The comparison with the recorded loads below means nothing unless the recorder is in place
    // before the run.
    ASSERT_TRUE(loads.Installed());
    // de-CH and its parent de have no folder, so de-DE, the default for de, is the first hit. The
    // list goes on after it: fr and en-US are shown as found too, yet "loaded" names de-DE.
    ResolveRun run = Resolve({L"--folder", layout.Path(), L"--base", L"ToolDemo", L"--ui", L"de-CH,fr-FR"});
    EXPECT_EQ(0, run.exitCode) << KelNarrow(run.out);

    const std::wstring f = layout.Path();
    const std::wstring expected = L"step       culture   result   file\n"
                                  L"ui         de-CH     missing  " +
                                  f +
                                  L"\\de-CH\\ToolDemoRes.dll\n"
                                  L"parent     de        missing  " +
                                  f +
                                  L"\\de\\ToolDemoRes.dll\n"
                                  L"default    de-DE     found    " +
                                  f +
                                  L"\\de-DE\\ToolDemoRes.dll\n"
                                  L"preferred  fr-FR     missing  " +
                                  f +
                                  L"\\fr-FR\\ToolDemoRes.dll\n"
                                  L"parent     fr        found    " +
                                  f +
                                  L"\\fr\\ToolDemoRes.dll\n"
                                  L"fallback   en-US     found    " +
                                  f +
                                  L"\\en-US\\ToolDemoRes.dll\n"
                                  L"parent     en        missing  " +
                                  f +
                                  L"\\en\\ToolDemoRes.dll\n"
                                  L"plain      -         missing  " +
                                  ApplicationFolder() +
                                  L"\\ToolDemoRes.dll\n"
                                  L"plain      -         missing  " +
                                  SystemFolder() +
                                  L"\\ToolDemoRes.dll\n"
                                  L"trimmed    -         missing  " +
                                  ApplicationFolder() +
                                  L"\\ToolDemo\n"
                                  L"trimmed    -         missing  " +
                                  SystemFolder() +
                                  L"\\ToolDemo\n"
                                  L"\n"
                                  L"loaded: " +
                                  f + L"\\de-DE\\ToolDemoRes.dll\n";
    EXPECT_NE(std::wstring::npos, run.out.find(expected)) << KelNarrow(run.out);

    // The library tried exactly the steps up to the one that loaded.
    std::vector<std::wstring> client;
    // The recorder can also hold loads from other folders; those under the module folder are the
    // ones to compare. Three remain, de-CH, de and de-DE, although eleven steps are listed.
    for (const std::wstring& path : loads.Paths()) {
        if (path.compare(0, f.size(), f) == 0)
            client.push_back(path);
    }
    EXPECT_EQ((std::vector<std::wstring>{layout.File(L"de-CH"), layout.File(L"de"), layout.File(L"de-DE")}), client);
    // The settings do not outlive the command.
    EXPECT_EQ(nullptr, KelGetUiCultureOverride());
}

TEST(KelRmResolve, ListedStepsAreTheLoadsTheLibraryMakes)
{
    struct Case
    {
        std::initializer_list<const wchar_t*> folders;
        std::vector<std::wstring> options;
        const wchar_t* steps;
    };
    // A culture already listed is not listed again: with de-CH requested and de-AT as the UI
    // culture, de and de-DE come from the first chain and de-AT adds only itself. In the first row
    // en-US stands as a preferred language, so no fallback step follows.
    const Case cases[] = {
        {{L"de"},
         {L"--ui", L"it-IT,de-AT,en-US"},
         L"ui:it-IT:missing parent:it:missing preferred:de-AT:missing parent:de:found default:de-DE:missing "
         L"preferred:en-US:missing parent:en:missing plain::missing plain::missing trimmed::missing trimmed::missing"},
        {{L"zh-Hant"},
         {L"--ui", L"zh-Hant-TW", L"--fallback", L"ja-JP"},
         L"ui:zh-Hant-TW:missing default:zh-TW:missing parent:zh-Hant:found default:zh-HK:missing parent:zh:missing "
         L"fallback:ja-JP:missing parent:ja:missing plain::missing plain::missing trimmed::missing trimmed::missing"},
        // The requested culture's chain meets the UI culture's.
        {{L"en-US"},
         {L"--culture", L"de-CH", L"--ui", L"de-AT"},
         L"requested:de-CH:missing parent:de:missing default:de-DE:missing ui:de-AT:missing "
         L"fallback:en-US:found parent:en:missing plain::missing plain::missing trimmed::missing trimmed::missing"},
        // Nothing anywhere: every step, then the one box.
        {{},
         {L"--culture", L"pt-PT", L"--ui", L"fr-CA", L"--fallback", L"de-DE"},
         L"requested:pt-PT:missing parent:pt:missing default:pt-BR:missing ui:fr-CA:missing parent:fr:missing "
         L"default:fr-FR:missing fallback:de-DE:missing parent:de:missing plain::missing plain::missing "
         L"trimmed::missing trimmed::missing"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(KelNarrow(c.steps));
        Layout layout(c.folders);
        KelLoaderRecorder loads;
        std::vector<std::wstring> args = {L"--folder", layout.Path(), L"--base", L"ToolDemo", L"--json"};
        args.insert(args.end(), c.options.begin(), c.options.end());
        ResolveRun run = Resolve(args);
        const KelRmJson doc = KelRmJson::Parse(run.out);
        const std::vector<Step> steps = Steps(doc);
        EXPECT_EQ(c.steps, StepsText(steps));

        // What the library tried is the listed paths up to the first found
        // one, and that one is what it loaded; with nothing found, all of
        // them, the plain and trimmed names included.
        std::vector<std::wstring> listed;
        std::wstring firstFound;
        for (const Step& s : steps) {
            listed.push_back(s.path);
            if (s.found) {
                firstFound = s.path;
                break;
            }
        }
        std::vector<std::wstring> tried = loads.Paths();
        // Loads made before the search come first, so only the last listed.size() paths are kept:
        // of 7 recorded and 4 listed, the first 3 go. The minimum keeps the iterator inside the
        // vector when fewer loads were recorded than listed.
        tried.erase(tried.begin(), tried.end() - static_cast<std::ptrdiff_t>(std::min(tried.size(), listed.size())));
        EXPECT_EQ(listed, tried);
        // Exit code 0 means a DLL was loaded, 1 that no step found one.
        EXPECT_EQ(firstFound.empty() ? 1 : 0, run.exitCode);
        if (firstFound.empty()) {
            EXPECT_EQ(KelRmJson::Type::Null, doc[L"loaded"].type);
            ASSERT_EQ(1u, doc[L"messages"].items.size());
            EXPECT_EQ(L"ToolDemoRes.dll not found.", doc[L"messages"].items[0].text);
        } else {
            EXPECT_EQ(firstFound, doc[L"loaded"].text);
        }
    }
}

TEST(KelRmResolve, FolderTooLongForThePathBuffersIsListedAtFullLengthAndEndsWithoutThePlainNames)
{
    KelTempModuleFolder root;
    // Two parts of 120 characters each stay within the length limit of one folder name, while
    // together they make 241 characters, so the full path of a file passes MAX_PATH.
    const std::wstring sub = std::wstring(120, L'a') + L"\\" + std::wstring(120, L'b');
    // The DLL goes into "other", which is no searched culture: the long folder exists, yet each
    // step misses.
    ASSERT_FALSE(
        root.CopyFixture(L"kelrm-fixtures\\complete\\de-DE\\ToolDemoRes.dll", sub + L"\\other", L"ToolDemoRes.dll")
            .empty());
    const std::wstring folder = root.Path() + L"\\" + sub;
    ASSERT_GT(folder.size() + 20, static_cast<size_t>(MAX_PATH));
    KelLoaderRecorder loads;
    ResolveRun run =
        Resolve({L"--folder", folder, L"--base", L"ToolDemo", L"--ui", L"fr-FR", L"--fallback", L"de-DE", L"--json"});
    EXPECT_EQ(1, run.exitCode) << KelNarrow(run.out);
    const KelRmJson doc = KelRmJson::Parse(run.out);
    const std::vector<Step> steps = Steps(doc);

    // Each culture as the long path the library joins, then its extended
    // form (a missing file has no short form), exactly the loads it makes.
    std::vector<std::wstring> listed;
    for (const Step& s : steps)
        listed.push_back(s.path);
    const std::wstring file = L"\\ToolDemoRes.dll";
    // Four cultures in two forms each make eight paths. No plain or trimmed name follows, because
    // the search stops here with the reason checked below.
    EXPECT_EQ((std::vector<std::wstring>{folder + L"\\fr-FR" + file, L"\\\\?\\" + folder + L"\\fr-FR" + file,
                                         folder + L"\\fr" + file, L"\\\\?\\" + folder + L"\\fr" + file,
                                         folder + L"\\de-DE" + file, L"\\\\?\\" + folder + L"\\de-DE" + file,
                                         folder + L"\\de" + file, L"\\\\?\\" + folder + L"\\de" + file}),
              listed);
    // (The library's own resource DLL may be loaded first.)
    std::vector<std::wstring> tried = loads.Paths();
    tried.erase(tried.begin(), tried.end() - static_cast<std::ptrdiff_t>(std::min(tried.size(), listed.size())));
    EXPECT_EQ(listed, tried);
    EXPECT_EQ(L"Module folder does not fit the path buffers.", doc[L"stop"].text);
    EXPECT_EQ(KelRmJson::Type::Null, doc[L"loaded"].type);
    bool reported = false;
    for (const KelRmJson& check : doc[L"checks"].items)
        reported = reported || check[L"text"].text == L"!\"Module folder does not fit the path buffers.\"";
    EXPECT_TRUE(reported) << KelNarrow(run.out);
    ASSERT_EQ(1u, doc[L"messages"].items.size());
    EXPECT_EQ(L"ToolDemoRes.dll not found.", doc[L"messages"].items[0].text);

    // The same search without --json: the stop row comes directly after the last culture's row,
    // and "loaded: nothing" closes the list.
    run = Resolve({L"--folder", folder, L"--base", L"ToolDemo", L"--ui", L"fr-FR", L"--fallback", L"de-DE"});
    EXPECT_NE(std::wstring::npos, run.out.find(L"\\de\\ToolDemoRes.dll\n"
                                               L"stop       -         -        "
                                               L"Module folder does not fit the path buffers.\n\nloaded: nothing\n"))
        << KelNarrow(run.out);
}

TEST(KelRmResolve, UiListWithAnEmptyOrBadEntryIsAUsageError)
{
    Layout layout({L"en-US"});
    // An empty entry at the end, at the start and in the middle, a name with path characters, and
    // a list with nothing in it: each gives exit code 2.
    for (const wchar_t* list : {L"de-CH,", L",de-CH", L"de-CH,,fr-FR", L"de-CH,..\\x", L""}) {
        SCOPED_TRACE(KelNarrow(list));
        EXPECT_EQ(2, Resolve({L"--folder", layout.Path(), L"--base", L"ToolDemo", L"--ui", list}).exitCode);
        // A refused list must leave no UI culture override behind, as it would reach the following
        // runs in this process.
        EXPECT_EQ(nullptr, KelGetUiCultureOverride());
    }
}

}  // namespace

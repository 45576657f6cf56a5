// The stale-text policy on the manager's hot path: a by-key load of a string
// already checked under KelSetStaleTextPolicy(KEL_STALE_FALLBACK) against the
// same load under KEL_STALE_SERVE (aim: at most 1.1x), for a string that is
// not stale and for one the policy serves from the next culture.
//
// The module: en-US the next version of kelrm's Dialogs fixture, de-DE a
// translation kelrm import made from the version before (string 1 reworded
// since: stale; string 2 not).
#include "BenchTiming.h"

#include <Commands/KelRmCommands.h>
#include <KelResMgr.h>

#include <windows.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {

constexpr int kRounds = 21;
constexpr int kLoads = 20000;

bool WriteText(const std::wstring& path, const char* text)
{
    HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return false;
    DWORD written = 0;
    const BOOL ok = WriteFile(file, text, static_cast<DWORD>(strlen(text)), &written, nullptr);
    CloseHandle(file);
    return ok != FALSE;
}

}  // namespace

int main()
{
    const std::wstring bin = KelBench::ExeFolder();
    const std::wstring fixtures = bin + L"\\kelrm-fixtures";
    const std::wstring folder = bin + L"\\stale-bench";
    CreateDirectoryW(folder.c_str(), nullptr);
    CreateDirectoryW((folder + L"\\en-US").c_str(), nullptr);
    CreateDirectoryW((folder + L"\\de-DE").c_str(), nullptr);
    if (!CopyFileW((fixtures + L"\\Dialogs.v2.dll").c_str(), (folder + L"\\en-US\\XRes.dll").c_str(), FALSE)) {
        std::printf("no %ls (the tests' fixtures are built with the tests)\n", (fixtures + L"\\Dialogs.v2.dll").c_str());
        return 1;
    }
    const std::wstring po = folder + L"\\de-DE.po";
    WriteText(po, "msgid \"\"\nmsgstr \"\"\n\"Content-Type: text/plain; charset=UTF-8\\n\"\n\"Language: de_DE\\n\"\n\n"
                  "msgctxt \"1\"\nmsgid \"Ready\"\nmsgstr \"Bereit\"\n\n"
                  "msgctxt \"2\"\nmsgid \"%1!d! files\"\nmsgstr \"%1!d! Dateien\"\n");
    std::vector<std::wstring> args = {L"kelrm", L"import", po, L"--template", fixtures + L"\\Dialogs.dll", L"--out",
                                      folder + L"\\de-DE\\XRes.dll", L"--quiet"};
    std::vector<wchar_t*> argv;
    for (std::wstring& arg : args)
        argv.push_back(&arg[0]);
    if (KelRmMain(static_cast<int>(argv.size()), argv.data()) != 0) {
        std::printf("kelrm import failed\n");
        return 1;
    }

    KelSetUiCulture(L"de-DE");
    const CString key(L"StaleBench");
    KelRmRegisterResourceDll(key, CString(L"X"), CString(folder.c_str()));
    KelRmCString text;
    // Checked once under each policy before timing: the record read, the block kept.
    for (int policy : {KEL_STALE_SERVE, KEL_STALE_FALLBACK}) {
        KelSetStaleTextPolicy(policy);
        text.LoadStringW(key, 1);
        text.LoadStringW(key, 2);
    }
    KelSetStaleTextPolicy(KEL_STALE_FALLBACK);
    text.LoadStringW(key, 1);
    const bool fallbackServed = text == L"Ready to connect";

    size_t nSink = 0;
    KelBench::Rounds rounds;
    auto loads = [&](int policy, UINT nID) {
        return [&, policy, nID] {
            KelSetStaleTextPolicy(policy);
            KelRmCString s;
            for (int i = 0; i < kLoads; ++i)
                nSink += static_cast<size_t>(s.LoadStringW(key, nID));
        };
    };
    const size_t iServeFresh = rounds.Add(loads(KEL_STALE_SERVE, 2));
    const size_t iFallbackFresh = rounds.Add(loads(KEL_STALE_FALLBACK, 2));
    const size_t iServeStale = rounds.Add(loads(KEL_STALE_SERVE, 1));
    const size_t iFallbackStale = rounds.Add(loads(KEL_STALE_FALLBACK, 1));
    rounds.Run(kRounds);
    KelSetStaleTextPolicy(KEL_STALE_SERVE);
    KelRmUnregisterResourceDll(key);

    std::printf("LoadStringW(key, id) of a DLL with a record, serve policy: %8.3f us/call\n",
                1e6 * rounds.Time(iServeFresh) / kLoads);
    std::printf("stale string 1 served from en-US under the fallback policy: %s\n", fallbackServed ? "yes" : "NO");
    KelBench::PrintAim("  fallback policy, a string not stale, against serve", rounds.Ratio(iFallbackFresh, iServeFresh),
                       1.1);
    KelBench::PrintAim("  fallback policy, the stale string (from en-US), against serve",
                       rounds.Ratio(iFallbackStale, iServeStale), 1.1);
    std::printf("(%zu)\n", nSink % 2);
    return fallbackServed ? 0 : 1;
}

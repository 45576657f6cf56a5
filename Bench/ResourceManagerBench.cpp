// The resource manager at the size of a large application: 500 registered
// modules.
//
// Printed, each the best of several runs:
//  - loading a string by module key (the key of the last module registered)
//    against the framework's CString::LoadStringW on the same DLL handle
//    (aim: at most 1.5x), and against the system's LoadStringW into a stack
//    buffer; also by key with the key changing on every call, so that no
//    remembered hit helps;
//  - registering 500 modules against 500 bare LoadLibraryExW calls (as image
//    resource) on the same files (aim: at most 2x).
// Every module's resource DLL is the library's own en-US message DLL, which
// the build puts beside the exe.
#include <KelResMgr.h>
#include <KelSystemToolsExtras.h>

#include "BenchTiming.h"

#include <cstdio>
#include <string>
#include <vector>

namespace {

constexpr int kModules = 500;
constexpr int kRuns = 7;
constexpr int kLoads = 20000;
constexpr UINT kStringId = 25152;

std::wstring ExeFolder()
{
    wchar_t buffer[MAX_PATH] = {};
    GetModuleFileNameW(nullptr, buffer, MAX_PATH);
    std::wstring path(buffer);
    return path.substr(0, path.find_last_of(L'\\'));
}

std::vector<CString> ModuleKeys()
{
    std::vector<CString> keys;
    for (int i = 0; i < kModules; ++i) {
        keys.push_back(CString((L"Module" + std::to_wstring(i)).c_str()));
    }
    return keys;
}

// A check reported during the benchmark means it measured a failure path.
BOOL CountCheck(void* pContext, const wchar_t*, int, const wchar_t*, int)
{
    ++*static_cast<int*>(pContext);
    return FALSE;
}

}  // namespace

int main()
{
    int nChecks = 0;
    KelInstallCheckHandler(&CountCheck, &nChecks);
    KelSetUiCulture(L"en-US");
    const std::wstring folder = ExeFolder();
    const std::wstring dllPath = folder + L"\\en-US\\KelResMgrRes.dll";
    const CString folderText(folder.c_str());
    const CString baseName(L"KelResMgr");
    const std::vector<CString> keys = ModuleKeys();

    // --- Registration ------------------------------------------------------
    const double tLoadLibrary = KelBench::BestOf(kRuns, [&] {
        std::vector<HMODULE> modules;
        for (int i = 0; i < kModules; ++i) {
            modules.push_back(
                LoadLibraryExW(dllPath.c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE));
        }
        for (HMODULE h : modules)
            FreeLibrary(h);
    });
    // Timed: the registrations (each also finds the own object) and the
    // unregistrations that free the same DLLs again.
    const double tRegister = KelBench::BestOf(kRuns, [&] {
        for (const CString& key : keys)
            KelRmRegisterResourceDll(key, baseName, folderText);
        for (const CString& key : keys)
            KelRmUnregisterResourceDll(key);
    });

    // --- Strings by key ----------------------------------------------------
    for (const CString& key : keys)
        KelRmRegisterResourceDll(key, baseName, folderText);
    KelRmResourceManager* pManager = KelRmResourceManager::GetInstance();
    const CString& lastKey = keys.back();
    const HINSTANCE hInst = pManager->GetInstanceHandle(lastKey, false);
    if (hInst == nullptr) {
        std::printf("no resource DLL at %ls\n", dllPath.c_str());
        return 1;
    }

    size_t nSink = 0;
    const double tSystem = KelBench::BestOf(kRuns, [&] {
        wchar_t buffer[512];
        for (int i = 0; i < kLoads; ++i)
            nSink += static_cast<size_t>(::LoadStringW(hInst, kStringId, buffer, 512));
    });
    const double tFramework = KelBench::BestOf(kRuns, [&] {
        CString text;
        for (int i = 0; i < kLoads; ++i)
            nSink += static_cast<size_t>(text.LoadStringW(hInst, kStringId));
    });
    const double tByKey = KelBench::BestOf(kRuns, [&] {
        KelRmCString text;
        for (int i = 0; i < kLoads; ++i)
            nSink += static_cast<size_t>(text.LoadStringW(lastKey, kStringId));
    });
    const double tByKeyChanging = KelBench::BestOf(kRuns, [&] {
        KelRmCString text;
        for (int i = 0; i < kLoads; ++i)
            nSink += static_cast<size_t>(text.LoadStringW(keys[static_cast<size_t>(i * 7919) % kModules], kStringId));
    });
    for (const CString& key : keys)
        KelRmUnregisterResourceDll(key);

    std::printf("%d modules registered\n", kModules);
    std::printf("LoadStringW(key, id), last key registered: %8.3f us/call  %.2fx framework LoadStringW(hInst, id) (aim "
                "<= 1.5x)  %.2fx system LoadStringW\n",
                1e6 * tByKey / kLoads, tByKey / tFramework, tByKey / tSystem);
    std::printf("LoadStringW(key, id), key changing:        %8.3f us/call  %.2fx framework LoadStringW(hInst, id)\n",
                1e6 * tByKeyChanging / kLoads, tByKeyChanging / tFramework);
    std::printf("framework LoadStringW(hInst, id):          %8.3f us/call  %.2fx system LoadStringW\n",
                1e6 * tFramework / kLoads, tFramework / tSystem);
    std::printf(
        "register + unregister %d modules:        %8.3f ms  %.2fx %d LoadLibraryExW + FreeLibrary (aim <= 2x)\n",
        kModules, 1e3 * tRegister, tRegister / tLoadLibrary, kModules);
    if (nChecks != 0 || nSink == 0) {
        std::printf("warning: %d checks reported during the run\n", nChecks);
    }
    KelRemoveCheckHandler(&CountCheck, &nChecks);
    return 0;
}

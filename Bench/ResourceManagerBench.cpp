// The resource manager at the size of a large application: 500 registered
// modules.
//
// Every ratio is the median of interleaved rounds (a figure and its baseline
// measured in turn in every round), so that one busy moment of a shared
// machine does not decide a figure. Printed:
//  - loading a string by module key (the key of the last module registered)
//    against the system's LoadStringW(h, id, buffer, n) on the same DLL
//    handle (aim: at most 0.5x) and against the framework's
//    CString::LoadStringW on that handle (aim: at most 1.5x); also by key
//    with the key changing on every call, against the framework on one
//    handle;
//  - by key with the key changing over all 500 modules against the system's
//    loader on the same changing sequence of handles (aim: at most 0.5x), and
//    against the framework on that sequence (aim: at most 1.4x): with the key
//    strings kept, with a new key string made for every call (as the loading
//    constructor does), and with the keys kept under a German C runtime
//    locale;
//  - the same loads on 1 and on 8 threads, each thread on modules of its
//    own: the throughput gained by key, and by the framework's loader,
//    against the gain of the system's loader on the same handles (shown, no
//    aim: the time per load at 8 threads is ResourceManagerKeysBench's);
//  - registering 500 modules against 500 bare LoadLibraryExW calls (as image
//    resource) on the same files (aim: at most 2x).
// Every module's resource DLL is the library's own en-US message DLL, which
// the build puts beside the exe.
#include <KelResMgr.h>
#include <KelSystemToolsExtras.h>

#include "BenchTiming.h"

#include <algorithm>
#include <atomic>
#include <clocale>
#include <cstdio>
#include <cstring>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace {

constexpr int kModules = 500;
constexpr int kRegisterRounds = 7;
constexpr int kRounds = 21;
constexpr int kThreadRounds = 21;
constexpr int kLoads = 20000;
constexpr UINT kStringId = 25152;

std::vector<CString> ModuleKeys()
{
    std::vector<CString> keys;
    for (int i = 0; i < kModules; ++i) {
        keys.push_back(CString((L"Module" + std::to_wstring(i)).c_str()));
    }
    return keys;
}

// The module of call i in the changing sequence: every module in turn, in an
// order no cache predicts.
size_t ChangingIndex(int i, size_t nModules)
{
    return static_cast<size_t>(i) * 7919 % nModules;
}

// Thread t's n loads from its own share of the modules (keys or handles), in
// the changing order; the loads that found the string.
// text is the thread's own, kept for all its chunks as a loop of loads keeps
// one: the figure is the loads', not the heap's.
template <typename Text, typename Source>
size_t LoadShare(Text& text, const std::vector<Source>& sources, size_t nShare, int t, int n)
{
    size_t nFound = 0;
    for (int i = 0; i < n; ++i)
        nFound += text.LoadStringW(sources[static_cast<size_t>(t) * nShare + ChangingIndex(i, nShare)], kStringId) != 0;
    return nFound;
}

// The same through the system's loader into a buffer on the stack.
size_t LoadShareSystem(const std::vector<HINSTANCE>& handles, size_t nShare, int t, int n)
{
    wchar_t buffer[512];
    size_t nFound = 0;
    for (int i = 0; i < n; ++i)
        nFound += ::LoadStringW(handles[static_cast<size_t>(t) * nShare + ChangingIndex(i, nShare)], kStringId, buffer,
                                512) != 0;
    return nFound;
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
    const std::wstring folder = KelBench::ExeFolder();
    const std::wstring dllPath = folder + L"\\en-US\\KelResMgrRes.dll";
    const CString folderText(folder.c_str());
    const CString baseName(L"KelResMgr");
    const std::vector<CString> keys = ModuleKeys();

    // --- Registration ------------------------------------------------------
    // Timed: the registrations (each also finds the own object) and the
    // unregistrations that free the same DLLs again, against the bare loads
    // and frees of the same files.
    KelBench::Rounds registration;
    const size_t iRegister = registration.Add([&] {
        for (const CString& key : keys)
            KelRmRegisterResourceDll(key, baseName, folderText);
        for (const CString& key : keys)
            KelRmUnregisterResourceDll(key);
    });
    const size_t iLoadLibrary = registration.Add([&] {
        std::vector<HMODULE> modules;
        for (int i = 0; i < kModules; ++i) {
            modules.push_back(
                LoadLibraryExW(dllPath.c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE));
        }
        for (HMODULE h : modules)
            FreeLibrary(h);
    });
    registration.Run(kRegisterRounds);
    const double rRegister = registration.Ratio(iRegister, iLoadLibrary);
    const double tRegister = registration.Time(iRegister);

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
    std::vector<HINSTANCE> handles;
    std::vector<std::wstring> keyTexts;
    for (const CString& key : keys) {
        handles.push_back(pManager->GetInstanceHandle(key, false));
        keyTexts.emplace_back(key.GetString());
    }
    const size_t nModules = keys.size();

    size_t nSink = 0;
    KelBench::Rounds one;
    const size_t iSystem = one.Add([&] {
        wchar_t buffer[512];
        for (int i = 0; i < kLoads; ++i)
            nSink += static_cast<size_t>(::LoadStringW(hInst, kStringId, buffer, 512));
    });
    const size_t iFramework = one.Add([&] {
        CString text;
        for (int i = 0; i < kLoads; ++i)
            nSink += static_cast<size_t>(text.LoadStringW(hInst, kStringId));
    });
    const size_t iByKey = one.Add([&] {
        KelRmCString text;
        for (int i = 0; i < kLoads; ++i)
            nSink += static_cast<size_t>(text.LoadStringW(lastKey, kStringId));
    });
    const size_t iByKeyEveryModule = one.Add([&] {
        KelRmCString text;
        for (int i = 0; i < kLoads; ++i)
            nSink += static_cast<size_t>(text.LoadStringW(keys[static_cast<size_t>(i * 7919) % kModules], kStringId));
    });
    // --- The key changing over every module, against the same handles -------
    const size_t iSystemChanging = one.Add([&] {
        wchar_t buffer[512];
        for (int i = 0; i < kLoads; ++i)
            nSink += static_cast<size_t>(::LoadStringW(handles[ChangingIndex(i, nModules)], kStringId, buffer, 512));
    });
    const size_t iFrameworkChanging = one.Add([&] {
        CString text;
        for (int i = 0; i < kLoads; ++i)
            nSink += static_cast<size_t>(text.LoadStringW(handles[ChangingIndex(i, nModules)], kStringId));
    });
    auto byKeyChanging = [&] {
        KelRmCString text;
        for (int i = 0; i < kLoads; ++i)
            nSink += static_cast<size_t>(text.LoadStringW(keys[ChangingIndex(i, nModules)], kStringId));
    };
    const size_t iByKeyChanging = one.Add(byKeyChanging);
    const size_t iNewKey = one.Add([&] {
        for (int i = 0; i < kLoads; ++i) {
            // The loading constructor: a new key string made for every call.
            KelRmCString text(keyTexts[ChangingIndex(i, nModules)].c_str(), kStringId, TRUE);
            nSink += static_cast<size_t>(text.GetLength());
        }
    });
    const size_t iFrameworkNewString = one.Add([&] {
        for (int i = 0; i < kLoads; ++i) {
            CString text;
            nSink += static_cast<size_t>(text.LoadStringW(handles[ChangingIndex(i, nModules)], kStringId));
        }
    });
    one.Run(kRounds);

    const bool bGerman = std::setlocale(LC_ALL, "German_Germany.1252") != nullptr;
    KelBench::Rounds german;
    const size_t iGermanByKey = german.Add(byKeyChanging);
    const size_t iGermanFramework = german.Add([&] {
        CString text;
        for (int i = 0; i < kLoads; ++i)
            nSink += static_cast<size_t>(text.LoadStringW(handles[ChangingIndex(i, nModules)], kStringId));
    });
    german.Run(kRounds);
    std::setlocale(LC_ALL, "C");

    // --- 1 and 8 threads, each on modules of its own --------------------------
    // Each round takes all six throughputs in turn; the gains compared are
    // those of one round.
    constexpr int kThreads = 8;
    const size_t nShare = nModules / kThreads;
    std::atomic<size_t> nThreadSink{0};
    // Each thread's string with room to spare: the texts of two threads do
    // not share a cache line.
    std::vector<KelRmCString> byKeyTexts(kThreads);
    std::vector<CString> frameworkTexts(kThreads);
    for (int t = 0; t < kThreads; ++t) {
        byKeyTexts[static_cast<size_t>(t)].Preallocate(4096);
        frameworkTexts[static_cast<size_t>(t)].Preallocate(4096);
    }
    auto byKeyOn = [&](int t, int n) {
        nThreadSink += LoadShare(byKeyTexts[static_cast<size_t>(t)], keys, nShare, t, n);
    };
    auto frameworkOn = [&](int t, int n) {
        nThreadSink += LoadShare(frameworkTexts[static_cast<size_t>(t)], handles, nShare, t, n);
    };
    auto systemOn = [&](int t, int n) { nThreadSink += LoadShareSystem(handles, nShare, t, n); };
    // What a thread of this machine gains with no code shared at all: a copy
    // of the text into a buffer of its own.
    const std::wstring copied(handles.empty() ? L""
                                              : L"Cannot find the resource string number of the module, 62 chars");
    auto copyOn = [&](int, int n) {
        wchar_t buffer[128];
        size_t nCopied = 0;
        for (int i = 0; i < n; ++i) {
            memcpy(buffer, copied.c_str(), copied.size() * sizeof(wchar_t));
            nCopied += buffer[i & 31];
        }
        nThreadSink += nCopied;
    };
    std::vector<double> gainCopy, gainByKey, gainFramework, gainSystem;
    // Each gain from a 1-thread and an 8-thread run right after each other,
    // so that both see the same state of the machine; the gains compared are
    // each loader's median over the rounds (the ratio of two gains of one
    // round would add up the noise of both).
    auto gain = [&](auto load) {
        const double r1 = KelBench::Throughput(1, load, 1000);
        return KelBench::Throughput(kThreads, load, 1000) / r1;
    };
    for (int round = 0; round < kThreadRounds; ++round) {
        gainByKey.push_back(gain(byKeyOn));
        gainFramework.push_back(gain(frameworkOn));
        gainSystem.push_back(gain(systemOn));
        gainCopy.push_back(gain(copyOn));
    }

    nSink += nThreadSink;
    for (const CString& key : keys)
        KelRmUnregisterResourceDll(key);

    const double tByKey = one.Time(iByKey);
    const double tFramework = one.Time(iFramework);
    std::printf("%d modules registered; each ratio the median of %d interleaved rounds\n", kModules, kRounds);
    std::printf("LoadStringW(key, id), last key registered: %8.3f us/call\n", 1e6 * tByKey / kLoads);
    KelBench::PrintAim("  against system LoadStringW(hInst, id, buffer, n)", one.Ratio(iByKey, iSystem), 0.5);
    KelBench::PrintAim("  against framework LoadStringW(hInst, id)", one.Ratio(iByKey, iFramework), 1.5);
    std::printf("LoadStringW(key, id), key changing:        %8.3f us/call  %.2fx framework LoadStringW(hInst, id)\n",
                1e6 * one.Time(iByKeyEveryModule) / kLoads, one.Ratio(iByKeyEveryModule, iFramework));
    std::printf("framework LoadStringW(hInst, id):          %8.3f us/call  %.2fx system LoadStringW\n",
                1e6 * tFramework / kLoads, one.Ratio(iFramework, iSystem));
    std::printf("register + unregister %d modules:        %8.3f ms\n", kModules, 1e3 * tRegister);
    KelBench::PrintAim("  against LoadLibraryExW + FreeLibrary of the same files", rRegister, 2.0);

    std::printf("key changing over %zu modules, against the loaders on the same sequence of handles:\n", nModules);
    std::printf("  system LoadStringW(hInst, id, buffer, n): %7.3f us/call\n",
                1e6 * one.Time(iSystemChanging) / kLoads);
    std::printf("  framework LoadStringW(hInst, id):        %8.3f us/call\n",
                1e6 * one.Time(iFrameworkChanging) / kLoads);
    KelBench::PrintAim("  LoadStringW(key, id), keys kept, against the system's loader",
                       one.Ratio(iByKeyChanging, iSystemChanging), 0.5);
    KelBench::PrintAim("  LoadStringW(key, id), keys kept", one.Ratio(iByKeyChanging, iFrameworkChanging), 1.4);
    KelBench::PrintAim("  KelRmCString(key, id, TRUE), a new key string each call (CString made each call)",
                       one.Ratio(iNewKey, iFrameworkNewString), 1.4);
    if (!bGerman)
        std::printf("  warning: German_Germany.1252 is not a locale here; measured under \"C\"\n");
    KelBench::PrintAim("  LoadStringW(key, id), keys kept, German C runtime locale",
                       german.Ratio(iGermanByKey, iGermanFramework), 1.4);

    const unsigned nCores = std::thread::hardware_concurrency();
    std::printf("%d threads on %u cores%s, each on %zu modules of its own (throughput 8 threads / 1 thread, median "
                "of %d rounds):\n",
                kThreads, nCores, nCores < static_cast<unsigned>(kThreads) ? " (fewer cores than threads)" : "", nShare,
                kThreadRounds);
    std::printf("  gain of the system's LoadStringW %.2fx, by key %.2fx, of the framework %.2fx\n",
                KelBench::Median(gainSystem), KelBench::Median(gainByKey), KelBench::Median(gainFramework));
    std::printf("  (a plain copy of a 62-character text gains %.2fx here: no loop gains more)\n",
                KelBench::Median(gainCopy));
    // Shown, without an aim: a gain punishes a faster single thread. What an
    // application feels, the time per load at 8 threads against the
    // system's, is ResourceManagerKeysBench's figure.
    std::printf("  system gain over by-key gain %.2f, over framework gain %.2f; framework over by-key %.2f\n",
                KelBench::Median(gainSystem) / KelBench::Median(gainByKey),
                KelBench::Median(gainSystem) / KelBench::Median(gainFramework),
                KelBench::Median(gainFramework) / KelBench::Median(gainByKey));
    if (nChecks != 0 || nSink == 0) {
        std::printf("warning: %d checks reported during the run\n", nChecks);
    }
    KelRemoveCheckHandler(&CountCheck, &nChecks);
    return 0;
}

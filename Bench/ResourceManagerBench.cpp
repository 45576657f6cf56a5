// The resource manager at the size of a large application: 500 registered
// modules.
//
// Printed, each the best of several runs:
//  - loading a string by module key (the key of the last module registered)
//    against the framework's CString::LoadStringW on the same DLL handle
//    (aim: at most 1.5x), and against the system's LoadStringW into a stack
//    buffer; also by key with the key changing on every call, against the
//    framework on one handle;
//  - by key with the key changing over all 500 modules against the framework
//    on the same changing sequence of handles (aim: at most 1.4x): with the
//    key strings kept, with a new key string made for every call (as the
//    loading constructor does), and with the keys kept under a German C
//    runtime locale;
//  - the same by key and framework loads on 1 and on 8 threads, each thread
//    on modules of its own: the throughput gained by key against the gain of
//    the framework (aim: by key gains at least 0.8x as much);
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
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace {

constexpr int kModules = 500;
constexpr int kRuns = 7;
constexpr int kPairedRuns = 15;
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

// The module of call i in the changing sequence: every module in turn, in an
// order no cache predicts.
size_t ChangingIndex(int i, size_t nModules)
{
    return static_cast<size_t>(i) * 7919 % nModules;
}

// The least seconds of each of two runs, taken in turn: a figure and its
// baseline see the same moments of a busy machine.
template <typename A, typename B>
std::pair<double, double> BestOfPair(A&& a, B&& b)
{
    double bestA = 1e30, bestB = 1e30;
    for (int i = 0; i < kPairedRuns; ++i) {
        bestA = std::min(bestA, KelBench::Seconds(a));
        bestB = std::min(bestB, KelBench::Seconds(b));
    }
    return {bestA, bestB};
}

// Loads per second of nThreads threads each running load(thread, count) at
// once, started together.
template <typename F>
double Throughput(int nThreads, int nLoadsEach, F load)
{
    std::atomic<int> ready{0};
    std::atomic<bool> go{false};
    std::vector<std::thread> threads;
    std::vector<double> ends(static_cast<size_t>(nThreads));
    for (int t = 0; t < nThreads; ++t) {
        threads.emplace_back([&, t] {
            ++ready;
            while (!go.load()) {
            }
            load(t, nLoadsEach);
            ends[static_cast<size_t>(t)] = KelBench::Now();
        });
    }
    while (ready.load() != nThreads) {
    }
    const double tStart = KelBench::Now();
    go = true;
    for (std::thread& thread : threads)
        thread.join();
    const double tEnd = *std::max_element(ends.begin(), ends.end());
    return nThreads * static_cast<double>(nLoadsEach) / (tEnd - tStart);
}

// Thread t's n loads from its own share of the modules (keys or handles), in
// the changing order; the loads that found the string.
template <typename Text, typename Source>
size_t LoadShare(const std::vector<Source>& sources, size_t nShare, int t, int n)
{
    Text text;
    size_t nFound = 0;
    for (int i = 0; i < n; ++i)
        nFound += text.LoadStringW(sources[static_cast<size_t>(t) * nShare + ChangingIndex(i, nShare)], kStringId) != 0;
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
    auto loadSystem = [&] {
        wchar_t buffer[512];
        for (int i = 0; i < kLoads; ++i)
            nSink += static_cast<size_t>(::LoadStringW(hInst, kStringId, buffer, 512));
    };
    auto loadFramework = [&] {
        CString text;
        for (int i = 0; i < kLoads; ++i)
            nSink += static_cast<size_t>(text.LoadStringW(hInst, kStringId));
    };
    auto loadByKey = [&] {
        KelRmCString text;
        for (int i = 0; i < kLoads; ++i)
            nSink += static_cast<size_t>(text.LoadStringW(lastKey, kStringId));
    };
    auto loadByKeyEveryModule = [&] {
        KelRmCString text;
        for (int i = 0; i < kLoads; ++i)
            nSink += static_cast<size_t>(text.LoadStringW(keys[static_cast<size_t>(i * 7919) % kModules], kStringId));
    };
    // Taken in turn, as BestOfPair does: a busy moment of the machine slows
    // one round of all four, not the whole of one of them.
    double tSystem = 1e30, tFramework = 1e30, tByKey = 1e30, tByKeyChanging = 1e30;
    for (int i = 0; i < kPairedRuns; ++i) {
        tSystem = std::min(tSystem, KelBench::Seconds(loadSystem));
        tFramework = std::min(tFramework, KelBench::Seconds(loadFramework));
        tByKey = std::min(tByKey, KelBench::Seconds(loadByKey));
        tByKeyChanging = std::min(tByKeyChanging, KelBench::Seconds(loadByKeyEveryModule));
    }

    // --- The key changing over every module, against the same handles -------
    std::vector<HINSTANCE> handles;
    std::vector<std::wstring> keyTexts;
    for (const CString& key : keys) {
        handles.push_back(pManager->GetInstanceHandle(key, false));
        keyTexts.emplace_back(key.GetString());
    }
    const size_t nModules = keys.size();
    auto frameworkChanging = [&] {
        CString text;
        for (int i = 0; i < kLoads; ++i)
            nSink += static_cast<size_t>(text.LoadStringW(handles[ChangingIndex(i, nModules)], kStringId));
    };
    auto byKeyChanging = [&] {
        KelRmCString text;
        for (int i = 0; i < kLoads; ++i)
            nSink += static_cast<size_t>(text.LoadStringW(keys[ChangingIndex(i, nModules)], kStringId));
    };
    const auto kept = BestOfPair(byKeyChanging, frameworkChanging);
    const auto newKey = BestOfPair(
        [&] {
            for (int i = 0; i < kLoads; ++i) {
                // The loading constructor: a new key string made for every call.
                KelRmCString text(keyTexts[ChangingIndex(i, nModules)].c_str(), kStringId, TRUE);
                nSink += static_cast<size_t>(text.GetLength());
            }
        },
        [&] {
            for (int i = 0; i < kLoads; ++i) {
                CString text;
                nSink += static_cast<size_t>(text.LoadStringW(handles[ChangingIndex(i, nModules)], kStringId));
            }
        });
    const bool bGerman = std::setlocale(LC_ALL, "German_Germany.1252") != nullptr;
    const auto german = BestOfPair(byKeyChanging, frameworkChanging);
    std::setlocale(LC_ALL, "C");

    // --- 1 and 8 threads, each on modules of its own --------------------------
    constexpr int kThreads = 8;
    const size_t nShare = nModules / kThreads;
    std::atomic<size_t> nThreadSink{0};
    auto byKeyOn = [&](int t, int n) { nThreadSink += LoadShare<KelRmCString>(keys, nShare, t, n); };
    auto frameworkOn = [&](int t, int n) { nThreadSink += LoadShare<CString>(handles, nShare, t, n); };
    double rByKey1 = 0, rByKey8 = 0, rFramework1 = 0, rFramework8 = 0;
    for (int run = 0; run < kPairedRuns; ++run) {
        rByKey1 = std::max(rByKey1, Throughput(1, kLoads, byKeyOn));
        rFramework1 = std::max(rFramework1, Throughput(1, kLoads, frameworkOn));
        rByKey8 = std::max(rByKey8, Throughput(kThreads, kLoads, byKeyOn));
        rFramework8 = std::max(rFramework8, Throughput(kThreads, kLoads, frameworkOn));
    }

    nSink += nThreadSink;
    for (const CString& key : keys)
        KelRmUnregisterResourceDll(key);

    std::printf("%d modules registered\n", kModules);
    std::printf("LoadStringW(key, id), last key registered: %8.3f us/call  %.2fx system LoadStringW\n",
                1e6 * tByKey / kLoads, tByKey / tSystem);
    KelBench::PrintAim("  against framework LoadStringW(hInst, id)", tByKey / tFramework, 1.5);
    std::printf("LoadStringW(key, id), key changing:        %8.3f us/call  %.2fx framework LoadStringW(hInst, id)\n",
                1e6 * tByKeyChanging / kLoads, tByKeyChanging / tFramework);
    std::printf("framework LoadStringW(hInst, id):          %8.3f us/call  %.2fx system LoadStringW\n",
                1e6 * tFramework / kLoads, tFramework / tSystem);
    std::printf("register + unregister %d modules:        %8.3f ms\n", kModules, 1e3 * tRegister);
    KelBench::PrintAim("  against LoadLibraryExW + FreeLibrary of the same files", tRegister / tLoadLibrary, 2.0);

    std::printf("key changing over %zu modules, against the framework on the same sequence of handles:\n", nModules);
    std::printf("  framework LoadStringW(hInst, id):        %8.3f us/call\n", 1e6 * kept.second / kLoads);
    KelBench::PrintAim("  LoadStringW(key, id), keys kept", kept.first / kept.second, 1.4);
    KelBench::PrintAim("  KelRmCString(key, id, TRUE), a new key string each call (CString made each call)",
                       newKey.first / newKey.second, 1.4);
    if (!bGerman)
        std::printf("  warning: German_Germany.1252 is not a locale here; measured under \"C\"\n");
    KelBench::PrintAim("  LoadStringW(key, id), keys kept, German C runtime locale", german.first / german.second, 1.4);

    const unsigned nCores = std::thread::hardware_concurrency();
    const double gainByKey = rByKey8 / rByKey1;
    const double gainFramework = rFramework8 / rFramework1;
    std::printf("%d threads on %u cores%s, each on %zu modules of its own (throughput 8 threads / 1 thread):\n",
                kThreads, nCores, nCores < static_cast<unsigned>(kThreads) ? " (fewer cores than threads)" : "",
                nShare);
    std::printf("  gain by key %.2fx, gain of the framework %.2fx, by key gains %.2fx what the framework gains "
                "(aim >= 0.80)\n",
                gainByKey, gainFramework, gainByKey / gainFramework);
    KelBench::PrintAim("  framework gain over by-key gain (aim <= 1/0.80)", gainFramework / gainByKey, 1.25);
    if (nChecks != 0 || nSink == 0) {
        std::printf("warning: %d checks reported during the run\n", nChecks);
    }
    KelRemoveCheckHandler(&CountCheck, &nChecks);
    return 0;
}

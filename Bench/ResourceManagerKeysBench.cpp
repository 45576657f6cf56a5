// Loads by key as applications make them, each against the system's
// LoadStringW(h, id, buffer, n) into a buffer on the same DLL and ids:
//  - a hot id by a key text of the caller's own (an equal text, not the
//    registered string or a copy of it) (aim: at most 0.5x);
//  - random ids over 2,000 strings of 120 characters, on one thread (aim:
//    at most 0.5x);
//  - the time per load on 8 threads, each on modules of its own out of 500,
//    against the system's time per load on 8 threads (aim: at most 0.5x);
//  - a string its module's DLL lacks, served by the per-string fallback, in
//    steady state, against a string the DLL has (aim: at most 1.5x);
//  - the C interface's KelRmC_LoadString against the C++ load by an equal
//    key text, on 1 and on 8 threads (aim: at most 1.1x).
// Every ratio is the median of interleaved rounds.
#include <KelResMgr.h>
#include <KelResMgrC.h>
#include <KelSystemToolsExtras.h>

#include "BenchTiming.h"

#include <atomic>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

namespace {

constexpr int kModules = 500;
constexpr int kRounds = 21;
constexpr int kLoads = 20000;
constexpr int kThreads = 8;
constexpr UINT kOwnStringId = 25152;
constexpr UINT kManyStrings = 2000;

// Time per load of n threads, each running load(thread, count) over one
// common stretch, started together: the inverse of their throughput.
template <typename F>
double TimePerLoad(int nThreads, F load)
{
    return nThreads / KelBench::Throughput(nThreads, load, 500);
}

BOOL CountCheck(void* pContext, const wchar_t*, int, const wchar_t* pszCheck, int)
{
    // The fallback reports each (id, culture) once; that is not a failure.
    if (std::wstring(pszCheck).find(L"missing from") == std::wstring::npos)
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
    const CString ownFolder(folder.c_str());
    const CString benchFolder((folder + L"\\bench").c_str());

    std::vector<CString> keys;
    for (int i = 0; i < kModules; ++i) {
        keys.push_back(CString((L"Module" + std::to_wstring(i)).c_str()));
        KelRmRegisterResourceDll(keys.back(), CString(L"KelResMgr"), ownFolder);
    }
    // The caller's own key texts: equal, in strings of their own.
    std::vector<CString> ownKeys;
    std::vector<std::wstring> keyTexts;
    std::vector<HINSTANCE> handles;
    KelRmResourceManager* pManager = KelRmResourceManager::GetInstance();
    for (const CString& key : keys) {
        ownKeys.emplace_back(key.GetString(), key.GetLength());
        keyTexts.emplace_back(key.GetString());
        handles.push_back(pManager->GetInstanceHandle(key, false));
    }
    const HINSTANCE hLast = handles.back();
    const CString& ownLast = ownKeys.back();
    const wchar_t* const pszLast = keyTexts.back().c_str();

    const CString manyKey(L"Many");
    KelRmRegisterResourceDll(manyKey, CString(L"KelBenchMany"), benchFolder);
    const CString ownManyKey(L"Many");
    const HINSTANCE hMany = pManager->GetInstanceHandle(manyKey, false);

    KelCultureContext german = KelCreateCultureContext(L"de-DE", nullptr, L"en-US");
    KelRmRegisterCultureResourceDllW(L"Fallback", benchFolder, L"KelBenchFallback", german);
    const CString ownFallbackKey(L"Fallback");
    if (hLast == nullptr || hMany == nullptr || pManager->GetInstanceHandle(ownFallbackKey, false) == nullptr) {
        std::printf("bench DLLs not found under %ls\n", folder.c_str());
        return 1;
    }
    // Random ids, the same sequence for both sides.
    std::vector<UINT> ids(4096);
    unsigned nSeed = 12345;
    for (UINT& id : ids) {
        nSeed = nSeed * 1103515245u + 12345u;
        id = 1 + (nSeed >> 8) % kManyStrings;
    }

    size_t nSink = 0;
    KelBench::Rounds one;
    const size_t iSystemHot = one.Add([&] {
        wchar_t buffer[512];
        for (int i = 0; i < kLoads; ++i)
            nSink += static_cast<size_t>(::LoadStringW(hLast, kOwnStringId, buffer, 512));
    });
    const size_t iOwnHot = one.Add([&] {
        KelRmCString text;
        for (int i = 0; i < kLoads; ++i)
            nSink += static_cast<size_t>(text.LoadStringW(ownLast, kOwnStringId));
    });
    const size_t iCHot = one.Add([&] {
        wchar_t buffer[512];
        for (int i = 0; i < kLoads; ++i)
            nSink += static_cast<size_t>(KelRmC_LoadString(pszLast, kOwnStringId, buffer, 512));
    });
    const size_t iSystemRandom = one.Add([&] {
        wchar_t buffer[512];
        for (int i = 0; i < kLoads; ++i)
            nSink += static_cast<size_t>(::LoadStringW(hMany, ids[static_cast<size_t>(i) & 4095], buffer, 512));
    });
    const size_t iOwnRandom = one.Add([&] {
        KelRmCString text;
        for (int i = 0; i < kLoads; ++i)
            nSink += static_cast<size_t>(text.LoadStringW(ownManyKey, ids[static_cast<size_t>(i) & 4095]));
    });
    const size_t iPresent = one.Add([&] {
        KelRmCString text;
        for (int i = 0; i < kLoads; ++i)
            nSink += static_cast<size_t>(text.LoadStringW(ownFallbackKey, 5));
    });
    const size_t iFallback = one.Add([&] {
        KelRmCString text;
        for (int i = 0; i < kLoads; ++i)
            nSink += static_cast<size_t>(text.LoadStringW(ownFallbackKey, 6));
    });
    one.Run(kRounds);

    // 8 threads, each on modules of its own, the key changing on every call.
    const size_t nShare = keys.size() / kThreads;
    std::atomic<size_t> nThreadSink{0};
    auto index = [nShare](int t, int i) {
        return static_cast<size_t>(t) * nShare + static_cast<size_t>(i) * 7919 % nShare;
    };
    auto systemOn = [&](int t, int n) {
        wchar_t buffer[512];
        size_t nFound = 0;
        for (int i = 0; i < n; ++i)
            nFound += ::LoadStringW(handles[index(t, i)], kOwnStringId, buffer, 512) != 0;
        nThreadSink += nFound;
    };
    auto ownOn = [&](int t, int n) {
        KelRmCString text;
        text.Preallocate(512);
        size_t nFound = 0;
        for (int i = 0; i < n; ++i)
            nFound += text.LoadStringW(ownKeys[index(t, i)], kOwnStringId) != 0;
        nThreadSink += nFound;
    };
    auto cOn = [&](int t, int n) {
        wchar_t buffer[512];
        size_t nFound = 0;
        for (int i = 0; i < n; ++i)
            nFound += KelRmC_LoadString(keyTexts[index(t, i)].c_str(), kOwnStringId, buffer, 512) > 0;
        nThreadSink += nFound;
    };
    auto keptOn = [&](int t, int n) {
        KelRmCString text;
        text.Preallocate(512);
        size_t nFound = 0;
        for (int i = 0; i < n; ++i)
            nFound += text.LoadStringW(keys[index(t, i)], kOwnStringId) != 0;
        nThreadSink += nFound;
    };
    std::vector<double> byKeyOverSystem8, keptOverSystem8, ownOverKept1, cOverCpp8, cOverCpp1;
    for (int r = 0; r < kRounds; ++r) {
        const double tSystem8 = TimePerLoad(kThreads, systemOn);
        const double tOwn8 = TimePerLoad(kThreads, ownOn);
        const double tC8 = TimePerLoad(kThreads, cOn);
        byKeyOverSystem8.push_back(tOwn8 / tSystem8);
        cOverCpp8.push_back(tC8 / tOwn8);
        cOverCpp1.push_back(TimePerLoad(1, cOn) / TimePerLoad(1, ownOn));
        keptOverSystem8.push_back(TimePerLoad(kThreads, keptOn) / tSystem8);
        ownOverKept1.push_back(TimePerLoad(1, ownOn) / TimePerLoad(1, keptOn));
    }
    nSink += nThreadSink;

    std::printf("%d modules registered; each ratio the median of %d interleaved rounds; %u cores\n", kModules, kRounds,
                std::thread::hardware_concurrency());
    std::printf("system LoadStringW(hInst, id, buffer, n), hot id: %8.3f ns/call\n",
                1e9 * one.Time(iSystemHot) / kLoads);
    std::printf("LoadStringW(key, id), an equal key text of the caller's own, hot id: %8.3f ns/call\n",
                1e9 * one.Time(iOwnHot) / kLoads);
    KelBench::PrintAim("  against system LoadStringW on the same DLL and id", one.Ratio(iOwnHot, iSystemHot), 0.5);
    std::printf("KelRmC_LoadString(key, id, buffer, n), hot id: %8.3f ns/call\n", 1e9 * one.Time(iCHot) / kLoads);
    KelBench::PrintAim("  against the C++ load by an equal key text, 1 thread", one.Ratio(iCHot, iOwnHot), 1.1);
    KelBench::PrintAim("  against the C++ load, 1 thread, keys changing over 500 modules", KelBench::Median(cOverCpp1),
                       1.1);
    KelBench::PrintAim("  against the C++ load, time per load at 8 threads", KelBench::Median(cOverCpp8), 1.1);
    std::printf("random ids over %u strings of 120 characters: system %8.3f ns/call, by key %8.3f ns/call\n",
                kManyStrings, 1e9 * one.Time(iSystemRandom) / kLoads, 1e9 * one.Time(iOwnRandom) / kLoads);
    KelBench::PrintAim("  by key against the system on the same ids, 1 thread", one.Ratio(iOwnRandom, iSystemRandom),
                       0.5);
    KelBench::PrintAim("8 threads over 500 modules: time per load by key against the system's",
                       KelBench::Median(byKeyOverSystem8), 0.5);
    std::printf("  (the registered keys themselves, found by address: %.2fx the system's at 8 threads; an equal key\n"
                "  text of the caller's own costs %.2fx the registered key on one thread, keys changing)\n",
                KelBench::Median(keptOverSystem8), KelBench::Median(ownOverKept1));
    std::printf("per-string fallback: present id %8.3f ns/call, fallback-served id %8.3f ns/call\n",
                1e9 * one.Time(iPresent) / kLoads, 1e9 * one.Time(iFallback) / kLoads);
    KelBench::PrintAim("  fallback-served id against a present id, steady state", one.Ratio(iFallback, iPresent), 1.5);
    if (nChecks != 0 || nSink == 0) {
        std::printf("warning: %d checks reported during the run\n", nChecks);
    }
    KelRmUnregisterResourceDll(CString(L"Fallback"));
    KelDestroyCultureContext(german);
    KelRmUnregisterResourceDll(manyKey);
    for (const CString& key : keys)
        KelRmUnregisterResourceDll(key);
    KelRemoveCheckHandler(&CountCheck, &nChecks);
    return 0;
}

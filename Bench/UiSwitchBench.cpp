// What a switch of the UI culture costs while other threads load strings:
// the time per KelSwitchUiCulture over 50 modules with no other thread, and
// with 8 and 16 threads loading strings by key (of the modules moved and of
// modules with cultures of their own), with and without a thread that
// registers and unregisters a key back to back. A switch moves only its own
// modules and waits for no load, so its time should hardly grow with the
// loading threads (beyond what they take of the cores).
#include <KelResMgr.h>
#include <KelSystemToolsExtras.h>

#include "BenchTiming.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

namespace {

constexpr int kMoved = 50;
constexpr int kOwnContext = 8;
constexpr int kSwitches = 40;
constexpr UINT kStringId = 25152;

BOOL IgnoreCheck(void*, const wchar_t*, int, const wchar_t*, int)
{
    return FALSE;
}

}  // namespace

int main()
{
    KelInstallCheckHandler(&IgnoreCheck, nullptr);
    KelSetUiCulture(L"en-US");
    const std::wstring folder = KelBench::ExeFolder();
    const CString ownFolder(folder.c_str());
    std::vector<CString> keys;
    for (int i = 0; i < kMoved; ++i) {
        keys.push_back(CString((L"Moved" + std::to_wstring(i)).c_str()));
        KelRmRegisterResourceDll(keys.back(), CString(L"KelResMgr"), ownFolder);
    }
    KelCultureContext english = KelCreateCultureContext(L"en-US", nullptr, L"en-US");
    for (int i = 0; i < kOwnContext; ++i) {
        keys.push_back(CString((L"Own" + std::to_wstring(i)).c_str()));
        KelRmRegisterCultureResourceDllW(keys.back().GetString(), folder.c_str(), L"KelResMgr", english);
    }
    KelDestroyCultureContext(english);
    if (KelRmResourceManager::GetInstance()->GetInstanceHandle(keys.front(), false) == nullptr) {
        std::printf("KelResMgr's resource DLLs not found under %ls\n", folder.c_str());
        return 1;
    }

    // Median time per switch with nReaders threads loading strings, and a
    // thread churning a registration when bChurn.
    auto timeSwitches = [&](int nReaders, bool bChurn) {
        std::atomic<bool> bStop{false};
        std::atomic<long long> nLoads{0};
        std::vector<std::thread> threads;
        for (int t = 0; t < nReaders; ++t) {
            threads.emplace_back([&, t] {
                KelRmCString text;
                long long n = 0;
                for (size_t i = static_cast<size_t>(t); !bStop.load(std::memory_order_relaxed); i += 7) {
                    n += text.LoadStringW(keys[i % keys.size()], kStringId) != 0;
                }
                nLoads += n;
            });
        }
        if (bChurn) {
            threads.emplace_back([&] {
                const CString churned(L"Churned");
                while (!bStop.load(std::memory_order_relaxed)) {
                    KelRmRegisterResourceDll(churned, CString(L"KelResMgr"), ownFolder);
                    KelRmUnregisterResourceDll(churned);
                }
            });
        }
        Sleep(20);
        std::vector<double> times;
        for (int i = 0; i < kSwitches; ++i) {
            const double tStart = KelBench::Now();
            KelSwitchUiCulture(i % 2 == 0 ? L"de-DE" : L"en-US");
            times.push_back(KelBench::Now() - tStart);
        }
        bStop = true;
        for (std::thread& thread : threads)
            thread.join();
        KelSwitchUiCulture(L"en-US");
        return KelBench::Median(times);
    };

    const double tAlone = timeSwitches(0, false);
    std::printf("%d modules moved by each switch, %d with cultures of their own; %u cores\n", kMoved, kOwnContext,
                std::thread::hardware_concurrency());
    std::printf("a switch, no other thread: %8.3f ms\n", 1e3 * tAlone);
    for (bool bChurn : {false, true}) {
        for (int nReaders : {8, 16}) {
            const double t = timeSwitches(nReaders, bChurn);
            std::printf("a switch, %2d threads loading strings%s: %8.3f ms, %.2fx the switch alone\n", nReaders,
                        bChurn ? " and one churning a key" : "", 1e3 * t, t / tAlone);
        }
    }
    for (const CString& key : keys)
        KelRmUnregisterResourceDll(key);
    return 0;
}

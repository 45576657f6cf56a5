// Threads that end while they hold strings in every storage a program gives
// them: thread_local (empty, short enough for the per-thread block cache, too
// long for it), static, on the stack, and blocks made on one thread and freed
// on another after the first one ended. Threads come from std::thread and
// from CreateThread. Each thread_local holder checks in its destructor that
// its storage is still its own: a destructor run on freed storage reads the
// heap's links in place of its fields (and frees them as string blocks).
//
// A program of its own, run under WINEDEBUG=warn+heap: the process must end
// on its last line ("every thread ended cleanly"). Built twice, with the
// runtime linked in and with the runtime as DLLs, where the order of the
// thread-end calls differs.
#include <KelFramework.h>
#include <KelRmCString.h>

#include <windows.h>

#include <atomic>
#include <cstdio>
#include <mutex>
#include <thread>
#include <vector>

namespace {

constexpr unsigned long long kMagic = 0x5a17e2d0c3b4a596ULL;
std::atomic<int> g_nFaults{0};
std::atomic<int> g_nMade{0};
std::atomic<int> g_nEnded{0};

template <class T>
struct Holder
{
    unsigned long long magic = kMagic;
    T str;
    Holder() { ++g_nMade; }
    ~Holder()
    {
        if (magic != kMagic || str.GetLength() < 0) {
            ++g_nFaults;
        }
        ++g_nEnded;
    }
};

thread_local CString t_empty;
thread_local CString t_short;
thread_local KelRmCString t_rmEmpty;
thread_local KelRmCString t_rmShort;
thread_local Holder<CString> t_heldShort;
thread_local Holder<CString> t_heldLong;
thread_local Holder<KelRmCString> t_heldRm;

const CString g_static(L"a static string every thread copies");

// Blocks left by ended threads, freed by the next round's threads.
std::mutex g_poolLock;
std::vector<CString*> g_pool;

void Work(int nKind)
{
    CString onStack(L"short, on the stack");
    onStack += L"!";
    CString copy = g_static;
    copy += L" and changes";
    switch (nKind % 4) {
    case 0:
        static_cast<void>(t_empty.GetLength());
        t_short = L"thread_local framework string";
        break;
    case 1:
        static_cast<void>(t_rmEmpty.GetLength());
        t_rmShort = L"thread_local KelRmCString";
        break;
    case 2:
        t_heldShort.str = L"held short";
        t_heldLong.str = CString(L'x', 3000);
        break;
    default:
        t_heldRm.str = L"held KelRmCString";
        break;
    }
    std::vector<CString*> mine;
    {
        std::lock_guard<std::mutex> guard(g_poolLock);
        mine.swap(g_pool);
        g_pool.push_back(new CString(L"made on an ended thread"));
        g_pool.push_back(new CString(L'y', 300));
    }
    for (CString* p : mine) {
        delete p;
    }
}

DWORD WINAPI SystemThread(void* pKind)
{
    Work(static_cast<int>(reinterpret_cast<INT_PTR>(pKind)));
    return 0;
}

}  // namespace

int main()
{
    constexpr int kRounds = 40;
    constexpr int kThreads = 8;
    int nThreads = 0;
    for (int nRound = 0; nRound < kRounds; ++nRound) {
        std::vector<std::thread> threads;
        std::vector<HANDLE> handles;
        for (int i = 0; i < kThreads; ++i, ++nThreads) {
            if (nRound % 2 == 0) {
                threads.emplace_back(Work, i);
            } else {
                HANDLE h = CreateThread(nullptr, 0, SystemThread, reinterpret_cast<void*>(static_cast<INT_PTR>(i)), 0,
                                        nullptr);
                if (h == nullptr) {
                    std::printf("CreateThread failed: %lu\n", GetLastError());
                    return 1;
                }
                handles.push_back(h);
            }
        }
        for (std::thread& t : threads) {
            t.join();
        }
        for (HANDLE h : handles) {
            WaitForSingleObject(h, INFINITE);
            CloseHandle(h);
        }
    }
    for (CString* p : g_pool) {
        delete p;
    }
    // Every holder made on a thread that ended has been destroyed.
    std::printf("threads ended: %d, holders ended: %d of %d, faults: %d\n", nThreads, g_nEnded.load(),
                g_nMade.load(), g_nFaults.load());
    if (g_nFaults.load() != 0 || g_nEnded.load() != g_nMade.load() || g_nMade.load() == 0) {
        return 1;
    }
    std::printf("every thread ended cleanly\n");
    return 0;
}

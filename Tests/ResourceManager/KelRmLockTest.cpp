// The lock over the manager's registry, on its own: what a grace period
// (WaitForReaders) waits for, what it lets through, and that what it
// replaced is never read after it.
#include "KelRmLockInternal.h"

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <memory>
#include <thread>
#include <vector>

namespace {

// Runs f on a thread of its own.
class Task
{
public:
    explicit Task(std::function<void()> f)
        : m_thread([this, f] {
              f();
              m_bDone = true;
          })
    {}
    ~Task() { m_thread.join(); }
    // Whether f returned within dwMilliseconds.
    bool Done(DWORD dwMilliseconds)
    {
        const DWORD dwEnd = GetTickCount() + dwMilliseconds;
        while (!m_bDone.load() && static_cast<LONG>(dwEnd - GetTickCount()) > 0)
            Sleep(1);
        return m_bDone.load();
    }

private:
    std::atomic<bool> m_bDone{false};
    std::thread m_thread;
};

// A thread holding the lock shared until Release.
class Reader
{
public:
    explicit Reader(KelRmStripedLock& lock)
        : m_release(CreateEventW(nullptr, TRUE, FALSE, nullptr)), m_task([this, &lock] {
              KelRmSharedGuard guard(lock);
              m_bIn = true;
              WaitForSingleObject(m_release, INFINITE);
          })
    {
        while (!m_bIn.load())
            Sleep(1);
    }
    ~Reader() { Release(); }
    void Release()
    {
        SetEvent(m_release);
        m_task.Done(INFINITE);
    }

private:
    HANDLE m_release;
    std::atomic<bool> m_bIn{false};
    Task m_task;
};

}  // namespace

TEST(StripedLock, AGracePeriodWaitsForTheReadersInAndForNoneThatCameAfter)
{
    KelRmStripedLock lock;
    std::unique_ptr<Reader> first(new Reader(lock));
    Task grace([&lock] { lock.WaitForReaders(); });
    EXPECT_FALSE(grace.Done(200)) << "a grace period did not wait for the reader in";
    {
        // Readers that come meanwhile go in at once, and may stay.
        Task later([&lock] { KelRmSharedGuard guard(lock); });
        EXPECT_TRUE(later.Done(10000)) << "a reader waited for a grace period";
    }
    std::unique_ptr<Reader> second(new Reader(lock));
    first.reset();
    EXPECT_TRUE(grace.Done(10000)) << "a grace period waited for a reader that came after it";
    // The exclusive hold still waits for every reader.
    Task writer([&lock] { KelRmExclusiveGuard guard(lock); });
    EXPECT_FALSE(writer.Done(200));
    second.reset();
    EXPECT_TRUE(writer.Done(10000));
}

// A pointer replaced under the shared hold and its old target poisoned
// after a grace period, again and again, while eight threads read it under
// the shared hold (and a writer comes now and then): no reader ever sees a
// poisoned target.
TEST(StripedLock, WhatAGracePeriodReplacedIsNeverReadAfterIt)
{
    constexpr unsigned kLive = 0x600D;
    constexpr unsigned kFreed = 0xDEAD;
    struct Node
    {
        std::atomic<unsigned> value{kLive};
    };
    KelRmStripedLock lock;
    std::vector<std::unique_ptr<Node>> retired;
    std::atomic<Node*> current{new Node};
    std::atomic<bool> bStop{false};
    std::atomic<long long> nBad{0};
    std::atomic<long long> nReads{0};
    std::vector<std::thread> readers;
    for (int t = 0; t < 8; ++t) {
        readers.emplace_back([&] {
            long long n = 0, nSeenBad = 0;
            while (!bStop.load(std::memory_order_relaxed)) {
                KelRmSharedGuard guard(lock);
                Node* pNode = current.load(std::memory_order_acquire);
                for (int i = 0; i < 16; ++i)
                    nSeenBad += pNode->value.load(std::memory_order_relaxed) != kLive;
                ++n;
            }
            nBad += nSeenBad;
            nReads += n;
        });
    }
    // At least 1.5 s and 200 grace periods: on a machine busy with other
    // work a reader that loses its core holds a grace period up for a while.
    int nGraces = 0;
    const DWORD dwStart = GetTickCount();
    for (DWORD dwTaken = 0; (nGraces < 200 || dwTaken < 1500) && dwTaken < 60000;
         ++nGraces, dwTaken = GetTickCount() - dwStart) {
        Node* pOld = nullptr;
        {
            KelRmSharedGuard guard(lock);
            pOld = current.exchange(new Node, std::memory_order_acq_rel);
        }
        lock.WaitForReaders();
        pOld->value.store(kFreed, std::memory_order_relaxed);
        retired.emplace_back(pOld);
        if (nGraces % 16 == 0) {
            KelRmExclusiveGuard guard(lock);
        }
    }
    bStop = true;
    for (std::thread& reader : readers)
        reader.join();
    delete current.load();
    EXPECT_EQ(0, nBad.load()) << nGraces << " grace periods, " << nReads.load() << " reads";
    EXPECT_GE(nGraces, 200);
    EXPECT_GT(nReads.load(), 1000);
}

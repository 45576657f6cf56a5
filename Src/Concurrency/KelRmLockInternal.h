// The locks of the library, with the attributes clang's
// -Wthread-safety reads to check that guarded data is touched only under its
// lock (under g++ they expand to nothing).
#pragma once

#include <windows.h>

#include <atomic>

#if defined(__clang__)
#define KEL_RM_TSA(x) __attribute__((x))
#else
#define KEL_RM_TSA(x)
#endif

#define KEL_RM_CAPABILITY(name) KEL_RM_TSA(capability(name))
#define KEL_RM_SCOPED_CAPABILITY KEL_RM_TSA(scoped_lockable)
#define KEL_RM_GUARDED_BY(lock) KEL_RM_TSA(guarded_by(lock))
#define KEL_RM_REQUIRES(...) KEL_RM_TSA(requires_capability(__VA_ARGS__))
#define KEL_RM_REQUIRES_SHARED(...) KEL_RM_TSA(requires_shared_capability(__VA_ARGS__))
#define KEL_RM_ACQUIRE(...) KEL_RM_TSA(acquire_capability(__VA_ARGS__))
#define KEL_RM_ACQUIRE_SHARED(...) KEL_RM_TSA(acquire_shared_capability(__VA_ARGS__))
#define KEL_RM_RELEASE(...) KEL_RM_TSA(release_capability(__VA_ARGS__))
#define KEL_RM_RELEASE_SHARED(...) KEL_RM_TSA(release_shared_capability(__VA_ARGS__))
#define KEL_RM_RELEASE_GENERIC(...) KEL_RM_TSA(release_generic_capability(__VA_ARGS__))
#define KEL_RM_NO_TSA KEL_RM_TSA(no_thread_safety_analysis)

// A reader-writer lock whose readers do not share a cache line: every
// string load by key takes it shared, and with one lock word every one of
// them would write that word, so that threads loading strings would mostly
// wait for its cache line to come back to them. A reader counts itself in
// the stripe of its thread and looks whether a writer is in; a writer shuts
// out new readers and waits until every stripe has emptied. Writers queue on
// an SRWLOCK, on which readers that met a writer wait too; a writer first
// lets in the readers that are waiting for the writer before it, so a load
// waits for at most the writers already queued, however fast registrations
// follow each other. Shared holds do not nest (a reader that came again while a writer waits would wait for
// itself); none of the manager's does.
class KEL_RM_CAPABILITY("mutex") KelRmStripedLock
{
public:
    KelRmStripedLock() = default;
    KelRmStripedLock(const KelRmStripedLock&) = delete;
    KelRmStripedLock& operator=(const KelRmStripedLock&) = delete;

    // Returns the stripe to hand back to UnlockShared.
    int LockShared() KEL_RM_ACQUIRE_SHARED() KEL_RM_NO_TSA
    {
        // By thread id, which the system hands out in steps of four: threads
        // started one after another count in stripes of their own.
        const int nStripe = static_cast<int>((GetCurrentThreadId() >> 2) % kStripes);
        std::atomic<long>& readers = m_stripes[nStripe].readers;
        readers.fetch_add(1, std::memory_order_seq_cst);
        if (!m_bWriter.load(std::memory_order_seq_cst)) {
            return nStripe;
        }
        readers.fetch_sub(1, std::memory_order_release);
        WaitForWriter(readers);
        return nStripe;
    }
    void UnlockShared(int nStripe) KEL_RM_RELEASE_SHARED() KEL_RM_NO_TSA
    {
        m_stripes[nStripe].readers.fetch_sub(1, std::memory_order_release);
    }
    void Lock() KEL_RM_ACQUIRE() KEL_RM_NO_TSA;
    void Unlock() KEL_RM_RELEASE() KEL_RM_NO_TSA;

private:
    // A reader that met a writer: it waits on the writers' lock, shared, and
    // counts itself in while it holds it (no writer is in then).
    void WaitForWriter(std::atomic<long>& readers);
    static constexpr int kStripes = 16;
    struct alignas(64) Stripe
    {
        std::atomic<long> readers{0};
    };
    Stripe m_stripes[kStripes];
    alignas(64) std::atomic<bool> m_bWriter{false};
    // Readers waiting for a writer to finish. A writer lets them in before
    // it takes the lock: writers that come back to back cannot starve them.
    std::atomic<long> m_nWaitingReaders{0};
    SRWLOCK m_writers = SRWLOCK_INIT;
};

// Holds the lock shared for its scope.
class KEL_RM_SCOPED_CAPABILITY KelRmSharedGuard
{
public:
    explicit KelRmSharedGuard(KelRmStripedLock& lock) KEL_RM_ACQUIRE_SHARED(lock)
        : m_lock(lock), m_nStripe(lock.LockShared())
    {}
    ~KelRmSharedGuard() KEL_RM_RELEASE_GENERIC() { m_lock.UnlockShared(m_nStripe); }
    KelRmSharedGuard(const KelRmSharedGuard&) = delete;
    KelRmSharedGuard& operator=(const KelRmSharedGuard&) = delete;

private:
    KelRmStripedLock& m_lock;
    int m_nStripe;
};

// One SRWLOCK held exclusively for a scope: for what only one thread at a time
// may do and others wait for (loading one object's DLL).
class KEL_RM_CAPABILITY("mutex") KelRmMutex
{
public:
    KelRmMutex() = default;
    KelRmMutex(const KelRmMutex&) = delete;
    KelRmMutex& operator=(const KelRmMutex&) = delete;
    void Lock() KEL_RM_ACQUIRE() { AcquireSRWLockExclusive(&m_lock); }
    void Unlock() KEL_RM_RELEASE() { ReleaseSRWLockExclusive(&m_lock); }

private:
    SRWLOCK m_lock = SRWLOCK_INIT;
};

// Holds a lock (the striped one or a mutex) exclusively for its scope.
template <class Lock>
class KEL_RM_SCOPED_CAPABILITY KelRmLockGuard
{
public:
    explicit KelRmLockGuard(Lock& lock) KEL_RM_ACQUIRE(lock) : m_lock(lock) { m_lock.Lock(); }
    ~KelRmLockGuard() KEL_RM_RELEASE() { m_lock.Unlock(); }
    KelRmLockGuard(const KelRmLockGuard&) = delete;
    KelRmLockGuard& operator=(const KelRmLockGuard&) = delete;

private:
    Lock& m_lock;
};

typedef KelRmLockGuard<KelRmStripedLock> KelRmExclusiveGuard;
typedef KelRmLockGuard<KelRmMutex> KelRmMutexGuard;

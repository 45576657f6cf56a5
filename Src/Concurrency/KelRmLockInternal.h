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
// follow each other. Shared holds do not nest (a reader that came again while
// a writer waits would wait for itself); none of the manager's does.
//
// Beside the exclusive hold, WaitForReaders waits only for the readers in at
// the moment it is called, without holding up any reader that comes after:
// what a writer publishes with an atomic store while holding the lock shared
// (or holding nothing) is read by every later reader, and what it replaced
// may be freed once WaitForReaders returns. Each stripe counts its readers in
// one of two sets, by the parity of a grace period number that every wait
// advances: the wait moves new readers to the other set and waits for its
// own set to empty, which readers leave in the time of one hold.
class KEL_RM_CAPABILITY("mutex") KelRmStripedLock
{
public:
    KelRmStripedLock() = default;
    KelRmStripedLock(const KelRmStripedLock&) = delete;
    KelRmStripedLock& operator=(const KelRmStripedLock&) = delete;

    // Returns the token to hand back to UnlockShared.
    int LockShared() KEL_RM_ACQUIRE_SHARED() KEL_RM_NO_TSA
    {
        // By thread id, which the system hands out in steps of four: threads
        // started one after another count in stripes of their own.
        const int nStripe = static_cast<int>((CurrentThreadId() >> 2) % kStripes);
        Stripe& stripe = m_stripes[nStripe];
        unsigned long nState = m_state.load(std::memory_order_seq_cst);
        for (;;) {
            const int nSet = static_cast<int>((nState >> 1) & 1);
            stripe.readers[nSet].fetch_add(1, std::memory_order_seq_cst);
            // Counted in the set of the grace period still current: a wait
            // that began meanwhile might not have seen this reader.
            const unsigned long nNow = m_state.load(std::memory_order_seq_cst);
            if (nNow == nState && (nNow & kWriterIn) == 0) {
                return nStripe * 2 + nSet;
            }
            stripe.readers[nSet].fetch_sub(1, std::memory_order_release);
            if ((nNow & kWriterIn) != 0) {
                return WaitForWriter(nStripe);
            }
            nState = nNow;
        }
    }
    void UnlockShared(int nToken) KEL_RM_RELEASE_SHARED() KEL_RM_NO_TSA
    {
        m_stripes[nToken >> 1].readers[nToken & 1].fetch_sub(1, std::memory_order_release);
    }
    void Lock() KEL_RM_ACQUIRE() KEL_RM_NO_TSA;
    void Unlock() KEL_RM_RELEASE() KEL_RM_NO_TSA;
    // Waits until every reader that holds the lock shared now has let it go;
    // readers that come meanwhile go on. Not while holding it shared.
    void WaitForReaders();

private:
    // GetCurrentThreadId without the call: the thread's id as its TEB holds
    // it (ClientId.UniqueThread, at gs:0x48 on x64).
    static DWORD CurrentThreadId()
    {
#if defined(__GNUC__) && defined(__x86_64__)
        DWORD dwId;
        __asm__("movl %%gs:0x48, %0" : "=r"(dwId));
        return dwId;
#else
        return GetCurrentThreadId();
#endif
    }
    // A reader that met a writer: it waits on the writers' lock, shared, and
    // counts itself in while it holds it (no writer is in then). Returns its
    // token.
    int WaitForWriter(int nStripe);
    // Counts a reader into its stripe, in the set of the current grace
    // period, while no writer can be in.
    int CountIn(int nStripe);
    static constexpr int kStripes = 16;
    static constexpr unsigned long kWriterIn = 1;
    static constexpr unsigned long kGracePeriod = 2;
    struct alignas(64) Stripe
    {
        std::atomic<long> readers[2] = {};
    };
    Stripe m_stripes[kStripes];
    // kWriterIn while a writer is in, plus kGracePeriod times the number of
    // grace periods begun.
    alignas(64) std::atomic<unsigned long> m_state{0};
    // Readers waiting for a writer to finish. A writer lets them in before
    // it takes the lock: writers that come back to back cannot starve them.
    std::atomic<long> m_nWaitingReaders{0};
    SRWLOCK m_writers = SRWLOCK_INIT;
    // One grace period at a time: two at once could each miss readers of the
    // other's set.
    SRWLOCK m_grace = SRWLOCK_INIT;
};

// Holds the lock shared for its scope.
class KEL_RM_SCOPED_CAPABILITY KelRmSharedGuard
{
public:
    explicit KelRmSharedGuard(KelRmStripedLock& lock) KEL_RM_ACQUIRE_SHARED(lock)
        : m_lock(lock), m_nToken(lock.LockShared())
    {}
    ~KelRmSharedGuard() KEL_RM_RELEASE_GENERIC() { m_lock.UnlockShared(m_nToken); }
    KelRmSharedGuard(const KelRmSharedGuard&) = delete;
    KelRmSharedGuard& operator=(const KelRmSharedGuard&) = delete;

private:
    KelRmStripedLock& m_lock;
    int m_nToken;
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

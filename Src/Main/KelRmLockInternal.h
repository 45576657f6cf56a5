// The locks of the resource manager, with the attributes clang's
// -Wthread-safety reads to check that guarded data is touched only under its
// lock (under g++ they expand to nothing).
#pragma once

#include <windows.h>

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
// string load by key takes it shared, and on one SRWLOCK each of them would
// write the same word, so that eight threads loading strings would mostly
// wait for that line to come back to them. A reader takes the stripe of its
// thread; a writer takes every stripe, always in the same order.
class KEL_RM_CAPABILITY("mutex") KelRmStripedLock
{
public:
    KelRmStripedLock() = default;
    KelRmStripedLock(const KelRmStripedLock&) = delete;
    KelRmStripedLock& operator=(const KelRmStripedLock&) = delete;

    // Returns the stripe to hand back to UnlockShared.
    int LockShared() KEL_RM_ACQUIRE_SHARED() KEL_RM_NO_TSA;
    void UnlockShared(int nStripe) KEL_RM_RELEASE_SHARED() KEL_RM_NO_TSA;
    void Lock() KEL_RM_ACQUIRE() KEL_RM_NO_TSA;
    void Unlock() KEL_RM_RELEASE() KEL_RM_NO_TSA;

private:
    static constexpr int kStripes = 16;
    struct alignas(64) Stripe
    {
        SRWLOCK lock = SRWLOCK_INIT;
    };
    Stripe m_stripes[kStripes];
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

// Holds the lock exclusively for its scope.
class KEL_RM_SCOPED_CAPABILITY KelRmExclusiveGuard
{
public:
    explicit KelRmExclusiveGuard(KelRmStripedLock& lock) KEL_RM_ACQUIRE(lock) : m_lock(lock) { m_lock.Lock(); }
    ~KelRmExclusiveGuard() KEL_RM_RELEASE() { m_lock.Unlock(); }
    KelRmExclusiveGuard(const KelRmExclusiveGuard&) = delete;
    KelRmExclusiveGuard& operator=(const KelRmExclusiveGuard&) = delete;

private:
    KelRmStripedLock& m_lock;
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

class KEL_RM_SCOPED_CAPABILITY KelRmMutexGuard
{
public:
    explicit KelRmMutexGuard(KelRmMutex& mutex) KEL_RM_ACQUIRE(mutex) : m_mutex(mutex) { m_mutex.Lock(); }
    ~KelRmMutexGuard() KEL_RM_RELEASE() { m_mutex.Unlock(); }
    KelRmMutexGuard(const KelRmMutexGuard&) = delete;
    KelRmMutexGuard& operator=(const KelRmMutexGuard&) = delete;

private:
    KelRmMutex& m_mutex;
};

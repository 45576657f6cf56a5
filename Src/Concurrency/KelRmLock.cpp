#include "KelRmLockInternal.h"

namespace {

template <class Done>
void SpinUntil(Done done)
{
    for (int nSpins = 0; !done(); ++nSpins) {
        if (nSpins < 64) {
            YieldProcessor();
        } else {
            SwitchToThread();
        }
    }
}

}  // namespace

void KelRmStripedLock::WaitForWriter(std::atomic<long>& readers)
{
    m_nWaitingReaders.fetch_add(1, std::memory_order_seq_cst);
    AcquireSRWLockShared(&m_writers);
    readers.fetch_add(1, std::memory_order_seq_cst);
    ReleaseSRWLockShared(&m_writers);
    m_nWaitingReaders.fetch_sub(1, std::memory_order_release);
}

void KelRmStripedLock::Lock()
{
    // The readers that met the last writer go first; they hold the writers'
    // lock only for a moment, and no writer waits here while holding it.
    SpinUntil([this] { return m_nWaitingReaders.load(std::memory_order_acquire) == 0; });
    AcquireSRWLockExclusive(&m_writers);
    m_bWriter.store(true, std::memory_order_seq_cst);
    // Readers hold the lock for one lookup or one string load, never while
    // they wait for anything: the wait is short.
    for (Stripe& stripe : m_stripes) {
        SpinUntil([&stripe] { return stripe.readers.load(std::memory_order_seq_cst) == 0; });
    }
}

void KelRmStripedLock::Unlock()
{
    m_bWriter.store(false, std::memory_order_release);
    ReleaseSRWLockExclusive(&m_writers);
}

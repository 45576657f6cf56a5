#include "KelRmLockInternal.h"

void KelRmStripedLock::Lock()
{
    AcquireSRWLockExclusive(&m_writers);
    m_bWriter.store(true, std::memory_order_seq_cst);
    // Readers hold the lock for one lookup or one string load, never while
    // they wait for anything: the wait is short.
    for (Stripe& stripe : m_stripes) {
        for (int nSpins = 0; stripe.readers.load(std::memory_order_seq_cst) != 0; ++nSpins) {
            if (nSpins < 64) {
                YieldProcessor();
            } else {
                SwitchToThread();
            }
        }
    }
}

void KelRmStripedLock::Unlock()
{
    m_bWriter.store(false, std::memory_order_release);
    ReleaseSRWLockExclusive(&m_writers);
}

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

int KelRmStripedLock::CountIn(int nStripe)
{
    Stripe& stripe = m_stripes[nStripe];
    for (;;) {
        const unsigned long nState = m_state.load(std::memory_order_seq_cst);
        const int nSet = static_cast<int>((nState >> 1) & 1);
        stripe.readers[nSet].fetch_add(1, std::memory_order_seq_cst);
        if (m_state.load(std::memory_order_seq_cst) == nState) {
            return nStripe * 2 + nSet;
        }
        stripe.readers[nSet].fetch_sub(1, std::memory_order_release);
    }
}

int KelRmStripedLock::WaitForWriter(int nStripe)
{
    m_nWaitingReaders.fetch_add(1, std::memory_order_seq_cst);
    AcquireSRWLockShared(&m_writers);
    const int nToken = CountIn(nStripe);
    ReleaseSRWLockShared(&m_writers);
    m_nWaitingReaders.fetch_sub(1, std::memory_order_release);
    return nToken;
}

void KelRmStripedLock::Lock()
{
    // The readers that met the last writer go first; they hold the writers'
    // lock only for a moment, and no writer waits here while holding it.
    SpinUntil([this] { return m_nWaitingReaders.load(std::memory_order_acquire) == 0; });
    AcquireSRWLockExclusive(&m_writers);
    m_state.fetch_or(kWriterIn, std::memory_order_seq_cst);
    // Readers hold the lock for one lookup or one string load, never while
    // they wait for anything: the wait is short.
    for (Stripe& stripe : m_stripes) {
        SpinUntil([&stripe] {
            return stripe.readers[0].load(std::memory_order_seq_cst) == 0 &&
                   stripe.readers[1].load(std::memory_order_seq_cst) == 0;
        });
    }
}

void KelRmStripedLock::Unlock()
{
    m_state.fetch_and(~kWriterIn, std::memory_order_release);
    ReleaseSRWLockExclusive(&m_writers);
}

void KelRmStripedLock::WaitForReaders()
{
    AcquireSRWLockExclusive(&m_grace);
    // New readers count in the other set from here on, and see whatever was
    // stored before: only the ones counted in this set may still hold what
    // it replaced.
    const unsigned long nBefore = m_state.fetch_add(kGracePeriod, std::memory_order_seq_cst);
    const int nSet = static_cast<int>((nBefore >> 1) & 1);
    for (Stripe& stripe : m_stripes) {
        SpinUntil([&stripe, nSet] { return stripe.readers[nSet].load(std::memory_order_seq_cst) == 0; });
    }
    ReleaseSRWLockExclusive(&m_grace);
}

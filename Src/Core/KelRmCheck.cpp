/*
 * Hands failed checks to the support library's reporter, while two per-thread flags drop reports
 * raised from inside a handler without silencing other threads.
 */
#include "KelRmCheckInternal.h"

namespace {

thread_local bool t_bReporting = false;
thread_local bool t_bDeliveringBox = false;

}  // namespace

void KelRmReportCheck(const wchar_t* pszSource, int nLine, const wchar_t* pszCheck, int nCategory)
{
    if (t_bReporting || t_bDeliveringBox) {
        return;
    }
    t_bReporting = true;
    const BOOL bBreak = KelAssertReport(pszSource, nLine, pszCheck, nullptr, nCategory);
    t_bReporting = false;
    if (bBreak) {
        DebugBreak();
    }
}

KelRmBoxDeliveryScope::KelRmBoxDeliveryScope()
{
    t_bDeliveringBox = true;
}

KelRmBoxDeliveryScope::~KelRmBoxDeliveryScope()
{
    // A flag, not a count: scopes on one thread must not nest, since the inner one's end clears it
    // for both.
    t_bDeliveringBox = false;
}

bool KelRmBoxDeliveryScope::Active()
{
    return t_bDeliveringBox;
}

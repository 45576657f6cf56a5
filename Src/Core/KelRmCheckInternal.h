// Developer checks of the library, for every folder of it: a failed
// condition goes to the support library's check reporter, and execution
// carries on along the same path whatever the reporter answers (a "yes" only
// asks for a debugger break).
#pragma once

#include "KelSupportLib.h"

// Reports pszCheck. A report made while this thread's check handler or box
// handler runs (a handler that calls the library again) is cut short: it
// would reach the same handler and could come back here without end.
void KelRmReportCheck(const wchar_t* pszSource, int nLine, const wchar_t* pszCheck, int nCategory = 0);

// Reports pszCheck unless bHolds; the text is the condition that should hold.
inline void KelRmCheck(bool bHolds, const wchar_t* pszSource, int nLine, const wchar_t* pszCheck, int nCategory = 0)
{
    if (!bHolds) {
        KelRmReportCheck(pszSource, nLine, pszCheck, nCategory);
    }
}

// Marks this thread as running the application's box handler for the
// library, for the scope: the reports and boxes the handler causes are cut
// short.
class KelRmBoxDeliveryScope
{
public:
    KelRmBoxDeliveryScope();
    ~KelRmBoxDeliveryScope();
    KelRmBoxDeliveryScope(const KelRmBoxDeliveryScope&) = delete;
    KelRmBoxDeliveryScope& operator=(const KelRmBoxDeliveryScope&) = delete;
    // Whether this thread is inside such a scope.
    static bool Active();
};

// Developer checks of the library, for every folder of it: a failed condition goes to the
// support library's check reporter, and execution carries on along the same
// path whatever the reporter answers (a "yes" only asks for a debugger break).
#pragma once

#include "KelSupportLib.h"

inline void KelRmReportCheck(const wchar_t* pszSource, int nLine, const wchar_t* pszCheck, int nCategory = 0)
{
    if (KelAssertReport(pszSource, nLine, pszCheck, nullptr, nCategory)) {
        DebugBreak();
    }
}

// Reports pszCheck unless bHolds; the text is the condition that should hold.
inline void KelRmCheck(bool bHolds, const wchar_t* pszSource, int nLine, const wchar_t* pszCheck, int nCategory = 0)
{
    if (!bHolds) {
        KelRmReportCheck(pszSource, nLine, pszCheck, nCategory);
    }
}

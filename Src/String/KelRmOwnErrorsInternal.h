// What the library's own parts share about its error messages; not for
// client modules (none of it is exported).
#pragma once

#include "KelRmGlobalsInternal.h"
#include "KelRmOwnErrors.h"
#include "KelRmSupportExtrasInternal.h"

// The end of KelRmShowOwnError without the load: a box with pszText and the
// check report pszCheck. For the one error whose text cannot come from the
// own DLL.
void KelRmShowOwnErrorText(const wchar_t* pszText, const wchar_t* pszCheck = L"0");
// KelRmShowOwnError for an error whose check report says what happened.
void KelRmShowOwnErrorReporting(UINT id, const wchar_t* pszCheck);

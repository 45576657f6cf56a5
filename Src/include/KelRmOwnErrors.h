// The library's own error messages: the own module key, the ids of the own
// strings in KelResMgrRes.dll, and the box that shows one of them. Safe from
// any number of threads at once.
#pragma once

#include "KelRmCString.h"

// Ids of the own strings, loaded under KelRmGetOwnModuleKey(). The
// not-found texts are FormatMessage formats with the inserts named.
enum : UINT
{
    KEL_RM_IDS_EMPTY_MODULE_KEY = 25150,            // a registration without a module key
    KEL_RM_IDS_EMPTY_FOLDER = 25151,                // a registration without a folder
    KEL_RM_IDS_STRING_NOT_FOUND_BY_KEY = 25152,     // %1!u! string id, %2 module key
    KEL_RM_IDS_STRING_NOT_FOUND_BY_HANDLE = 25153,  // %1!u! string id, %2!p! instance handle
    KEL_RM_IDS_EMPTY_BASE_NAME = 25154,             // a registration without a base name
    KEL_RM_IDS_NO_MANAGER = 25155                   // a lookup with no module registered
};

// The key under which the library's own resource DLL is registered,
// "KelResMgr70": load own strings with it (KelRmCString::LoadStringW). The
// same object on every call, owned by the library and never changed.
const KelRmCString& KelRmGetOwnModuleKey();

// When condition is non-zero: a box (no owner, the caption "Resource Manager
// Error") with own string id in the user-interface culture, or with the
// fallback text "...not correctly installed" when it cannot be loaded, then a
// check report. Nothing when condition is 0. Returns when the box is closed;
// other threads go on meanwhile.
void KelRmShowOwnError(int condition, UINT id);

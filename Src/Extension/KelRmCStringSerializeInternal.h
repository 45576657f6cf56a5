// The library-wide empty string that KelRmCString::GetEmptyString hands out.
// Not exported: clients reach it through GetEmptyString.
#pragma once

#include <KelFrameworkString.h>

// Constructed empty during start-up (with the library's other process-wide
// objects, in their fixed order) and never changed afterwards.
extern CString g_EmptyString;

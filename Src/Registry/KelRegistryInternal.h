// What the registry sources share and a client does not see.
#pragma once

#include "KelRmCString.h"

#include <windows.h>

// Room for an enumerated key or value name, terminating NUL included.
const DWORD kKelRegistryNameLength = 1024;

// Reports a failed check of the registry classes: they report as one source,
// whichever file the check is in.
void KelRegistryReportCheck(int nLine, const wchar_t* pszCheck);

// Expands the environment-variable references of strText in pieces the
// platform takes whole; FALSE, strText unchanged, when it cannot.
BOOL KelRegistryExpandText(KelRmCString& strText);

// The demo's module of messages that count: a DLL of its own with resource
// DLLs in en-US, de-DE, fr-FR and pl-PL (<culture>/KelDemoCountsRes.dll
// beside it), read through the C interface's C++ layer.
#pragma once

#include <string>

#ifdef KELDEMOCOUNTS_BUILD
#define KELDEMOCOUNTS_API __declspec(dllexport)
#else
#define KELDEMOCOUNTS_API __declspec(dllimport)
#endif

// "1 Datei, 2 Dateien, 5 Dateien, 22 Dateien, 0 Dateien": the count
// message in the culture's own DLL for 1, 2, 5, 22 and 0.
KELDEMOCOUNTS_API std::wstring KelDemoCounts(const wchar_t* pszCulture);

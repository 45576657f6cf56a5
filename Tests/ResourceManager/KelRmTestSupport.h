// What the resource-manager suites share: where the fixtures are, and short
// forms of the exported queries.
#pragma once

#include <KelResMgr.h>
#include <KelTestSupport.h>

#include "KelRmFixtureStrings.h"

#include <string>

// The folder holding the fixture culture folders (en-US\CoreRes.dll,
// de-DE\CoreRes.dll), without a trailing backslash.
std::wstring KelRmFixtureFolder();

// The exported queries on the current manager; false, null or empty when
// there is none.
bool KelRmTestIsRegistered(const wchar_t* key, bool bCaseSensitive = false);
HINSTANCE KelRmTestInstance(const wchar_t* key);
std::wstring KelRmTestDllPath(const wchar_t* key);

// The texts of the own resource DLL (en-US) and the library's built-ins.
extern const wchar_t kOwnEmptyKeyText[];
extern const wchar_t kOwnEmptyFolderText[];
extern const wchar_t kOwnEmptyBaseNameText[];
extern const wchar_t kFallbackText[];
extern const wchar_t kCaption[];

// "<texts of every box>" for failure messages.
std::string KelRmDescribeBoxes(const KelMessageBoxCapture& boxes);

// What the resource-manager suites share: where the fixtures are, and short
// forms of the exported queries.
#pragma once

#include <KelResMgr.h>
#include <KelTestHarness.h>

#include "KelRmFixtureStrings.h"

#include <string>
#include <vector>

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

// Where the library looks for its own en-US resource DLL: the culture folder
// beside the test exe.
std::wstring KelRmOwnResourceDll();

// A suite's client "Core" from the fixture folder, under the en-US UI culture,
// with every message box captured.
class KelRmCoreClientTest : public ::testing::Test
{
protected:
    // Registers "Core" and takes its instance; the suite checks its own
    // preconditions first and calls this under ASSERT_NO_FATAL_FAILURE.
    void RegisterCore();
    // Registers the module name (key and base name) from folder, with the
    // same checks, and takes its instance.
    void RegisterModule(const wchar_t* name, const std::wstring& folder, HINSTANCE* phInst);

    // The texts of the boxes shown since the last call, in order.
    std::vector<std::wstring> TakeTexts();

    KelUiCultureOverride ui{L"en-US"};
    KelMessageBoxCapture boxes;
    const CString key{L"Core"};
    HINSTANCE hCore = nullptr;
};

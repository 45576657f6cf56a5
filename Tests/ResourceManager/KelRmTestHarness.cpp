/*
 * Supplies the resource-manager suites with message texts to compare against, queries on the
 * current manager, and the fixture steps that register a module. Each query fetches the manager
 * anew instead of keeping a pointer, because the manager goes away once everything is
 * unregistered. RegisterCore runs through RegisterModule, which registers first and then reads the
 * handle back through KelRmTestInstance.
 */
#include "KelRmTestHarness.h"

const wchar_t kOwnEmptyKeyText[] =
    L"A module tried to register its resources without a module key.\nIts texts cannot be found by key.";
const wchar_t kOwnEmptyFolderText[] =
    L"A module tried to register its resources without naming the folder\nthat holds its language folders.";
const wchar_t kOwnEmptyBaseNameText[] =
    L"A module tried to register its resources without the name of its\nresource file. Its resources cannot be loaded.";
// Compared as a whole string, so the double space and the space before the line break count.
const wchar_t kFallbackText[] = L"Unable to locate resource string.  Resource Manager \nis not correctly installed.";
const wchar_t kCaption[] = L"Resource Manager Error";

std::wstring KelRmFixtureFolder()
{
    // The suite without own resources runs from a folder one level down.
    std::wstring folder = KelTestExeFolder() + L"\\fixtures";
    if (!KelFileExists(folder + L"\\en-US\\CoreRes.dll")) {
        std::wstring exe = KelTestExeFolder();
        // An exe folder of D:\out\sub is cut at its last backslash, giving D:\out\fixtures.
        folder = exe.substr(0, exe.find_last_of(L'\\')) + L"\\fixtures";
    }
    return folder;
}

bool KelRmTestIsRegistered(const wchar_t* key, bool bCaseSensitive)
{
    KelRmResourceManager* pManager = KelRmResourceManager::GetInstance();
    return pManager != nullptr && pManager->IsRegistered(CString(key), bCaseSensitive);
}

HINSTANCE KelRmTestInstance(const wchar_t* key)
{
    KelRmResourceManager* pManager = KelRmResourceManager::GetInstance();
    // With a manager present, an unknown key also raises the library's "hInst != NULL" check,
    // which check-counting suites must expect.
    return pManager != nullptr ? pManager->GetInstanceHandle(CString(key), false) : nullptr;
}

std::wstring KelRmTestDllPath(const wchar_t* key)
{
    CString path;
    KelRmResourceManager* pManager = KelRmResourceManager::GetInstance();
    if (pManager != nullptr) {
        pManager->GetDllPath(CString(key), path, false);
    }
    return path.GetString();
}

std::string KelRmDescribeBoxes(const KelMessageBoxCapture& boxes)
{
    std::string text;
    for (const KelCapturedBox& box : boxes.Boxes()) {
        // The brackets keep an empty box text visible, as "[]".
        text += "[" + KelNarrow(box.text) + "]\n";
    }
    return text;
}

std::wstring KelRmOwnResourceDll()
{
    return KelTestExeFolder() + L"\\en-US\\KelResMgrRes.dll";
}

void KelRmCoreClientTest::RegisterCore()
{
    RegisterModule(L"Core", KelRmFixtureFolder(), &hCore);
}

void KelRmCoreClientTest::RegisterModule(const wchar_t* name, const std::wstring& folder, HINSTANCE* phInst)
{
    // Checked before registering, since the UI culture decides which language folder is used. A
    // failed ASSERT returns from this function only.
    ASSERT_TRUE(ui.Applied());
    ASSERT_TRUE(boxes.Installed());
    ASSERT_NE(0, KelRmRegisterResourceDll(CString(name), CString(name), CString(folder.c_str())));
    *phInst = KelRmTestInstance(name);
    ASSERT_NE(nullptr, *phInst);
}

std::vector<std::wstring> KelRmCoreClientTest::TakeTexts()
{
    std::vector<std::wstring> texts;
    for (const KelCapturedBox& box : boxes.Boxes()) {
        texts.push_back(box.text);
    }
    // Cleared only after the copy; a later KelRmDescribeBoxes no longer lists these boxes.
    boxes.Clear();
    return texts;
}

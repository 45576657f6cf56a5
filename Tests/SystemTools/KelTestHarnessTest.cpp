// The harness observed on a module of its own (KelHarnessProbe.dll), so that
// what the suites of the library rely on is known to work.
#include <KelTestHarness.h>

extern "C" {
__declspec(dllimport) int KelProbeShowBox(const wchar_t* pszText, const wchar_t* pszCaption, UINT uType);
__declspec(dllimport) HMODULE KelProbeLoadEx(const wchar_t* pszPath, DWORD dwFlags);
__declspec(dllimport) HMODULE KelProbeLoad(const wchar_t* pszPath);
__declspec(dllimport) BOOL KelProbeFree(HMODULE hModule);
}

namespace {

const wchar_t kProbe[] = L"KelHarnessProbe.dll";
const wchar_t kProbeResDe[] = L"fixtures\\systemtools\\de-DE\\ProbeRes.dll";
const wchar_t kProbeResEn[] = L"fixtures/systemtools/en-US/ProbeRes.dll";

std::wstring LoadString(HMODULE h, UINT id)
{
    wchar_t buffer[256] = {};
    const int n = LoadStringW(h, id, buffer, 256);
    return std::wstring(buffer, n > 0 ? n : 0);
}

const void* RealMessageBoxW()
{
    return reinterpret_cast<const void*>(GetProcAddress(GetModuleHandleW(L"user32.dll"), "MessageBoxW"));
}

}  // namespace

TEST(KelMessageBoxCapture, RecordsTheBoxAndAnswersOk)
{
    KelMessageBoxCapture boxes(kProbe);
    ASSERT_TRUE(boxes.Installed());
    EXPECT_EQ(IDOK, KelProbeShowBox(L"CoreRes.dll not found.", L"Resource Manager Error", MB_OK | MB_ICONEXCLAMATION));
    EXPECT_EQ(IDOK, KelProbeShowBox(nullptr, nullptr, 0));
    ASSERT_EQ(2u, boxes.Count());
    const KelCapturedBox& box = boxes.Boxes()[0];
    EXPECT_EQ(nullptr, box.owner);
    EXPECT_EQ(L"CoreRes.dll not found.", box.text);
    EXPECT_EQ(L"Resource Manager Error", box.caption);
    EXPECT_EQ(0x30u, box.style);
    EXPECT_EQ(L"", boxes.Boxes()[1].text);
}

TEST(KelMessageBoxCapture, PutsTheImportBackAndSkipsOtherModules)
{
    {
        KelIatPatch before(GetModuleHandleW(kProbe), "MessageBoxW", nullptr);
        ASSERT_TRUE(before.Installed());
        EXPECT_EQ(RealMessageBoxW(), before.Original());
    }  // the probe's entry is real again here, or the next check fails
    {
        KelMessageBoxCapture boxes(kProbe);
        ASSERT_TRUE(boxes.Installed());
    }
    KelIatPatch after(GetModuleHandleW(kProbe), "MessageBoxW", nullptr);
    EXPECT_EQ(RealMessageBoxW(), after.Original());

    // KelSystemTools shows no boxes; a module that is not loaded has no table.
    EXPECT_FALSE(KelMessageBoxCapture(L"KelSystemTools.dll").Installed());
    EXPECT_FALSE(KelMessageBoxCapture(L"NotLoaded.dll").Installed());
}

// A culture folder laid out by the harness, loaded by the probe as the library
// loads a resource DLL, with every loader call observed.
TEST(KelLoaderRecorder, RecordsLoadsAndFrees)
{
    KelTempModuleFolder folder({L"de-DE", L"en-US"});
    const std::wstring de = folder.CopyFixture(kProbeResDe, L"de-DE", L"ProbeRes.dll");
    const std::wstring en = folder.CopyFixture(kProbeResEn, L"en-US", L"ProbeRes.dll");
    ASSERT_EQ(folder.Path() + L"\\de-DE\\ProbeRes.dll", de);
    ASSERT_FALSE(en.empty());

    KelLoaderRecorder loader(kProbe);
    ASSERT_TRUE(loader.Installed());
    HMODULE hDe = KelProbeLoadEx(de.c_str(), LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE);
    ASSERT_NE(nullptr, hDe);
    EXPECT_EQ(L"Hallo", LoadString(hDe, 100));
    HMODULE hEn = KelProbeLoad(en.c_str());
    ASSERT_NE(nullptr, hEn);
    EXPECT_EQ(L"File not found.", LoadString(hEn, 101));
    EXPECT_EQ(nullptr, KelProbeLoad((folder.Path() + L"\\fr-FR\\ProbeRes.dll").c_str()));

    ASSERT_EQ(3u, loader.Loads().size());
    EXPECT_EQ(de, loader.Loads()[0].path);
    EXPECT_EQ(DWORD(0x22), loader.Loads()[0].flags);
    EXPECT_TRUE(loader.Loads()[0].ex);
    EXPECT_EQ(hDe, loader.Loads()[0].result);
    EXPECT_FALSE(loader.Loads()[1].ex);
    EXPECT_EQ(nullptr, loader.Loads()[2].result);
    EXPECT_EQ(2, loader.Outstanding());

    EXPECT_TRUE(KelProbeFree(hDe));
    EXPECT_TRUE(KelProbeFree(hEn));
    EXPECT_EQ(1, loader.FreeCount(hDe));
    EXPECT_EQ(1, loader.FreeCount(hEn));
    EXPECT_EQ(0, loader.Outstanding());
    // The test's own calls are not the probe's, and are not seen.
    FreeLibrary(LoadLibraryW(L"KelSystemTools.dll"));
    EXPECT_EQ(2u, loader.Frees().size());
}

TEST(KelTempModuleFolder, CultureFoldersAndCopiesGoAway)
{
    std::wstring path, copy;
    {
        KelTempModuleFolder folder({L"de-DE"});
        path = folder.Path();
        ASSERT_FALSE(path.empty());
        EXPECT_NE(INVALID_FILE_ATTRIBUTES, GetFileAttributesW((path + L"\\de-DE").c_str()));
        copy = folder.CopyFixture(KelFixturePath(kProbeResDe), L"", L"ProbeRes.dll");  // absolute source
        EXPECT_EQ(path + L"\\ProbeRes.dll", copy);
        EXPECT_TRUE(KelFileExists(copy));
        EXPECT_EQ(L"", folder.CopyFixture(L"fixtures\\NoSuch.dll", L"de-DE", L"x.dll"));
        KelTempModuleFolder other;
        EXPECT_NE(path, other.Path());
    }
    EXPECT_FALSE(KelFileExists(copy));
    EXPECT_EQ(INVALID_FILE_ATTRIBUTES, GetFileAttributesW(path.c_str()));
}

TEST(KelTestPaths, FixturesLieBelowTheExeFolder)
{
    EXPECT_TRUE(KelFileExists(KelTestExeFolder() + L"\\KelSystemTools.dll"));
    EXPECT_TRUE(KelFileExists(KelFixturePath(kProbeResEn)));
    EXPECT_FALSE(KelFileExists(KelFixturePath(L"fixtures")));
}

class KelScopedRegistryKeyTest : public KelRegistryKeyTest
{};

TEST_F(KelScopedRegistryKeyTest, FreshPerTestAndDeletedWithItsTree)
{
    EXPECT_EQ(L"Software\\KelResMgrTests\\KelScopedRegistryKeyTest.FreshPerTestAndDeletedWithItsTree", KeyPath());
    const std::wstring path = L"Software\\KelResMgrTests\\Scoped";
    {
        KelScopedRegistryKey key(L"Scoped");
        ASSERT_NE(nullptr, key.Get());
        const DWORD value = 7;
        ASSERT_EQ(ERROR_SUCCESS, RegSetValueExW(key.Get(), L"Left", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&value),
                                                sizeof value));
        HKEY child = nullptr;
        ASSERT_EQ(ERROR_SUCCESS, RegCreateKeyExW(key.Get(), L"Child\\Grandchild", 0, nullptr, 0, KEY_ALL_ACCESS,
                                                 nullptr, &child, nullptr));
        RegCloseKey(child);
    }
    HKEY gone = nullptr;
    EXPECT_EQ(ERROR_FILE_NOT_FOUND, RegOpenKeyExW(HKEY_CURRENT_USER, path.c_str(), 0, KEY_READ, &gone));

    // A key left behind by a crashed test is replaced by an empty one.
    HKEY stale = nullptr;
    ASSERT_EQ(ERROR_SUCCESS, RegCreateKeyExW(HKEY_CURRENT_USER, path.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr,
                                             &stale, nullptr));
    RegSetValueExW(stale, L"Stale", 0, REG_SZ, reinterpret_cast<const BYTE*>(L"x"), 4);
    RegCloseKey(stale);
    KelScopedRegistryKey fresh(L"Scoped");
    DWORD values = 99;
    ASSERT_EQ(ERROR_SUCCESS, RegQueryInfoKeyW(fresh.Get(), nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                                              &values, nullptr, nullptr, nullptr, nullptr));
    EXPECT_EQ(0u, values);
    // The fixture's own key is there for the test.
    EXPECT_NE(nullptr, Key());
}

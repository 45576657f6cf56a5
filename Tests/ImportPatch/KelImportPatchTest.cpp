// The shared import-table patch: which entries it takes, that only the patched
// module's calls are redirected, and that the entries are put back.
#include <KelImportPatch.h>

#include <gtest/gtest.h>

#include <windows.h>

namespace {

int g_nReplaced = 0;

// Loaded here, bound as any client binds it: this suite calls none of it.
HMODULE Library()
{
    static const HMODULE s_hLibrary = LoadLibraryW(L"KelResMgr.dll");
    return s_hLibrary;
}

LONG WINAPI CountedCloseKey(HKEY hKey)
{
    ++g_nReplaced;
    return RegCloseKey(hKey);
}

// The entry KelResMgr.dll holds for RegCloseKey right now.
const void* EntryOf(HMODULE hModule)
{
    KelImportPatch probe(hModule, "RegCloseKey", nullptr);
    return probe.Original();
}

}  // namespace

TEST(KelImportPatch, TakesTheFunctionOnlyFromTheNamedDll)
{
    const HMODULE hLibrary = Library();
    ASSERT_NE(hLibrary, nullptr);
    const void* pReal = EntryOf(hLibrary);
    ASSERT_NE(pReal, nullptr);
    const struct
    {
        const char* function;
        const char* fromDll;
        bool installed;
    } cases[] = {
        {"RegCloseKey", nullptr, true},
        {"RegCloseKey", "advapi32.dll", true},  // case ignored
        {"RegCloseKey", "KERNEL32.dll", false},
        {"NoSuchFunction", nullptr, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.function + std::string(" from ") + (c.fromDll != nullptr ? c.fromDll : "any"));
        {
            KelImportPatch patch(hLibrary, c.function, reinterpret_cast<const void*>(&CountedCloseKey), c.fromDll);
            EXPECT_EQ(patch.Installed(), c.installed);
            EXPECT_EQ(patch.Original(), c.installed ? pReal : nullptr);
        }
        EXPECT_EQ(EntryOf(hLibrary), pReal);
    }
}

TEST(KelImportPatch, RedirectsThePatchedModuleAlone)
{
    const HMODULE hLibrary = Library();
    const HMODULE hFramework = GetModuleHandleW(L"KelFramework.dll");
    ASSERT_NE(hLibrary, nullptr);
    // Null and data-file handles have no table to patch.
    EXPECT_FALSE(KelImportPatch(nullptr, "RegCloseKey", nullptr).Installed());
    EXPECT_FALSE(
        KelImportPatch(reinterpret_cast<HMODULE>(reinterpret_cast<ULONG_PTR>(hLibrary) | 2), "RegCloseKey", nullptr)
            .Installed());
    // The framework does not use the registry.
    EXPECT_FALSE(KelImportPatch(hFramework, "RegCloseKey", nullptr).Installed());

    g_nReplaced = 0;
    {
        KelImportPatch patch(hLibrary, "RegCloseKey", reinterpret_cast<const void*>(&CountedCloseKey));
        ASSERT_TRUE(patch.Installed());
        // This module's own calls reach the real function.
        HKEY hKey = nullptr;
        ASSERT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, L"Software", 0, KEY_READ, &hKey), ERROR_SUCCESS);
        RegCloseKey(hKey);
        EXPECT_EQ(g_nReplaced, 0);
    }
}

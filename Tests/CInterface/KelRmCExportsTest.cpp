// Every function KelResMgrC.h declares is exported by name from the built
// DLL: a declaration left out of KelResMgrC.def compiles and links in this
// build, and only fails a client at link time. The names come from the
// header itself (read by the build into KelRmCDeclared.inc).
#include <gtest/gtest.h>

#include <windows.h>

#include <string>

namespace {

const char* const kDeclared[] = {
#include "KelRmCDeclared.inc"
};

TEST(CInterfaceExports, EveryDeclaredFunctionIsExportedByName)
{
    // Each KELRMC_API line of the header is one declaration the list has: a
    // declaration the build could not read fails here rather than being skipped.
    EXPECT_EQ(static_cast<size_t>(KEL_RMC_DECLARATION_LINES), sizeof kDeclared / sizeof kDeclared[0]);
    HMODULE hDll = LoadLibraryW(KEL_RMC_DLL_NAME);
    ASSERT_NE(nullptr, hDll);
    std::string missing;
    for (const char* pszName : kDeclared) {
        if (GetProcAddress(hDll, pszName) == nullptr)
            missing += std::string(" ") + pszName;
    }
    EXPECT_EQ("", missing) << "declared in KelResMgrC.h, not exported by KelResMgrC.def";
    FreeLibrary(hDll);
}

}  // namespace

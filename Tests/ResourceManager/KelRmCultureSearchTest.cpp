// The search for a module's resource DLL, observed through registration: the
// files tried in their order, the file that wins, and the one box per search
// that finds nothing.
#include "KelRmTestSupport.h"

#include <vector>

namespace {

const wchar_t kSearchSource[] = L"Src\\ResourceObjects\\KelRmCulture";

// Registers the own DLL under a first key, so that a later registration's
// loads are the client's alone.
class CultureSearch : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(ui.Applied());
        ASSERT_TRUE(boxes.Installed());
        ASSERT_TRUE(loads.Installed());
        ASSERT_NE(0, KelRmRegisterResourceDll(CString(L"Warmup"), CString(L"KelRmPlain"), CString(L"C:\\nowhere")));
        boxes.Clear();
        loads.Clear();
        checks.Clear();
    }

    KelUiCultureOverride ui{L"de-DE"};
    KelCheckRecorder checks;
    KelMessageBoxCapture boxes;
    KelLoaderRecorder loads;
};

TEST_F(CultureSearch, TriesRequestedUiFallbackPlainAndTrimmedNamesInOrder)
{
    KelTempModuleFolder folder;
    KelCultureContext context = KelCreateCultureContext(L"fr-FR", nullptr, L"it-IT");
    ASSERT_NE(nullptr, context);

    EXPECT_TRUE(KelRmRegisterCultureResourceDllW(L"Core", folder.Path().c_str(), L"Core", context));

    const std::vector<std::wstring> expected = {
        folder.Path() + L"\\fr-FR\\CoreRes.dll",  // requested
        folder.Path() + L"\\de-DE\\CoreRes.dll",  // user interface
        folder.Path() + L"\\it-IT\\CoreRes.dll",  // fallback
        L"CoreRes.dll",                           // plain name, system search
        L"Cor",                                   // "Res.dll" trimmed as a set of characters
    };
    EXPECT_EQ(expected, loads.Paths());
    const DWORD expectedFlags = KelPlatformTest(1) ? (LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE) : 0;
    for (const KelRecordedLoad& load : loads.Loads()) {
        EXPECT_EQ(expectedFlags, load.flags) << KelNarrow(load.path);
    }

    ASSERT_EQ(1u, boxes.Count()) << KelRmDescribeBoxes(boxes);
    const KelCapturedBox& box = boxes.Boxes()[0];
    EXPECT_EQ(L"CoreRes.dll not found.", box.text);
    EXPECT_EQ(kCaption, box.caption);
    EXPECT_EQ(static_cast<UINT>(MB_OK | MB_ICONEXCLAMATION), box.style);
    EXPECT_EQ(nullptr, box.owner);

    const KelRecordedCheck* pCheck = checks.Find(L"!\"Resource dll not found.\"");
    ASSERT_NE(nullptr, pCheck) << checks.Describe();
    EXPECT_EQ(kSearchSource, pCheck->source);
    EXPECT_EQ(12, pCheck->category);

    // Registered all the same, without a DLL.
    checks.Clear();
    EXPECT_TRUE(KelRmTestIsRegistered(L"Core"));
    EXPECT_EQ(L"", KelRmTestDllPath(L"Core"));
    EXPECT_TRUE(checks.Has(L"!DllPath.IsEmpty()")) << checks.Describe();
    EXPECT_EQ(nullptr, KelRmTestInstance(L"Core"));
    EXPECT_TRUE(checks.Has(L"hInst != NULL")) << checks.Describe();
    KelDestroyCultureContext(context);
}

TEST_F(CultureSearch, FirstFileTriedIsFolderUiCultureAndFileName)
{
    const std::wstring fixtures = KelRmFixtureFolder();
    EXPECT_NE(0, KelRmRegisterResourceDll(CString(L"Core"), CString(L"Core"), CString(fixtures.c_str())));

    const std::wstring path = fixtures + L"\\de-DE\\CoreRes.dll";
    ASSERT_EQ(std::vector<std::wstring>{path}, loads.Paths());
    EXPECT_EQ(path, KelRmTestDllPath(L"Core"));
    EXPECT_EQ(0u, boxes.Count()) << KelRmDescribeBoxes(boxes);

    KelRmCString text;
    EXPECT_NE(0, text.LoadStringW(CString(L"core"), IDS_FIX_CULTURE));
    EXPECT_EQ(L"Kern de-DE, Grüße", std::wstring(text.GetString()));
}

TEST_F(CultureSearch, CultureWithoutFolderFallsBack)
{
    KelTempModuleFolder folder({L"en-US"});
    ASSERT_FALSE(folder.CopyFixture(KelRmFixtureFolder() + L"\\en-US\\CoreRes.dll", L"en-US", L"CoreRes.dll").empty());
    KelUiCultureOverride italian(L"it-IT");

    EXPECT_NE(0, KelRmRegisterResourceDll(CString(L"Core"), CString(L"Core"), CString(folder.Path().c_str())));

    const std::vector<std::wstring> expected = {folder.Path() + L"\\it-IT\\CoreRes.dll",
                                                folder.Path() + L"\\en-US\\CoreRes.dll"};
    EXPECT_EQ(expected, loads.Paths());
    EXPECT_EQ(expected[1], KelRmTestDllPath(L"Core"));
    EXPECT_EQ(0u, boxes.Count()) << KelRmDescribeBoxes(boxes);
}

TEST_F(CultureSearch, SystemSearchNamesAreReportedAndKeptAsThePath)
{
    struct Case
    {
        const wchar_t* baseName;
        const wchar_t* loadedName;
        const wchar_t* check;
    };
    const Case cases[] = {
        {L"KelRmPlain", L"KelRmPlainRes.dll",
         L"!\"Loading resource dll with unknown culture from standard search locations, not recommend.\""},
        {L"TrimCore", L"TrimCor",
         L"!\"Loading resource dll with specific full file name from standard search locations, deprecated.\""},
    };
    KelTempModuleFolder folder;
    for (const Case& c : cases) {
        SCOPED_TRACE(KelNarrow(c.baseName));
        checks.Clear();
        EXPECT_NE(0,
                  KelRmRegisterResourceDll(CString(c.baseName), CString(c.baseName), CString(folder.Path().c_str())));
        EXPECT_EQ(c.loadedName, KelRmTestDllPath(c.baseName));
        const KelRecordedCheck* pCheck = checks.Find(c.check);
        ASSERT_NE(nullptr, pCheck) << checks.Describe();
        EXPECT_EQ(12, pCheck->category);
        KelRmCString text;
        EXPECT_NE(0, text.LoadStringW(CString(c.baseName), IDS_FIX_CULTURE, FALSE));
    }
    EXPECT_EQ(0u, boxes.Count()) << KelRmDescribeBoxes(boxes);
}

TEST_F(CultureSearch, FolderTooLongForAPathEndsInTheNotFoundBox)
{
    // 300 characters: no culture path fits the 260-character buffers.
    const std::wstring folder = L"C:\\" + std::wstring(297, L'x');
    EXPECT_NE(0, KelRmRegisterResourceDll(CString(L"Long"), CString(L"LongCore"), CString(folder.c_str())));

    // Only the names the system search gets; no cut-off or empty path.
    const std::vector<std::wstring> expected = {L"LongCoreRes.dll", L"LongCor"};
    EXPECT_EQ(expected, loads.Paths());
    ASSERT_EQ(1u, boxes.Count()) << KelRmDescribeBoxes(boxes);
    EXPECT_EQ(L"LongCoreRes.dll not found.", boxes.Boxes()[0].text);
    EXPECT_TRUE(KelRmTestIsRegistered(L"Long"));
}

}  // namespace

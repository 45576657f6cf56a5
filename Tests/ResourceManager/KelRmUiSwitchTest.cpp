// Switching the UI culture while the application runs: every module
// registered without a culture context of its own moves to the DLL of the
// new culture (the library's own texts too), the listeners hear of it once
// everything has moved, and a DLL switched away from is freed once.
#include "KelRmTestHarness.h"

#include <atomic>
#include <string>
#include <thread>
#include <vector>

namespace {

struct Heard
{
    std::vector<std::wstring> cultures;
    std::vector<std::wstring> texts;  // Core's culture string, read in the listener
};

void Listen(void* pContext, const wchar_t* pszCulture)
{
    Heard* pHeard = static_cast<Heard*>(pContext);
    pHeard->cultures.push_back(pszCulture);
    KelRmCString text;
    text.LoadStringW(CString(L"Core"), IDS_FIX_CULTURE, FALSE);
    pHeard->texts.push_back(text.GetString());
}

class UiSwitch : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(KelSetUiCulture(L"de-DE"));
        ASSERT_TRUE(boxes.Installed());
        ASSERT_TRUE(loads.Installed());
        ASSERT_TRUE(KelAddUiCultureListener(&Listen, &heard));
    }
    void TearDown() override
    {
        KelRemoveUiCultureListener(&Listen, &heard);
        KelClearUiCulture();
    }

    KelPreferredUiCulturesOverride preferred{std::initializer_list<const wchar_t*>{}};
    KelCheckRecorder checks;
    KelMessageBoxCapture boxes;
    KelLoaderRecorder loads;
    Heard heard;
};

std::wstring CoreText()
{
    KelRmCString text;
    text.LoadStringW(CString(L"Core"), IDS_FIX_CULTURE, FALSE);
    return text.GetString();
}

TEST_F(UiSwitch, ModulesMoveToTheNewCultureBeforeTheListenersHear)
{
    const std::wstring fixtures = KelRmFixtureFolder();
    ASSERT_NE(0, KelRmRegisterResourceDll(CString(L"Core"), CString(L"Core"), CString(fixtures.c_str())));
    KelCultureContext context = KelCreateCultureContext(L"de-DE", nullptr, nullptr);
    ASSERT_TRUE(KelRmRegisterCultureResourceDllW(L"Pinned", fixtures.c_str(), L"Core", context));
    const HINSTANCE hGerman = KelRmTestInstance(L"Core");
    EXPECT_EQ(L"Kern de-DE, Grüße", CoreText());
    EXPECT_NE(std::wstring::npos, KelRmTestDllPath(L"KelResMgr70").find(L"\\de-DE\\"));

    EXPECT_TRUE(KelSwitchUiCulture(L"en-US"));
    EXPECT_EQ(L"Core en-US", CoreText());
    EXPECT_EQ(fixtures + L"\\en-US\\CoreRes.dll", KelRmTestDllPath(L"Core"));
    // The library's own texts follow; a module with a context of its own
    // stays.
    EXPECT_NE(std::wstring::npos, KelRmTestDllPath(L"KelResMgr70").find(L"\\en-US\\"));
    EXPECT_EQ(fixtures + L"\\de-DE\\CoreRes.dll", KelRmTestDllPath(L"Pinned"));
    EXPECT_EQ(1, loads.FreeCount(hGerman));
    ASSERT_EQ(std::vector<std::wstring>{L"en-US"}, heard.cultures);
    EXPECT_EQ(std::vector<std::wstring>{L"Core en-US"}, heard.texts);

    // Not a culture: nothing changes, nobody hears.
    EXPECT_FALSE(KelSwitchUiCulture(L"..\\x"));
    EXPECT_EQ(L"Core en-US", CoreText());
    EXPECT_EQ(1u, heard.cultures.size());
    // A removed listener hears nothing more.
    EXPECT_TRUE(KelRemoveUiCultureListener(&Listen, &heard));
    EXPECT_FALSE(KelRemoveUiCultureListener(&Listen, &heard));
    EXPECT_TRUE(KelSwitchUiCulture(L"de-DE"));
    EXPECT_EQ(L"Kern de-DE, Grüße", CoreText());
    EXPECT_EQ(1u, heard.cultures.size());
    EXPECT_EQ(0u, boxes.Count()) << KelRmDescribeBoxes(boxes);

    KelRmUnregisterResourceDll(CString(L"Pinned"));
    KelRmUnregisterResourceDll(CString(L"Core"));
    KelDestroyCultureContext(context);
    EXPECT_EQ(0, loads.Outstanding());
}

TEST_F(UiSwitch, ModuleWhoseNewSearchFindsNothingKeepsItsDll)
{
    KelTempModuleFolder folder;
    ASSERT_FALSE(folder.CopyFixture(L"fixtures\\de-DE\\CoreRes.dll", L"de-DE", L"CoreRes.dll").empty());
    ASSERT_NE(0, KelRmRegisterResourceDll(CString(L"Core"), CString(L"Core"), CString(folder.Path().c_str())));
    boxes.Clear();

    EXPECT_TRUE(KelSwitchUiCulture(L"fr-FR"));
    // The usual report of a search that finds nothing, and the old text.
    ASSERT_EQ(1u, boxes.Count()) << KelRmDescribeBoxes(boxes);
    EXPECT_EQ(L"CoreRes.dll not found.", boxes.Boxes()[0].text);
    EXPECT_EQ(L"Kern de-DE, Grüße", CoreText());
    EXPECT_EQ(folder.Path() + L"\\de-DE\\CoreRes.dll", KelRmTestDllPath(L"Core"));
    EXPECT_EQ(std::vector<std::wstring>{L"Kern de-DE, Grüße"}, heard.texts);
    KelRmUnregisterResourceDll(CString(L"Core"));
    EXPECT_EQ(0, loads.Outstanding());
}

// A check handler that switches again while a switch searches: the second
// switch is done after the first, on the same thread, without waiting for
// itself.
BOOL SwitchBack(void* pContext, const wchar_t*, int, const wchar_t*, int)
{
    int* pCalls = static_cast<int*>(pContext);
    if ((*pCalls)++ == 0) {
        KelSwitchUiCulture(L"de-DE");
    }
    return FALSE;
}

TEST_F(UiSwitch, HandlerMaySwitchAgainDuringASwitch)
{
    KelTempModuleFolder folder;
    ASSERT_FALSE(folder.CopyFixture(L"fixtures\\de-DE\\CoreRes.dll", L"de-DE", L"CoreRes.dll").empty());
    ASSERT_NE(0, KelRmRegisterResourceDll(CString(L"Core"), CString(L"Core"), CString(folder.Path().c_str())));
    int nCalls = 0;
    KelInstallCheckHandler(&SwitchBack, &nCalls);
    // Nothing for fr-FR: the search reports, and the handler switches back.
    EXPECT_TRUE(KelSwitchUiCulture(L"fr-FR"));
    KelRemoveCheckHandler(&SwitchBack, &nCalls);
    EXPECT_GE(nCalls, 1);
    EXPECT_EQ(std::wstring(L"de-DE"), KelGetUiCultureOverride());
    EXPECT_EQ(L"Kern de-DE, Grüße", CoreText());
    KelRmUnregisterResourceDll(CString(L"Core"));
    EXPECT_EQ(0, loads.Outstanding());
}

// Eight threads load while the culture switches back and forth: every text
// is one of the two cultures', and every DLL loaded is freed exactly once.
TEST_F(UiSwitch, SwitchesUnderEightLoadingThreads)
{
    const std::wstring fixtures = KelRmFixtureFolder();
    std::vector<CString> keys;
    for (int i = 0; i < 16; ++i) {
        keys.push_back(CString((L"Core" + std::to_wstring(i)).c_str()));
        ASSERT_NE(0, KelRmRegisterResourceDll(keys.back(), CString(L"Core"), CString(fixtures.c_str())));
    }
    std::atomic<bool> stop{false};
    std::atomic<int> nWrong{0};
    std::atomic<long> nLoads{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < 8; ++t) {
        threads.emplace_back([&, t] {
            KelRmCString text;
            for (int i = 0; !stop.load(); ++i) {
                const CString& key = keys[static_cast<size_t>(t + i) % keys.size()];
                if (text.LoadStringW(key, IDS_FIX_CULTURE, FALSE) == 0 ||
                    (text != L"Core en-US" && text != L"Kern de-DE, Grüße")) {
                    ++nWrong;
                }
                ++nLoads;
            }
        });
    }
    for (int i = 0; i < 40; ++i) {
        EXPECT_TRUE(KelSwitchUiCulture(i % 2 == 0 ? L"en-US" : L"de-DE"));
    }
    stop = true;
    for (std::thread& thread : threads) {
        thread.join();
    }
    EXPECT_EQ(0, nWrong.load());
    EXPECT_GT(nLoads.load(), 0);
    EXPECT_EQ(40u, heard.cultures.size());
    for (const CString& key : keys) {
        KelRmUnregisterResourceDll(key);
    }
    size_t nLoaded = 0;
    for (const KelRecordedLoad& load : loads.Loads()) {
        nLoaded += load.result != nullptr;
    }
    EXPECT_EQ(nLoaded, loads.Frees().size());
    EXPECT_EQ(0, loads.Outstanding());
    EXPECT_EQ(0u, boxes.Count()) << KelRmDescribeBoxes(boxes);
}

}  // namespace

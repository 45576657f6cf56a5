// The string loaders when the library's own resource DLL is missing: the
// not-found texts come from the built-in formats, and the fallback box is
// shown once per process, before the first of them.
#include "KelRmTestHarness.h"

namespace {

class NoOwnResources : public KelRmCoreClientTest
{
protected:
    void SetUp() override
    {
        ASSERT_FALSE(KelFileExists(KelRmOwnResourceDll()));
        ASSERT_NO_FATAL_FAILURE(RegisterCore());
        boxes.Clear();
    }
};

TEST_F(NoOwnResources, ByKeyShowsTheFallbackOnlyTheFirstTime)
{
    const std::wstring notFound = L"Can not find the resource string \nnumber 7 in resource Core.";
    KelRmCString text;
    EXPECT_EQ(0, text.LoadStringW(key, IDS_FIX_MISSING));
    EXPECT_EQ((std::vector<std::wstring>{kFallbackText, notFound}), TakeTexts());
    EXPECT_EQ(0, text.LoadStringW(key, IDS_FIX_MISSING));
    EXPECT_EQ(std::vector<std::wstring>{notFound}, TakeTexts());
}

TEST_F(NoOwnResources, ByInstanceShowsUpToThreeBoxesTheFirstTime)
{
    // The own text 25153 is itself loaded by key, so its failure is reported
    // by the by-key loader before the by-instance message.
    const std::wstring ownNotFound = L"Can not find the resource string \nnumber 25153 in resource KelResMgr70.";
    const std::wstring notFound = L"Can not find the resource string \nnumber 7 in resource " +
                                  std::to_wstring(static_cast<int>(reinterpret_cast<INT_PTR>(hCore))) + L".";
    KelRmCString text;
    EXPECT_EQ(0, text.LoadStringW(hCore, IDS_FIX_MISSING));
    EXPECT_EQ((std::vector<std::wstring>{kFallbackText, ownNotFound, notFound}), TakeTexts());
    EXPECT_EQ(0, text.LoadStringW(hCore, IDS_FIX_MISSING));
    EXPECT_EQ((std::vector<std::wstring>{ownNotFound, notFound}), TakeTexts());
}

TEST_F(NoOwnResources, StringsOfTheClientStillLoad)
{
    KelRmCString text;
    EXPECT_NE(0, text.LoadStringW(key, IDS_FIX_CULTURE));
    EXPECT_EQ(L"Core en-US", std::wstring(text.GetString()));
    EXPECT_TRUE(TakeTexts().empty());
}

}  // namespace

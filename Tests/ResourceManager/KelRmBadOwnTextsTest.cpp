// The string loaders when the library's own not-found texts load but cannot
// be formatted: the box then shows the built-in format, the failure does not
// escape the loader, and the next failure is reported the same way.
#include "KelRmTestHarness.h"

namespace {

class BadOwnTexts : public KelRmCoreClientTest
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(ui.Applied());
        ASSERT_TRUE(KelFileExists(KelRmOwnResourceDll()));
        ASSERT_NO_FATAL_FAILURE(RegisterCore());
        ASSERT_EQ(0u, boxes.Count()) << KelRmDescribeBoxes(boxes);
    }
};

TEST_F(BadOwnTexts, LoadersFallBackToTheBuiltInFormatEveryTime)
{
    const std::wstring byKey = L"Can not find the resource string \nnumber 7 in resource Core.";
    const std::wstring byInstance = L"Can not find the resource string \nnumber 7 in resource " +
                                    std::to_wstring(static_cast<int>(reinterpret_cast<INT_PTR>(hCore))) + L".";
    // Twice each: a guard flag left set by the first failure would turn the
    // second into a nested load with a fallback box or no box at all.
    for (int i = 0; i < 2; ++i) {
        SCOPED_TRACE(i);
        KelRmCString text;
        EXPECT_EQ(0, text.LoadStringW(key, IDS_FIX_MISSING));
        EXPECT_EQ(std::vector<std::wstring>{byKey}, TakeTexts());
        EXPECT_EQ(0, text.LoadStringW(hCore, IDS_FIX_MISSING));
        EXPECT_EQ(std::vector<std::wstring>{byInstance}, TakeTexts());
    }
    // The own texts that need no formatting still serve.
    KelRmShowOwnError(1, KEL_RM_IDS_EMPTY_MODULE_KEY);
    EXPECT_EQ(std::vector<std::wstring>{L"Empty module key."}, TakeTexts());
}

}  // namespace

// Where no one can answer a box: the application's box handler gets the
// library's boxes instead, a window station nobody sees gets none, and a
// check or box handler that calls the library again ends.
#include "KelRmTestHarness.h"

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

namespace {

struct Delivered
{
    std::vector<KelCapturedBox> boxes;
    BOOL bHandled = TRUE;
};

BOOL TakeBox(void* pContext, const wchar_t* pszText, const wchar_t* pszCaption, UINT uStyle)
{
    Delivered* pDelivered = static_cast<Delivered*>(pContext);
    pDelivered->boxes.push_back(KelCapturedBox{nullptr, pszText, pszCaption, uStyle});
    return pDelivered->bHandled;
}

class BoxHandler : public KelRmCoreClientTest
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(ui.Applied());
        ASSERT_TRUE(boxes.Installed());
        ASSERT_NO_FATAL_FAILURE(RegisterCore());
    }
    void TearDown() override
    {
        KelSetMessageBoxHandler(nullptr, nullptr);
        KelRmUnregisterResourceDll(key);
    }
};

TEST_F(BoxHandler, HandlerGetsEachBoxInsteadOfTheScreen)
{
    Delivered delivered;
    EXPECT_EQ(nullptr, KelSetMessageBoxHandler(&TakeBox, &delivered));
    KelRmCString text;
    EXPECT_EQ(0, text.LoadStringW(key, IDS_FIX_MISSING));
    // The culture search's box takes the same road.
    EXPECT_NE(0, KelRmRegisterResourceDll(CString(L"Nowhere"), CString(L"Nowhere"), CString(L"C:\\nowhere")));
    KelRmUnregisterResourceDll(CString(L"Nowhere"));

    EXPECT_EQ(0u, boxes.Count()) << KelRmDescribeBoxes(boxes);
    ASSERT_EQ(2u, delivered.boxes.size());
    EXPECT_EQ(L"Cannot find the resource string\r\nnumber 7 of the module Core.", delivered.boxes[0].text);
    EXPECT_EQ(L"NowhereRes.dll not found.", delivered.boxes[1].text);
    for (const KelCapturedBox& box : delivered.boxes) {
        EXPECT_EQ(kCaption, box.caption);
        EXPECT_EQ(static_cast<UINT>(MB_OK | MB_ICONEXCLAMATION), box.style);
    }
    EXPECT_EQ(&TakeBox, KelSetMessageBoxHandler(nullptr, nullptr));
}

TEST_F(BoxHandler, DeclinedBoxIsShown)
{
    Delivered delivered;
    delivered.bHandled = FALSE;
    KelSetMessageBoxHandler(&TakeBox, &delivered);
    KelRmCString text;
    EXPECT_EQ(0, text.LoadStringW(key, IDS_FIX_MISSING));
    EXPECT_EQ(1u, delivered.boxes.size());
    EXPECT_EQ(1u, boxes.Count()) << KelRmDescribeBoxes(boxes);
}

// A service's window station: nobody could answer, so no box; the text goes
// to the check reporter (and the debugger output).
TEST_F(BoxHandler, NoBoxOnAWindowStationNobodySees)
{
    HWINSTA hOld = GetProcessWindowStation();
    HWINSTA hHidden = CreateWindowStationW(L"KelRmHiddenStation", 0, WINSTA_ALL_ACCESS, nullptr);
    if (hHidden == nullptr || !SetProcessWindowStation(hHidden)) {
        GTEST_SKIP() << "no second window station here";
    }
    KelCheckRecorder checks;
    KelRmCString text;
    EXPECT_EQ(0, text.LoadStringW(key, IDS_FIX_MISSING));
    SetProcessWindowStation(hOld);
    CloseWindowStation(hHidden);

    EXPECT_EQ(0u, boxes.Count()) << KelRmDescribeBoxes(boxes);
    EXPECT_TRUE(checks.Has(std::wstring(kCaption) + L": Cannot find the resource string\r\nnumber 7 of the module Core."))
        << checks.Describe();
}

// A desktop nothing draws (the tests' own, under Wine's null graphics driver,
// which still calls its station visible): no box, which would wait for ever
// for an answer nobody can give; the text goes to the check reporter. A
// handler still gets the box first.
TEST_F(BoxHandler, NoBoxWhereNoWindowCanBeSeen)
{
    KelScreenlessDesktop screenless;
    const HWND hDesktop = GetDesktopWindow();
    if (hDesktop == nullptr || GetPropW(hDesktop, L"__wine_display_device_guid") == nullptr) {
        GTEST_SKIP() << "this desktop is not one of Wine's";
    }
    KelCheckRecorder checks;
    KelRmCString text;
    EXPECT_EQ(0, text.LoadStringW(key, IDS_FIX_MISSING));
    EXPECT_EQ(0u, boxes.Count()) << KelRmDescribeBoxes(boxes);
    EXPECT_TRUE(checks.Has(std::wstring(kCaption) + L": Cannot find the resource string\r\nnumber 7 of the module Core."))
        << checks.Describe();

    Delivered delivered;
    KelSetMessageBoxHandler(&TakeBox, &delivered);
    EXPECT_EQ(0, text.LoadStringW(key, IDS_FIX_MISSING));
    EXPECT_EQ(1u, delivered.boxes.size());
    EXPECT_EQ(0u, boxes.Count()) << KelRmDescribeBoxes(boxes);
}

// A box handler that loads a missing string itself gets no box of its own.
BOOL LoadMissingAgain(void* pContext, const wchar_t*, const wchar_t*, UINT)
{
    ++*static_cast<int*>(pContext);
    KelRmCString text;
    text.LoadStringW(CString(L"Core"), IDS_FIX_MISSING);
    return TRUE;
}

TEST_F(BoxHandler, HandlerThatLoadsAMissingStringEnds)
{
    int nCalls = 0;
    KelSetMessageBoxHandler(&LoadMissingAgain, &nCalls);
    KelRmCString text;
    EXPECT_EQ(0, text.LoadStringW(key, IDS_FIX_MISSING));
    EXPECT_EQ(1, nCalls);
    EXPECT_EQ(0u, boxes.Count()) << KelRmDescribeBoxes(boxes);
}

// A check handler that calls the by-key loader while no module is
// registered: each of its reports would come back to it.
struct Reentry
{
    int nDepth = 0;
    int nMaxDepth = 0;
    int nCalls = 0;
};

BOOL CallTheLibraryAgain(void* pContext, const wchar_t*, int, const wchar_t*, int)
{
    Reentry* pReentry = static_cast<Reentry*>(pContext);
    ++pReentry->nCalls;
    pReentry->nMaxDepth = std::max(pReentry->nMaxDepth, ++pReentry->nDepth);
    KelRmCString text;
    text.LoadStringW(CString(L"Core"), IDS_FIX_CULTURE);
    KelRmResourceManager::GetInstance();
    KelRmUnregisterResourceDll(CString(L"Core"));
    --pReentry->nDepth;
    return FALSE;
}

TEST(CheckHandlerReentry, NoModuleRegisteredEndsAfterOneReport)
{
    KelMessageBoxCapture boxes;
    ASSERT_TRUE(boxes.Installed());
    Reentry reentry;
    KelInstallCheckHandler(&CallTheLibraryAgain, &reentry);
    KelRmCString text;
    EXPECT_EQ(0, text.LoadStringW(CString(L"Core"), IDS_FIX_CULTURE));
    EXPECT_EQ(nullptr, KelRmResourceManager::GetInstance());
    KelRemoveCheckHandler(&CallTheLibraryAgain, &reentry);
    EXPECT_EQ(1, reentry.nMaxDepth);
    EXPECT_EQ(2, reentry.nCalls);
    EXPECT_GE(boxes.Count(), 1u);
    // Still here: the last line of a test that did not overflow its stack.
    std::printf("re-entry ended\n");
}

}  // namespace

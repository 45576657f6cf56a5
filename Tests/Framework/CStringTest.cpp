#include <KelFrameworkString.h>
#include <KelFrameworkException.h>

#include <gtest/gtest.h>

TEST(CString, FormatFollowsTheWindowsRuntime)
{
    CString s;
    s.Format(L"%s (%lu)", L"Name", 2UL);
    EXPECT_STREQ(L"Name (2)", s.GetString());
}

TEST(CString, CopiesAreIndependentAfterAChange)
{
    CString a(L"abc");
    CString b(a);
    b.SetAt(0, L'x');
    EXPECT_STREQ(L"abc", a.GetString());
    EXPECT_STREQ(L"xbc", b.GetString());
}

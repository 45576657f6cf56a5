/*
 * Drives the character tests of KelRmCString through pointers to members, so that one table of
 * expectations covers a buffer family, which looks at the whole length, and a character family,
 * which ends at the first NUL. Fixed rows cover ASCII, and other characters are compared with what
 * the platform reports at run time. A further test puts its own functions in place of two platform
 * calls of KelResMgr.dll, to make chosen queries fail and to count them; these functions reach the
 * current plan through a global that must be set around each call.
 */
#include <KelRmCString.h>

#include <KelTestHarness.h>

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

typedef BOOL (KelRmCString::*Classifier)(int) const;

// One column of the expectations: the same question in both families. The bit and bOne fields
// serve the locale test only, since the ASCII rows spell out their numbers. For IsPrint the bit is
// C1_CNTRL, the class that makes the answer 0, so it is read the other way round.
struct Member
{
    const char* name;
    Classifier buffer;
    Classifier chars;
    WORD bit;   // 0: no platform class (IsTab)
    bool bOne;  // answers exactly 1 instead of the bit
};

// Column order of the expectation rows below.
const Member kMembers[] = {
    {"IsAlnum", &KelRmCString::IsAlnum, &KelRmCString::CharIsAlnum, C1_ALPHA | C1_DIGIT, true},
    {"IsAlpha", &KelRmCString::IsAlpha, &KelRmCString::CharIsAlpha, C1_ALPHA, false},
    {"IsBlank", &KelRmCString::IsBlank, &KelRmCString::CharIsBlank, C1_BLANK, false},
    {"IsCntrl", &KelRmCString::IsCntrl, &KelRmCString::CharIsCntrl, C1_CNTRL, false},
    {"IsDigit", &KelRmCString::IsDigit, &KelRmCString::CharIsDigit, C1_DIGIT, false},
    {"IsLower", &KelRmCString::IsLower, &KelRmCString::CharIsLower, C1_LOWER, false},
    {"IsPrint", &KelRmCString::IsPrint, &KelRmCString::CharIsPrint, C1_CNTRL, true},
    {"IsPunct", &KelRmCString::IsPunct, &KelRmCString::CharIsPunct, C1_PUNCT, false},
    {"IsTab", &KelRmCString::IsTab, &KelRmCString::CharIsTab, 0, true},
    {"IsUpper", &KelRmCString::IsUpper, &KelRmCString::CharIsUpper, C1_UPPER, false},
    {"IsWhiteSpace", &KelRmCString::IsWhiteSpace, &KelRmCString::CharIsWhiteSpace, C1_SPACE, false},
    {"IsXDigit", &KelRmCString::IsXDigit, &KelRmCString::CharIsXDigit, C1_XDIGIT, false},
};
// Sizes the expected array of each row. A member added to the table needs a new value at the same
// place in every row: a row left short still compiles and has its last columns filled with 0.
constexpr size_t kColumns = sizeof(kMembers) / sizeof(kMembers[0]);

struct Row
{
    const wchar_t* text;
    // Also takes positions outside the text, such as -1, the length itself (3 for "a1 ") or 5 in
    // an empty string; the expected answer there is 0 in every column.
    int nPos;
    // Holds the exact return value, not just true or false. For 'a' that is 0x100 under Alpha, 2
    // under Lower and 0x80 under XDigit. The 1 under Upper for 'F' is the bit C1_UPPER, while a 1
    // under Alnum, Print or Tab is a plain yes.
    BOOL expected[kColumns];
};

// ASCII classes are the same in every locale.
// clang-format off
//                      Alnum Alpha  Blank Cntrl Digit Lower Print Punct Tab Upper Space XDigit
const Row kRows[] = {
    {L"a1 ", 0,        {1, 0x100, 0,    0,    0,    2,    1,    0,    0,  0,    0,    0x80}},
    {L"a1 ", 1,        {1, 0,     0,    0,    4,    0,    1,    0,    0,  0,    0,    0x80}},
    {L"a1 ", 2,        {0, 0,     0x40, 0,    0,    0,    1,    0,    0,  0,    8,    0}},
    {L"a1 ", 3,        {0, 0,     0,    0,    0,    0,    0,    0,    0,  0,    0,    0}},
    {L"a1 ", -1,       {0, 0,     0,    0,    0,    0,    0,    0,    0,  0,    0,    0}},
    {L"F", 0,          {1, 0x100, 0,    0,    0,    0,    1,    0,    0,  1,    0,    0x80}},
    {L"g", 0,          {1, 0x100, 0,    0,    0,    2,    1,    0,    0,  0,    0,    0}},
    {L"\t", 0,         {0, 0,     0x40, 0x20, 0,    0,    0,    0,    1,  0,    8,    0}},
    {L"-", 0,          {0, 0,     0,    0,    0,    0,    1,    0x10, 0,  0,    0,    0}},
    {L"", 0,           {0, 0,     0,    0,    0,    0,    0,    0,    0,  0,    0,    0}},
    {L"", -1,          {0, 0,     0,    0,    0,    0,    0,    0,    0,  0,    0,    0}},
    {L"", 5,           {0, 0,     0,    0,    0,    0,    0,    0,    0,  0,    0,    0}},
};
// clang-format on

TEST(KelRmCStringClassifyTest, BothFamiliesAnswerTheClassBitOrOne)
{
    for (const Row& row : kRows) {
        const KelRmCString str(row.text);
        for (size_t i = 0; i < kColumns; ++i) {
            SCOPED_TRACE(::testing::Message() << kMembers[i].name << " of '" << row.text << "' at " << row.nPos);
            // None of the row texts has an embedded NUL, so the two families see the same length
            // and must give the same number.
            EXPECT_EQ(row.expected[i], (str.*kMembers[i].buffer)(row.nPos));
            EXPECT_EQ(row.expected[i], (str.*kMembers[i].chars)(row.nPos));
        }
    }
}

// Beyond ASCII the answer depends on the locale: expect exactly what the
// platform reports for the user's locale.
TEST(KelRmCStringClassifyTest, FollowsThePlatformForTheUsersLocale)
{
    const wchar_t samples[] = {0x00E9, 0x00C9, 0x0660, 0x00A0, 0x00BF, 0x0085, 0x4E00};
    for (wchar_t ch : samples) {
        WORD type = 0;
        // Without a type the expectations below would be built from 0, hence the assertion. The
        // count 1 is passed because the single character has no NUL behind it.
        ASSERT_NE(0, GetStringTypeExW(GetUserDefaultLCID(), CT_CTYPE1, &ch, 1, &type));
        const KelRmCString str(std::wstring(1, ch).c_str());
        for (const Member& m : kMembers) {
            // IsTab has no platform class to compare with; the ASCII rows cover it.
            if (m.bit == 0)
                continue;
            SCOPED_TRACE(::testing::Message() << m.name << " of U+" << std::hex << static_cast<unsigned>(ch));
            BOOL expected;
            // Must come before the bOne branch: IsPrint has bOne set too, but answers 1 when its
            // bit is absent.
            if (m.buffer == &KelRmCString::IsPrint) {
                expected = (type & C1_CNTRL) == 0 ? 1 : 0;
            } else if (m.bOne) {
                expected = (type & m.bit) != 0 ? 1 : 0;
            } else {
                // The remaining members hand back the masked bit, so a letter must give 0x100 from
                // IsAlpha and not 1.
                expected = type & m.bit;
            }
            EXPECT_EQ(expected, (str.*m.buffer)(0));
            EXPECT_EQ(expected, (str.*m.chars)(0));
        }
    }
}

TEST(KelRmCStringClassifyTest, CharFamilyStopsAtTheFirstNul)
{
    // The explicit length 5 keeps the text behind the NUL: 'a', 'b', NUL, 'c', 'd' at positions 0
    // to 4.
    const KelRmCString str(CString(L"ab\0cd", 5));
    EXPECT_EQ(0x100, str.IsAlpha(3));
    EXPECT_EQ(0, str.CharIsAlpha(3));
    EXPECT_EQ(0x100, str.CharIsAlpha(1));
    EXPECT_EQ(str.IsAlpha(1), str.CharIsAlpha(1));
    EXPECT_EQ(0, str.CharIsAlpha(-1));
    EXPECT_EQ(1, str.IsAlnum(4));
    EXPECT_EQ(0, str.CharIsAlnum(4));
    EXPECT_EQ(1, str.IsPrint(3));
    EXPECT_EQ(0, str.CharIsPrint(3));
    // The NUL itself is a control character in the buffer family only.
    EXPECT_EQ(0x20, str.IsCntrl(2));
    // Position 2 equals the length up to the NUL, so for the character family it already lies
    // outside and gives 0.
    EXPECT_EQ(0, str.CharIsCntrl(2));
}

// The library's type queries, answered by a plan: each query fails or not
// by its turn, and every query and locale request is counted.
struct QueryPlan
{
    int nFailFirst = 0;  // this many queries fail before the rest succeed
    // Raised before it is compared with nFailFirst, so the first query has number 1.
    int nQueries = 0;
    int nLocales = 0;
    LCID lcidSeen = 0;
};
// Set only while a case makes its call. Both replacement functions use it without a check, so no
// patched call may run while it is null.
QueryPlan* g_pPlan = nullptr;
// The real functions, taken from the patches before the first case runs; the replacements forward
// to them.
BOOL(WINAPI* g_pfnGetStringTypeExW)(LCID, DWORD, LPCWSTR, int, LPWORD) = nullptr;
LCID(WINAPI* g_pfnGetUserDefaultLCID)() = nullptr;

BOOL WINAPI PlannedGetStringTypeExW(LCID lcid, DWORD dwInfoType, LPCWSTR psz, int cch, LPWORD pType)
{
    ++g_pPlan->nQueries;
    g_pPlan->lcidSeen = lcid;
    // With nFailFirst 1 the first query fails (1 <= 1) and the second is passed on (2 > 1). A
    // failing query leaves the type word as the caller set it.
    if (g_pPlan->nQueries <= g_pPlan->nFailFirst)
        return FALSE;
    return g_pfnGetStringTypeExW(lcid, dwInfoType, psz, cch, pType);
}

LCID WINAPI PlannedGetUserDefaultLCID()
{
    ++g_pPlan->nLocales;
    return g_pfnGetUserDefaultLCID();
}

// Copies the bytes of a data pointer into a function pointer. F can't be deduced, so the caller
// names it, and it must be as large as a data pointer.
template <typename F>
F FunctionAt(const void* p)
{
    F f;
    memcpy(&f, &p, sizeof(f));
    return f;
}

TEST(KelRmCStringClassifyTest, PlatformQueriesAndTheirFailure)
{
    HMODULE hDll = GetModuleHandleW(L"KelResMgr.dll");
    KelIatPatch query(hDll, "GetStringTypeExW", reinterpret_cast<const void*>(&PlannedGetStringTypeExW));
    KelIatPatch locale(hDll, "GetUserDefaultLCID", reinterpret_cast<const void*>(&PlannedGetUserDefaultLCID));
    // If a patch were not in place the counts would stay 0 and no failure could be planned, so the
    // test stops here.
    ASSERT_TRUE(query.Installed());
    ASSERT_TRUE(locale.Installed());
    g_pfnGetStringTypeExW = FunctionAt<decltype(g_pfnGetStringTypeExW)>(query.Original());
    g_pfnGetUserDefaultLCID = FunctionAt<decltype(g_pfnGetUserDefaultLCID)>(locale.Original());

    // 'a' is at 0, '1' at 1 and TAB at 2; position 3 is the first one outside.
    const KelRmCString str(L"a1\t");
    struct
    {
        const char* name;
        Classifier member;
        int nPos;
        int nFailFirst;
        BOOL expected;
        // Expected for the type queries and for the locale requests alike, as each query asks for
        // the locale anew.
        int nQueries;
    } const cases[] = {
        // One query per call, the locale asked for each time.
        {"IsAlpha('a')", &KelRmCString::IsAlpha, 0, 0, C1_ALPHA, 1},
        {"IsAlpha('a') failed", &KelRmCString::IsAlpha, 0, 1, 0, 1},
        {"IsDigit('1') failed", &KelRmCString::IsDigit, 1, 1, 0, 1},
        // A letter needs one query; anything else asks again for a digit,
        // also when the first query failed.
        {"IsAlnum('a')", &KelRmCString::IsAlnum, 0, 0, 1, 1},
        {"IsAlnum('1')", &KelRmCString::IsAlnum, 1, 0, 1, 2},
        {"IsAlnum('1') first failed", &KelRmCString::IsAlnum, 1, 1, 1, 2},
        {"IsAlnum('a') first failed", &KelRmCString::IsAlnum, 0, 1, 0, 2},
        {"IsAlnum('a') both failed", &KelRmCString::IsAlnum, 0, 2, 0, 2},
        {"IsAlnum(TAB)", &KelRmCString::IsAlnum, 2, 0, 0, 2},
        // A character whose type cannot be obtained counts as printable.
        {"IsPrint(TAB)", &KelRmCString::IsPrint, 2, 0, 0, 1},
        {"IsPrint(TAB) failed", &KelRmCString::IsPrint, 2, 1, 1, 1},
        {"CharIsPrint(TAB) failed", &KelRmCString::CharIsPrint, 2, 1, 1, 1},
        // Outside the string nothing is asked, and IsPrint says 0 too.
        {"IsPrint(3)", &KelRmCString::IsPrint, 3, 1, 0, 0},
        {"IsPrint(-1)", &KelRmCString::IsPrint, -1, 1, 0, 0},
        {"IsAlnum(3)", &KelRmCString::IsAlnum, 3, 1, 0, 0},
        // The TAB test asks the platform nothing.
        {"IsTab(TAB)", &KelRmCString::IsTab, 2, 1, 1, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QueryPlan plan;
        plan.nFailFirst = c.nFailFirst;
        g_pPlan = &plan;
        const BOOL result = (str.*c.member)(c.nPos);
        // Cleared before the checks, as the plan is a local of this pass. The locale check below
        // calls the saved real function, which needs no plan and isn't counted.
        g_pPlan = nullptr;
        EXPECT_EQ(c.expected, result);
        EXPECT_EQ(c.nQueries, plan.nQueries);
        EXPECT_EQ(c.nQueries, plan.nLocales);
        // Without a query lcidSeen keeps its initial 0, so there is nothing to compare.
        if (c.nQueries > 0) {
            EXPECT_EQ(g_pfnGetUserDefaultLCID(), plan.lcidSeen);
        }
    }
}

TEST(KelRmCStringClassifyTest, AlwaysFalseReadsNothing)
{
    for (const wchar_t* text : {L"", L"a", L"1\t"}) {
        const KelRmCString str(text);
        for (int nPos : {-1, 0, 1, 100})
            EXPECT_EQ(0, str.AlwaysFalse(nPos));
    }
    // Its three ordinals are one body.
    HMODULE hDll = GetModuleHandleW(L"KelResMgr.dll");
    ASSERT_NE(nullptr, hDll);
    FARPROC p158 = GetProcAddress(hDll, MAKEINTRESOURCEA(158));
    // Checked first because two failed lookups would both be null and compare equal.
    ASSERT_NE(nullptr, p158);
    EXPECT_EQ(p158, GetProcAddress(hDll, MAKEINTRESOURCEA(159)));
    EXPECT_EQ(p158, GetProcAddress(hDll, MAKEINTRESOURCEA(164)));
}

}  // namespace

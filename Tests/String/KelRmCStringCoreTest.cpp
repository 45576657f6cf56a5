/*
 * Tests how KelRmCString is built, assigned, cut, measured and formatted. Most checks use two
 * strings, a plain "abc" and one with a NUL in the middle, because operations in the buffer family
 * work on the whole length while those in the character family take the first NUL as the end.
 * Results go through a helper that keeps embedded NULs, so a lost or surviving tail shows. The
 * last part covers a null format: how it is reported, and that the program goes on when the
 * reporter asks for a break.
 */
#include <KelRmCString.h>
#include <KelTestHarness.h>

#include <gtest/gtest.h>

#include <climits>
#include <functional>
#include <string>

namespace {

// The whole length, embedded NULs included.
std::wstring All(const CString& s)
{
    // The explicit length matters: built from the pointer alone, the result would end at the first
    // NUL and hide what follows.
    return std::wstring(s.GetString(), static_cast<size_t>(s.GetLength()));
}

// 'ab', NUL, 'cd': length 5, C length 2.
KelRmCString WithNul()
{
    return KelRmCString(CString(L"ab\0cd", 5));
}

// Given its length for the same reason; the literal alone would make it "ab".
const std::wstring kWithNul(L"ab\0cd", 5);

TEST(KelRmCStringCoreTest, Construction)
{
    EXPECT_EQ(L"", All(KelRmCString()));
    EXPECT_EQ(L"abc", All(KelRmCString(L"abc")));
    // The cast picks the constructor for text, as a bare nullptr doesn't say which pointer type is
    // meant.
    EXPECT_EQ(L"", All(KelRmCString(static_cast<const wchar_t*>(nullptr))));
    // The standard string is taken through its C-string form.
    EXPECT_EQ(L"ab", All(KelRmCString(kWithNul)));
    // Copies keep the whole length.
    EXPECT_EQ(kWithNul, All(KelRmCString(WithNul())));
    const CString base(L"ab\0cd", 5);
    EXPECT_EQ(kWithNul, All(KelRmCString(base)));

    // A count of 0 or less gives an empty string. A repeated NUL does so for any count tried,
    // INT_MAX included, so the count must not turn into a length there.
    struct
    {
        wchar_t ch;
        int nRepeat;
        const wchar_t* expected;
    } repeats[] = {
        {L'x', 0, L""}, {L'x', -3, L""}, {L'x', 1, L"x"}, {L'x', 3, L"xxx"}, {L'\0', 5, L""}, {L'\0', INT_MAX, L""},
    };
    for (const auto& r : repeats) {
        // The character is printed as a number because a NUL would not show.
        SCOPED_TRACE(::testing::Message() << "repeat " << static_cast<int>(r.ch) << " x " << r.nRepeat);
        EXPECT_EQ(r.expected, All(KelRmCString(r.ch, r.nRepeat)));
    }
}

// The copy constructors from this class and from the framework string are
// one body, exported twice.
TEST(KelRmCStringCoreTest, CopyConstructorsAreOneExport)
{
    HMODULE hDll = GetModuleHandleW(L"KelResMgr.dll");
    ASSERT_NE(nullptr, hDll);
    FARPROC p111 = GetProcAddress(hDll, MAKEINTRESOURCEA(111));
    // Without this, two missing exports would both be null and pass the comparison.
    ASSERT_NE(nullptr, p111);
    EXPECT_EQ(p111, GetProcAddress(hDll, MAKEINTRESOURCEA(112)));
}

TEST(KelRmCStringCoreTest, AssignmentFromText)
{
    KelRmCString s(L"abc");
    // Comparing addresses shows that assignment returns the string itself and not a copy.
    EXPECT_EQ(&s, &(s = static_cast<const wchar_t*>(nullptr)));
    EXPECT_EQ(L"", All(s));
    EXPECT_EQ(&s, &(s = L"xyz"));
    EXPECT_EQ(L"xyz", All(s));
    // A text from the string itself.
    s = s.GetString() + 1;
    // The source pointed one character into the string's own buffer, so it had to be read before
    // that buffer was overwritten or given up.
    EXPECT_EQ(L"yz", All(s));
    // Up to the first NUL.
    s = WithNul().GetString();
    EXPECT_EQ(L"ab", All(s));
}

using Extract = std::function<KelRmCString(const KelRmCString&)>;

// Each operation is run on both strings, so one row shows where the families agree and where they
// differ.
struct ExtractCase
{
    const char* name;
    Extract op;
    std::wstring onAbc;
    std::wstring onNul;  // on 'ab', NUL, 'cd'
};

TEST(KelRmCStringCoreTest, ExtractionInBothFamilies)
{
    const std::wstring nul = kWithNul;
    // CharLeft and CharRight take the length up to the NUL, here 2, to decide where to cut, but
    // what they keep runs to the real end. CharRight(1) starts at 2 - 1 = 1 and gives 'b', NUL,
    // 'cd'. CharLeft(2) reaches that length and returns all 5 characters, while CharLeft(1) cuts.
    // CharMid(1,1) first takes the tail from 1, whose length up to the NUL is 1; the count covers
    // it, so the whole tail comes back. Mid clamps a negative start to 0 and keeps the count:
    // Mid(-2,2) is "ab".
    const ExtractCase cases[] = {
        {"Left(-1)", [](const KelRmCString& s) { return s.Left(-1); }, L"", L""},
        {"Left(0)", [](const KelRmCString& s) { return s.Left(0); }, L"", L""},
        {"Left(2)", [](const KelRmCString& s) { return s.Left(2); }, L"ab", L"ab"},
        {"Left(3)", [](const KelRmCString& s) { return s.Left(3); }, L"abc", std::wstring(L"ab\0", 3)},
        {"Left(100)", [](const KelRmCString& s) { return s.Left(100); }, L"abc", nul},
        {"Right(-1)", [](const KelRmCString& s) { return s.Right(-1); }, L"", L""},
        {"Right(0)", [](const KelRmCString& s) { return s.Right(0); }, L"", L""},
        {"Right(2)", [](const KelRmCString& s) { return s.Right(2); }, L"bc", L"cd"},
        {"Right(100)", [](const KelRmCString& s) { return s.Right(100); }, L"abc", nul},
        {"Mid(-5)", [](const KelRmCString& s) { return s.Mid(-5); }, L"abc", nul},
        {"Mid(1)", [](const KelRmCString& s) { return s.Mid(1); }, L"bc", std::wstring(L"b\0cd", 4)},
        {"Mid(3)", [](const KelRmCString& s) { return s.Mid(3); }, L"", L"cd"},
        {"Mid(4)", [](const KelRmCString& s) { return s.Mid(4); }, L"", L"d"},
        {"Mid(5)", [](const KelRmCString& s) { return s.Mid(5); }, L"", L""},
        {"Mid(1,100)", [](const KelRmCString& s) { return s.Mid(1, 100); }, L"bc", std::wstring(L"b\0cd", 4)},
        {"Mid(1,INT_MAX)", [](const KelRmCString& s) { return s.Mid(1, INT_MAX); }, L"bc", std::wstring(L"b\0cd", 4)},
        {"Mid(-2,2)", [](const KelRmCString& s) { return s.Mid(-2, 2); }, L"ab", L"ab"},
        {"Mid(1,-1)", [](const KelRmCString& s) { return s.Mid(1, -1); }, L"", L""},
        {"Mid(9,1)", [](const KelRmCString& s) { return s.Mid(9, 1); }, L"", L""},
        {"CharLeft(-1)", [](const KelRmCString& s) { return s.CharLeft(-1); }, L"", L""},
        {"CharLeft(0)", [](const KelRmCString& s) { return s.CharLeft(0); }, L"", L""},
        {"CharLeft(1)", [](const KelRmCString& s) { return s.CharLeft(1); }, L"a", L"a"},
        {"CharLeft(2)", [](const KelRmCString& s) { return s.CharLeft(2); }, L"ab", nul},
        {"CharLeft(3)", [](const KelRmCString& s) { return s.CharLeft(3); }, L"abc", nul},
        {"CharLeft(100)", [](const KelRmCString& s) { return s.CharLeft(100); }, L"abc", nul},
        // Unlike Right, a count of 0 or less keeps everything.
        {"CharRight(0)", [](const KelRmCString& s) { return s.CharRight(0); }, L"abc", nul},
        {"CharRight(-1)", [](const KelRmCString& s) { return s.CharRight(-1); }, L"abc", nul},
        {"CharRight(1)", [](const KelRmCString& s) { return s.CharRight(1); }, L"c", std::wstring(L"b\0cd", 4)},
        {"CharRight(2)", [](const KelRmCString& s) { return s.CharRight(2); }, L"bc", nul},
        {"CharRight(100)", [](const KelRmCString& s) { return s.CharRight(100); }, L"abc", nul},
        {"CharMid(-1)", [](const KelRmCString& s) { return s.CharMid(-1); }, L"abc", nul},
        {"CharMid(1)", [](const KelRmCString& s) { return s.CharMid(1); }, L"bc", std::wstring(L"b\0cd", 4)},
        {"CharMid(2)", [](const KelRmCString& s) { return s.CharMid(2); }, L"c", L""},
        {"CharMid(9)", [](const KelRmCString& s) { return s.CharMid(9); }, L"", L""},
        // The count is measured against the tail, not against this string.
        {"CharMid(1,1)", [](const KelRmCString& s) { return s.CharMid(1, 1); }, L"b", std::wstring(L"b\0cd", 4)},
        {"CharMid(0,1)", [](const KelRmCString& s) { return s.CharMid(0, 1); }, L"a", L"a"},
        {"CharMid(1,0)", [](const KelRmCString& s) { return s.CharMid(1, 0); }, L"", L""},
        {"CharMid(0,100)", [](const KelRmCString& s) { return s.CharMid(0, 100); }, L"abc", nul},
    };
    const KelRmCString abc(L"abc");
    const KelRmCString withNul = WithNul();
    for (const ExtractCase& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.onAbc, All(c.op(abc)));
        EXPECT_EQ(c.onNul, All(c.op(withNul)));
    }
    // Extraction must leave its source alone; both strings have been through the full table by
    // now.
    EXPECT_EQ(L"abc", All(abc));
    EXPECT_EQ(nul, All(withNul));
}

TEST(KelRmCStringCoreTest, LengthsAndPositions)
{
    const KelRmCString abc(L"abc");
    const KelRmCString nul = WithNul();
    EXPECT_EQ(3, abc.GetCharLength());
    EXPECT_EQ(6u, abc.GetByteLength());
    EXPECT_EQ(2, nul.GetCharLength());
    // Bytes are counted over the whole length, 5 characters of 2 bytes, although GetCharLength
    // says 2.
    EXPECT_EQ(10u, nul.GetByteLength());
    EXPECT_EQ(0, KelRmCString().GetCharLength());
    EXPECT_EQ(0u, KelRmCString().GetByteLength());

    struct
    {
        int nPos;
        // The position after nPos, or -1 if that would be the end: from 2 in "abc" there is no
        // next one.
        int next;
        // The position before nPos, or -1 if there is none or nPos itself lies outside, as 3 does.
        int prev;
        // Positions beyond the end are pulled back to the length, so 7 becomes 3.
        int toChar;
        int toBuffer;
        // Same call on the string with the NUL. Positions 0 and 1 stay, and from 2 on, where the
        // text up to the NUL ends, they become the full length 5.
        int toBufferNul;
    } cases[] = {
        {-1, -1, -1, -1, -1, -1}, {0, 1, -1, 0, 0, 0},  {1, 2, 0, 1, 1, 1},
        {2, -1, 1, 2, 2, 5},      {3, -1, -1, 3, 3, 5}, {7, -1, -1, 3, 3, 5},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << "position " << c.nPos);
        EXPECT_EQ(c.next, abc.GetNextPos(c.nPos));
        EXPECT_EQ(c.prev, abc.GetPrevPos(c.nPos));
        EXPECT_EQ(c.toChar, abc.BufferPosToCharPos(c.nPos));
        EXPECT_EQ(c.toBuffer, abc.CharPosToBufferPos(c.nPos));
        EXPECT_EQ(c.toBufferNul, nul.CharPosToBufferPos(c.nPos));
    }
    EXPECT_EQ(-1, KelRmCString().GetNextPos(0));
    EXPECT_EQ(-1, KelRmCString().GetPrevPos(0));
    // Negative positions pass through as they are and are not turned into -1 or 0.
    EXPECT_EQ(-5, abc.CharPosToBufferPos(-5));
}

TEST(KelRmCStringCoreTest, FormatFollowsTheWindowsRuntime)
{
    KelRmCString s(L"previous");
    s.Format(L"%s (%lu)", L"Name", 2UL);
    EXPECT_EQ(L"Name (2)", All(s));
    // The largest 32-bit unsigned value must come out without a sign; %lu takes a 32-bit long on
    // Windows.
    s.Format(L"%s_%lu", L"Layer", 4294967295UL);
    EXPECT_EQ(L"Layer_4294967295", All(s));
    s.Format(L"(%d)", -3);
    EXPECT_EQ(L"(-3)", All(s));
    s.Format(L"%s\\%s", L"dir", L"file");
    EXPECT_EQ(L"dir\\file", All(s));
    s.Format(L"");
    EXPECT_EQ(L"", All(s));
    // Longer than any first guess at the size.
    const std::wstring longText(5000, L'x');
    s.Format(L"<%s>", longText.c_str());
    EXPECT_EQ(L"<" + longText + L">", All(s));
}

TEST(KelRmCStringCoreTest, NullFormatIsReportedAndLeavesTheStringEmpty)
{
    KelCheckRecorder checks;
    KelRmCString s(L"previous");
    s.Format(static_cast<const wchar_t*>(nullptr));

    // An assertion, since the next line reads element 0 and needs it to exist.
    ASSERT_EQ(1u, checks.Count()) << checks.Describe();
    const KelRecordedCheck& check = checks.Checks()[0];
    EXPECT_EQ(L"Src\\Extension\\KelRmCString", check.source);
    EXPECT_EQ(L"ATL::AtlIsValidString(lpszFormat)", check.text);
    EXPECT_EQ(0, check.category);
    // Only checks that a line number was reported; its value shifts with edits to the source.
    EXPECT_GT(check.line, 0);
    // The old content is gone too: a refused format doesn't keep "previous".
    EXPECT_EQ(L"", All(s));

    // A good format reports nothing.
    checks.Clear();
    s.Format(L"%d", 1);
    EXPECT_EQ(0u, checks.Count());
    EXPECT_EQ(L"1", All(s));
}

// A reporter that asks for a break, and a count of the breaks that follow
// (each resumed after its int3).
BOOL AskForBreak(void*, const wchar_t*, int, const wchar_t*, int)
{
    // TRUE is the answer that requests the break; the arguments don't matter here.
    return TRUE;
}

// Global because the exception handler gets no argument of the test's own; the test sets it to 0
// before use.
int g_nBreaks = 0;

LONG CALLBACK CountBreak(EXCEPTION_POINTERS* p)
{
    // Other exceptions are passed on, so that a real crash during the test isn't swallowed.
    if (p->ExceptionRecord->ExceptionCode != EXCEPTION_BREAKPOINT) {
        return EXCEPTION_CONTINUE_SEARCH;
    }
    ++g_nBreaks;
    // If the instruction pointer still stands on the int3 (byte 0xCC), it is moved one byte on.
    // Resuming without that would run the same int3 again without end.
    if (*reinterpret_cast<const unsigned char*>(p->ContextRecord->Rip) == 0xCC) {
        ++p->ContextRecord->Rip;
    }
    return EXCEPTION_CONTINUE_EXECUTION;
}

TEST(KelRmCStringCoreTest, NullFormatBreaksWhenTheReporterAsksAndGoesOn)
{
    g_nBreaks = 0;
    KelInstallCheckHandler(&AskForBreak, nullptr);
    // The 1 puts this handler in front of other vectored handlers. It must be in place before the
    // null format, as an unhandled breakpoint would end the process.
    PVOID hHandler = AddVectoredExceptionHandler(1, &CountBreak);
    KelRmCString s(L"previous");
    s.Format(static_cast<const wchar_t*>(nullptr));
    s.Format(L"%d", 7);
    // Both handlers are taken out before the checks, so that later tests don't inherit them.
    RemoveVectoredExceptionHandler(hHandler);
    KelRemoveCheckHandler(&AskForBreak, nullptr);
    // Two Format calls ran, but only the null one may break.
    EXPECT_EQ(1, g_nBreaks);
    EXPECT_EQ(L"7", All(s));
}

TEST(KelRmCStringCoreTest, CopiesAreValues)
{
    KelRmCString a(L"abc");
    KelRmCString b(a);
    // Seen as the framework type, so that c is built by the other copy constructor.
    const CString& base = a;
    KelRmCString c(base);
    // Changing b or c must not show in a, whether or not the copies share a buffer until then.
    b.SetAt(0, L'x');
    c = L"other";
    EXPECT_EQ(L"abc", All(a));
    EXPECT_EQ(L"xbc", All(b));
    // An extracted part has to be independent of its source in the same way.
    KelRmCString tail = a.Mid(1);
    tail.SetAt(0, L'y');
    EXPECT_EQ(L"abc", All(a));
    EXPECT_EQ(L"yc", All(tail));
}

}  // namespace

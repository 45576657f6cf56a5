#include <KelFramework.h>
#include <KelImportPatch.h>

#include <gtest/gtest.h>

#include <atomic>
#include <climits>
#include <cstdarg>
#include <cwchar>
#include <functional>
#include <string>
#include <thread>
#include <vector>

namespace {

// Built from pointer and length, so characters after an embedded NUL take part in the comparison;
// a constructor from the pointer alone would stop at the first NUL.
std::wstring Text(const CString& s)
{
    return std::wstring(s.GetString(), static_cast<size_t>(s.GetLength()));
}

}  // namespace

// ReleaseBuffer(-1) counts up to the first NUL: the five characters a, b, NUL, c, d become a
// length of 2. Until then the given length of 5 stands.
TEST(CString, EmbeddedNulsStayUntilReleaseBufferRecounts)
{
    CString s(L"ab\0cd", 5);
    EXPECT_EQ(5, s.GetLength());
    EXPECT_EQ(std::wstring(L"ab\0cd", 5), Text(s));

    CString copy(s);
    // copy still shares the block here, so GetBuffer has to give s a block of its own before the
    // recount writes a new length.
    s.GetBuffer();
    s.ReleaseBuffer(-1);
    EXPECT_EQ(2, s.GetLength());
    EXPECT_STREQ(L"ab", s.GetString());
    EXPECT_EQ(5, copy.GetLength()) << "the copy shared the block before the edit";
}

// Here b still shares a's block when the length is rewritten. ReleaseBuffer itself must separate b
// first, or a would shrink to 2 as well.
TEST(CString, ReleaseBufferWithoutGetBufferLeavesCopiesAlone)
{
    CString a(L"ab\0cd", 5);
    CString b(a);
    b.ReleaseBuffer(-1);
    EXPECT_EQ(2, b.GetLength());
    EXPECT_EQ(5, a.GetLength());
}

// A length larger than the buffer is cut to the room there is: 1 << 20 is 1048576 characters,
// against a request for 4.
TEST(CString, ReleaseBufferCutsALengthBeyondTheRoom)
{
    CString s(L"abc");
    wchar_t* p = s.GetBuffer(4);
    p[3] = L'd';
    s.ReleaseBuffer(1 << 20);
    EXPECT_LE(s.GetLength(), s.GetAllocLength());
    EXPECT_EQ(0, s.GetString()[s.GetLength()]);
}

TEST(CString, GetBufferKeepsTheTextAndGivesRoom)
{
    CString s(L"abc");
    CString copy(s);
    wchar_t* p = s.GetBuffer(10);
    EXPECT_STREQ(L"abc", p);
    // Ten characters and the NUL are eleven elements: GetBuffer(10) counts characters, and the
    // terminator has its place beyond them.
    wcscpy(p, L"abcdefghij");
    s.ReleaseBuffer();
    EXPECT_STREQ(L"abcdefghij", s.GetString());
    EXPECT_STREQ(L"abc", copy.GetString());
}

TEST(CString, GetBufferSetLengthKeepsCharactersAndClearsTheNewOnes)
{
    CString s(L"abcdef");
    CString copy(s);
    s.GetBufferSetLength(3);
    EXPECT_EQ(3, s.GetLength());
    EXPECT_STREQ(L"abc", s.GetString());

    // Growing from 3 to 6 must show three NULs, not the d, e, f that the string held before it was
    // cut.
    wchar_t* p = s.GetBufferSetLength(6);
    EXPECT_EQ(6, s.GetLength());
    EXPECT_EQ(std::wstring(L"abc\0\0\0", 6), Text(s));
    EXPECT_EQ(0, p[6]);

    s.GetBufferSetLength(-4);
    EXPECT_EQ(0, s.GetLength());
    EXPECT_STREQ(L"abcdef", copy.GetString());
}

// Runs each changing call on one of three strings made from the same text; the source a and the
// sibling c2 must both keep "abc".
TEST(CString, CopiesAreIndependentAfterAChange)
{
    struct Case
    {
        const char* name;
        std::function<void(CString&)> change;
        const wchar_t* expected;
    };
    const Case cases[] = {
        {"SetAt", [](CString& s) { s.SetAt(0, L'x'); }, L"xbc"},
        {"append", [](CString& s) { s += L"de"; }, L"abcde"},
        {"append char", [](CString& s) { s += L'd'; }, L"abcd"},
        {"assign", [](CString& s) { s = L"z"; }, L"z"},
        {"Empty", [](CString& s) { s.Empty(); }, L""},
        {"GetBuffer",
         [](CString& s) {
             s.GetBuffer()[1] = L'B';
             s.ReleaseBuffer();
         },
         L"aBc"},
        {"MakeUpper", [](CString& s) { s.MakeUpper(); }, L"ABC"},
        {"Truncate", [](CString& s) { s.Truncate(1); }, L"a"},
        {"Insert", [](CString& s) { s.Insert(1, L"--"); }, L"a--bc"},
        {"Delete", [](CString& s) { s.Delete(0, 2); }, L"c"},
        {"Replace", [](CString& s) { s.Replace(L'b', L'q'); }, L"aqc"},
        {"Format", [](CString& s) { s.Format(L"%d", 42); }, L"42"},
        {"TrimRight", [](CString& s) { s.TrimRight(L"c"); }, L"ab"},
        {"MakeReverse", [](CString& s) { s.MakeReverse(); }, L"cba"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CString a(L"abc");
        CString b(a);
        CString c2(a);
        c.change(b);
        EXPECT_STREQ(L"abc", a.GetString());
        EXPECT_STREQ(L"abc", c2.GetString());
        EXPECT_STREQ(c.expected, b.GetString());
    }
}

// Copies of one string share its block; each thread copies and changes its
// own copies while the others do the same.
TEST(CString, CopiesOfOneStringChangeOnSeveralThreads)
{
    const CString original(L"shared text");
    std::vector<std::thread> threads;
    // One slot per thread, written by that thread alone and read after the joins, so the counts
    // need no lock.
    std::vector<int> failures(4, 0);
    for (int t = 0; t < 4; ++t) {
        // t is captured by value because the loop variable moves on while the threads run; the two
        // references stay valid since the threads are joined before the test returns.
        threads.emplace_back([&original, &failures, t] {
            for (int i = 0; i < 20000; ++i) {
                CString copy(original);
                CString second = copy;
                copy += L'!';
                if (copy.GetLength() != 12 || second != original)
                    ++failures[t];
            }
        });
    }
    for (std::thread& th : threads)
        th.join();
    EXPECT_EQ(std::vector<int>(4, 0), failures);
    EXPECT_STREQ(L"shared text", original.GetString());
}

// The source of each edit points into the string being edited, so the old characters must stay
// readable until they have been copied.
TEST(CString, EditsMayTakeTheirTextFromTheStringItself)
{
    CString s(L"abc");
    s += s;
    EXPECT_STREQ(L"abcabc", s.GetString());

    // Large enough that the append must move the block.
    CString big(L'x', 1000);
    big.Append(big.GetString() + 1, 999);
    EXPECT_EQ(1999, big.GetLength());
    EXPECT_EQ(CString(L'x', 1999), big);

    CString f(L"name");
    f.Format(L"%s (%s)", f.GetString(), f.GetString());
    EXPECT_STREQ(L"name (name)", f.GetString());

    CString i(L"ab");
    // Inserting "ab" after the a gives a, ab, b. The insertion moves the b of its own source, so
    // the source cannot simply be read in place after the shift.
    i.Insert(1, i.GetString());
    EXPECT_STREQ(L"aabb", i.GetString());

    CString t(L"abcdef");
    t.SetString(t.GetString() + 2, 3);
    EXPECT_STREQ(L"cde", t.GetString());
}

// SetString into a block with room moves the text in pieces by its length:
// every length up to and past the longest moved in pieces, from another text
// and from the string's own text further on, writes those characters and
// its NUL and nothing behind them.
TEST(CString, SetStringOfEveryLengthWritesItsTextAndNothingBehind)
{
    const int kRoom = 160;
    std::wstring source;
    for (int i = 0; i < kRoom; ++i)
        source += static_cast<wchar_t>(L'0' + i % 75);
    for (int n = 1; n <= 80; ++n) {
        for (const int nFrom : {-1, 0, 1, 7, 8}) {
            SCOPED_TRACE(testing::Message() << "length " << n << " from " << nFrom);
            CString s;
            wchar_t* p = s.GetBuffer(kRoom);
            wmemcpy(p, source.c_str(), kRoom);
            s.ReleaseBuffer(kRoom);
            const wchar_t* pFrom = nFrom < 0 ? source.c_str() + 3 : s.GetString() + nFrom;
            const std::wstring expected(pFrom, static_cast<size_t>(n));
            s.SetString(pFrom, n);
            EXPECT_EQ(expected, Text(s));
            // The characters behind the NUL are the ones that were there.
            p = s.GetBuffer(kRoom);
            EXPECT_EQ(L'\0', p[n]);
            EXPECT_EQ(source.substr(static_cast<size_t>(n) + 1),
                      std::wstring(p + n + 1, static_cast<size_t>(kRoom - n - 1)));
            s.ReleaseBuffer(n);
        }
    }
}

TEST(CString, ManyAppendsKeepEveryCharacter)
{
    CString s;
    std::wstring expected;
    for (int i = 0; i < 20000; ++i) {
        wchar_t ch = static_cast<wchar_t>(L'a' + i % 26);
        s += ch;
        expected += ch;
    }
    EXPECT_EQ(expected, Text(s));
    // Growth is geometric: the room is not wildly larger than needed.
    EXPECT_LT(s.GetAllocLength(), 2 * s.GetLength());
}

// In a wide format %s takes wide text, the rule of the Microsoft runtime; standard C would read
// the same argument as narrow.
TEST(CString, FormatFollowsTheWindowsRuntime)
{
    CString s;
    s.Format(L"%s (%lu)", L"Name", 2);
    EXPECT_STREQ(L"Name (2)", s.GetString());
    s.Format(L"%s\\%s", L"dir", L"file");
    EXPECT_STREQ(L"dir\\file", s.GetString());
    s.Format(L"");
    EXPECT_TRUE(s.IsEmpty());
}

// A failed Format raises CMemoryException and leaves the old text, so the string may be changed
// only once formatting has succeeded.
TEST(CString, FormatBeyondTheSizeLimitRaisesAndKeepsTheText)
{
    // Widths the runtime cannot produce (it counts up to them first).
    const struct
    {
        const char* name;
        std::function<void(CString&)> format;
    } cases[] = {
        {"width INT_MAX", [](CString& s) { s.Format(L"%2147483647d", 7); }},
        {"star width INT_MAX", [](CString& s) { s.Format(L"%*d", INT_MAX, 7); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CString s(L"kept");
        bool bRaised = false;
        try {
            c.format(s);
        } catch (CMemoryException* e) {
            e->Delete();
            bRaised = true;
        }
        EXPECT_TRUE(bRaised);
        EXPECT_STREQ(L"kept", s.GetString());
    }
    CString s(L"kept");
    s.Format(L"%*d", 3, 7);
    EXPECT_STREQ(L"  7", s.GetString());
}

// Short results are written in one pass into a buffer on the stack, longer
// ones measured first: both give the same text, at the edge between them too.
TEST(CString, FormatGivesTheSameTextOnEitherSideOfTheShortBuffer)
{
    // The second format below adds one character, so n = 255 also checks a result of 256, and n =
    // 0 one of a single character.
    for (size_t n : {size_t(0), size_t(1), size_t(254), size_t(255), size_t(256), size_t(257), size_t(5000)}) {
        SCOPED_TRACE(n);
        const std::wstring arg(n, L'q');
        CString s(L"before");
        s.Format(L"%s", arg.c_str());
        EXPECT_EQ(arg, Text(s));
        // The argument may be the string's own text.
        s.Format(L"%s!", s.GetString());
        EXPECT_EQ(arg + L"!", Text(s));
    }
    CString s;
    // The 0 given to %c is written as a character, so the length must come from the formatter's
    // count of 3; counting to the first NUL would give 1.
    s.Format(L"a%cb", 0);
    EXPECT_EQ(std::wstring(L"a\0b", 3), Text(s)) << "a NUL written by the format is kept";
}

// Formats with the C runtime to get an expected text. _vsnwprintf returns a negative value when it
// fails or the text exceeds 1024 characters, and the result is then "<failed>". At exactly 1024
// characters it writes no terminator; building the string from the count n does not depend on one.
std::wstring Runtime(const wchar_t* pszFormat, ...)
{
    wchar_t buffer[1024];
    va_list args;
    va_start(args, pszFormat);
    const int n = _vsnwprintf(buffer, 1024, pszFormat, args);
    va_end(args);
    return n < 0 ? L"<failed>" : std::wstring(buffer, static_cast<size_t>(n));
}

// The plainest formats are written by the framework itself, the rest by the
// runtime: each gives exactly what the runtime gives.
TEST(CString, FormatWritesWhatTheRuntimeWrites)
{
    const wchar_t* pszNull = nullptr;
    // Each case states its format and arguments twice, for Format and for Runtime; the two must be
    // kept the same, or the comparison means nothing.
    const struct
    {
        const char* name;
        std::function<void(CString&)> format;
        std::wstring expected;
    } cases[] = {
        {"text", [](CString& s) { s.Format(L"plain text"); }, Runtime(L"plain text")},
        {"ints", [](CString& s) { s.Format(L"%d %i %d %d %d", 0, -5, INT_MIN, INT_MAX, 42); },
         Runtime(L"%d %i %d %d %d", 0, -5, INT_MIN, INT_MAX, 42)},
        {"unsigned", [](CString& s) { s.Format(L"%u %u", 0u, UINT_MAX); }, Runtime(L"%u %u", 0u, UINT_MAX)},
        {"long", [](CString& s) { s.Format(L"%ld %li %lu", -7L, 8L, 9UL); }, Runtime(L"%ld %li %lu", -7L, 8L, 9UL)},
        {"texts", [](CString& s) { s.Format(L"[%s|%ls]", L"wide", L"also"); }, Runtime(L"[%s|%ls]", L"wide", L"also")},
        {"null text", [=](CString& s) { s.Format(L"<%s>", pszNull); }, Runtime(L"<%s>", pszNull)},
        {"percent", [](CString& s) { s.Format(L"100%% of %d", 3); }, Runtime(L"100%% of %d", 3)},
        {"width", [](CString& s) { s.Format(L"[%5d|%-3s]", 7, L"a"); }, Runtime(L"[%5d|%-3s]", 7, L"a")},
        {"64-bit", [](CString& s) { s.Format(L"%lld %I64u", -1LL, 2ULL); }, Runtime(L"%lld %I64u", -1LL, 2ULL)},
        {"char and hex", [](CString& s) { s.Format(L"%c%x", L'z', 255); }, Runtime(L"%c%x", L'z', 255)},
        {"mixed after plain", [](CString& s) { s.Format(L"%d %s %.2f", 1, L"b", 2.5); },
         Runtime(L"%d %s %.2f", 1, L"b", 2.5)},
        {"ends in %", [](CString& s) { s.Format(L"50%"); }, Runtime(L"50%")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CString s(L"before");
        c.format(s);
        EXPECT_EQ(c.expected, Text(s));
    }
}

TEST(CString, MovesTakeTheBlockAndLeaveTheSourceEmpty)
{
    CString a(L"moved text");
    // The address is kept to show that the move hands over the block itself: b must give the same
    // pointer while a is left empty.
    const wchar_t* pText = a.GetString();
    CString b(static_cast<CString&&>(a));
    EXPECT_TRUE(a.IsEmpty());
    EXPECT_EQ(pText, b.GetString());
    CString c(L"replaced");
    c = static_cast<CString&&>(b);
    EXPECT_TRUE(b.IsEmpty());
    EXPECT_STREQ(L"moved text", c.GetString());
    a += L"usable again";
    EXPECT_STREQ(L"usable again", a.GetString());
}

// No two strings of 40 characters or more share a cache line, whatever their
// threads: such a block starts on a line and ends on one.
TEST(CString, BlocksOfFortyCharactersAndMoreOwnTheirCacheLines)
{
    // Steps of 7 reach the lengths 36 and 43, 995 and 1002, so both limits of the range tested
    // below are crossed.
    for (int n = 1; n <= 1100; n += 7) {
        SCOPED_TRACE(n);
        CString s(L'x', n);
        const auto nHeader = reinterpret_cast<ULONG_PTR>(s.GetString()) - 16;
        EXPECT_GE(s.GetAllocLength(), n);
        if (n >= 40 && n <= 1000) {
            EXPECT_EQ(nHeader % 64, 0u);
            // A 16-byte header, then the characters and the terminator at two bytes each: a room
            // of 55 would give 16 + 56 * 2 = 128 bytes, two whole lines of 64.
            EXPECT_EQ((16 + (s.GetAllocLength() + 1) * 2) % 64, 0) << "the block ends on a line";
        }
    }
}

// The string manager keeps a few freed blocks per thread; it must not touch
// the thread's last error (a caller reads it after making a string), and a
// thread that ends gives its blocks back to the heap.
typedef void*(__cdecl* MallocFn)(size_t);
typedef void*(__cdecl* CallocFn)(size_t, size_t);
typedef void(__cdecl* FreeFn)(void*);
// The real functions, taken from the patches. The counting functions call through these pointers,
// so they must be set before the framework next allocates or frees.
MallocFn g_realMalloc = nullptr;
CallocFn g_realCalloc = nullptr;
FreeFn g_realFree = nullptr;
// Blocks allocated less blocks freed. It is atomic since the functions below run on whichever
// thread calls the framework.
std::atomic<long> g_nOutstanding{0};

void* __cdecl CountedMalloc(size_t n)
{
    void* p = g_realMalloc(n);
    if (p != nullptr)
        ++g_nOutstanding;
    return p;
}
void* __cdecl CountedCalloc(size_t n, size_t size)
{
    void* p = g_realCalloc(n, size);
    if (p != nullptr)
        ++g_nOutstanding;
    return p;
}
void __cdecl CountedFree(void* p)
{
    if (p != nullptr)
        --g_nOutstanding;
    g_realFree(p);
}

TEST(CString, AThreadThatEndsGivesItsBlocksBackAndLastErrorsStay)
{
    const HMODULE hFramework = GetModuleHandleW(L"KelFramework.dll");
    // Only the framework's own import entries are redirected; what this program's vector and
    // thread allocate for themselves is not counted. The patches live until the test ends, which
    // covers the worker's whole life.
    KelImportPatch mallocPatch(hFramework, "malloc", reinterpret_cast<const void*>(&CountedMalloc));
    KelImportPatch callocPatch(hFramework, "calloc", reinterpret_cast<const void*>(&CountedCalloc));
    KelImportPatch freePatch(hFramework, "free", reinterpret_cast<const void*>(&CountedFree));
    ASSERT_TRUE(mallocPatch.Installed() && callocPatch.Installed() && freePatch.Installed());
    g_realMalloc = reinterpret_cast<MallocFn>(const_cast<void*>(mallocPatch.Original()));
    g_realCalloc = reinterpret_cast<CallocFn>(const_cast<void*>(callocPatch.Original()));
    g_realFree = reinterpret_cast<FreeFn>(const_cast<void*>(freePatch.Original()));
    g_nOutstanding = 0;

    DWORD dwSeen = 0;
    std::thread worker([&dwSeen] {
        // Local to the worker, so these strings are gone before the thread ends; what could still
        // be outstanding after that is what the string manager kept for the thread.
        std::vector<CString> kept;
        for (int i = 0; i < 2000; ++i) {
            SetLastError(0x1234);
            CString s(L'x', 1 + i % 1500);
            s += L"grown";
            kept.push_back(s);
            if (kept.size() > 40)
                kept.erase(kept.begin(), kept.begin() + 20);
            // XOR gives 0 for an unchanged error code, and OR gathers the differences from all
            // rounds into one value that is read after the join.
            dwSeen |= GetLastError() ^ 0x1234;
        }
    });
    worker.join();
    EXPECT_EQ(dwSeen, 0u) << "a string operation changed the last error";
    EXPECT_EQ(g_nOutstanding.load(), 0) << "blocks the ended thread kept";
}

TEST(CString, ExtractionClamps)
{
    const CString s(L"abc");
    EXPECT_STREQ(L"", s.Left(-1).GetString());
    EXPECT_STREQ(L"abc", s.Left(100).GetString());
    EXPECT_STREQ(L"", s.Right(-1).GetString());
    EXPECT_STREQ(L"bc", s.Right(2).GetString());
    EXPECT_STREQ(L"abc", s.Mid(-5).GetString());
    EXPECT_STREQ(L"", s.Mid(3).GetString());
    EXPECT_STREQ(L"", s.Mid(4).GetString());
    EXPECT_STREQ(L"bc", s.Mid(1, 100).GetString());
    EXPECT_STREQ(L"b", s.Mid(1, 1).GetString());
    // Start plus count would be 0x80000000 here, beyond an int, so the limit has to be found
    // without that sum.
    EXPECT_STREQ(L"bc", s.Mid(1, 0x7FFFFFFF).GetString());
}

TEST(CString, Search)
{
    const CString s(L"abcabc");
    EXPECT_EQ(1, s.Find(L'b'));
    EXPECT_EQ(4, s.Find(L'b', 2));
    // 6 is the length: no character can be found there, yet an empty text is found at 6 below, and
    // no longer at 7.
    EXPECT_EQ(-1, s.Find(L'b', 6));
    EXPECT_EQ(3, s.Find(L"abc", 1));
    EXPECT_EQ(-1, s.Find(static_cast<const wchar_t*>(nullptr)));
    EXPECT_EQ(6, s.Find(L"", 6));
    EXPECT_EQ(-1, s.Find(L"", 7));
    // The text search ends at the first NUL after the start.
    const CString nul(L"ab\0ab", 5);
    EXPECT_EQ(0, nul.Find(L"ab"));
    // From 1 the search meets the NUL at index 2 and stops; starting at 3, past it, the second ab
    // is found.
    EXPECT_EQ(-1, nul.Find(L"ab", 1));
    EXPECT_EQ(3, nul.Find(L"ab", 3));
    EXPECT_EQ(4, s.ReverseFind(L'b'));
    EXPECT_EQ(-1, CString(L"ab\0b", 4).ReverseFind(L'x'));
    EXPECT_EQ(1, CString(L"ab\0b", 4).ReverseFind(L'b'));
}

// Texts of up to 32 characters are searched eight characters at a time for
// the pattern's first character or a NUL: hits and NULs on either side of a
// block boundary, and a pattern that would run past the end.
TEST(CString, SearchShortTextsAcrossBlocks)
{
    struct Case
    {
        const wchar_t* text;
        int nLength;
        const wchar_t* pattern;
        int nStart;
        int nExpected;
    };
    // "hij" starts at 7 and runs on into the next eight characters; "nop" ends exactly at the last
    // index, 15, while "nopq" would need index 16. In "abx..." the first a is a false start and
    // the match is at 8. With a NUL at index 10, a search from 1 fails and one from 11 finds 13.
    const Case cases[] = {
        {L"abcdefghijklmnop", 16, L"hij", 0, 7},
        {L"abcdefghijklmnop", 16, L"nop", 0, 13},
        {L"abcdefghijklmnop", 16, L"nopq", 0, -1},
        {L"abcdefghijklmnop", 16, L"a", 1, -1},
        {L"abcdefghabcdefgh", 16, L"abc", 1, 8},
        {L"abxdefghabcdefgh", 16, L"abc", 0, 8},
        {L"abcdefghij\0lmabc", 16, L"abc", 1, -1},
        {L"abcdefghij\0lmabc", 16, L"abc", 11, 13},
        {L"abcdefg\0abcdefgh", 16, L"abc", 1, -1},
        {L"aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaab", 32, L"ab", 0, 30},
        {L"aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaab", 32, L"b", 31, 31},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "pattern " << static_cast<int>(wcslen(c.pattern)) << " chars from "
                                          << c.nStart << " in " << c.nLength);
        const CString s(c.text, c.nLength);
        EXPECT_EQ(c.nExpected, s.Find(c.pattern, c.nStart));
    }
}

TEST(CString, EditingOperations)
{
    CString s(L"a,b,,c");
    EXPECT_EQ(3, s.Replace(L",", L"; "));
    EXPECT_STREQ(L"a; b; ; c", s.GetString());
    EXPECT_EQ(0, s.Replace(L"", L"x"));
    EXPECT_EQ(3, s.Remove(L' '));
    EXPECT_STREQ(L"a;b;;c", s.GetString());

    CString aa(L"aaa");
    EXPECT_EQ(3, aa.Replace(L"a", L"aa")) << "replaced text is not searched again";
    EXPECT_STREQ(L"aaaaaa", aa.GetString());

    CString t(L"abc");
    // Positions outside the text are moved to its ends: 10 appends d to "abc", -3 puts _ in front.
    t.Insert(10, L'd');
    t.Insert(-3, L'_');
    EXPECT_STREQ(L"_abcd", t.GetString());
    t.Delete(3, 100);
    EXPECT_STREQ(L"_ab", t.GetString());

    CString w(L"  x y  ");
    w.Trim();
    EXPECT_STREQ(L"x y", w.GetString());
}

TEST(CString, TokenizeWalksThroughTheTokens)
{
    const CString s(L";;one;two;;three;");
    // Tokenize takes its starting point from nPos and moves it on, so one variable must carry
    // through the whole walk. Leading and doubled separators are skipped without giving empty
    // tokens; after the last token the call returns an empty string and sets nPos to -1.
    int nPos = 0;
    EXPECT_STREQ(L"one", s.Tokenize(L";", nPos).GetString());
    EXPECT_STREQ(L"two", s.Tokenize(L";", nPos).GetString());
    EXPECT_STREQ(L"three", s.Tokenize(L";", nPos).GetString());
    EXPECT_STREQ(L"", s.Tokenize(L";", nPos).GetString());
    EXPECT_EQ(-1, nPos);
}

TEST(CString, SetAtOutsideTheLengthRaises)
{
    CString s(L"abc");
    try {
        s.SetAt(3, L'x');
        FAIL() << "no exception";
    } catch (CException* e) {
        EXPECT_NE(nullptr, dynamic_cast<CInvalidArgException*>(e));
        e->Delete();
    }
    EXPECT_STREQ(L"abc", s.GetString());
}

TEST(CString, NarrowTextIsConverted)
{
    EXPECT_STREQ(L"abc", CString("abc").GetString());
    CString counted("abcdef", 3);
    EXPECT_STREQ(L"abc", counted.GetString());
    EXPECT_TRUE(CString(static_cast<const char*>(nullptr)).IsEmpty());
}

TEST(CString, AllocSysStringKeepsTheWholeLength)
{
    BSTR b = CString(L"a\0b", 3).AllocSysString();
    ASSERT_NE(nullptr, b);
    // SysStringLen returns the length stored with the BSTR, so the NUL in the middle does not
    // shorten it.
    EXPECT_EQ(3u, SysStringLen(b));
    EXPECT_EQ(L'b', b[2]);
    SysFreeString(b);
}

class CStringLoadString : public ::testing::Test
{
protected:
    void SetUp() override
    {
        wchar_t path[MAX_PATH];
        DWORD n = GetModuleFileNameW(nullptr, path, MAX_PATH);
        ASSERT_GT(n, 0u);
        std::wstring dll(path, n);
        // The + 1 keeps the backslash. With no backslash in the path find_last_of gives npos, npos
        // + 1 is 0, and the bare file name remains.
        dll = dll.substr(0, dll.find_last_of(L'\\') + 1) + L"KelFwTestStrings.dll";
        m_hDll = LoadLibraryExW(dll.c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE);
        ASSERT_NE(nullptr, m_hDll) << "cannot load the test strings";
    }
    void TearDown() override
    {
        // TearDown also runs after a failed assertion in SetUp, when the handle may still be null.
        if (m_hDll)
            FreeLibrary(m_hDll);
    }
    HINSTANCE m_hDll = nullptr;
};

TEST_F(CStringLoadString, LoadsLongAndShortStrings)
{
    std::wstring expected;
    for (int i = 0; i < 500; ++i)
        expected += L"0123456789";

    CString s;
    ASSERT_TRUE(s.LoadStringW(m_hDll, 1));
    EXPECT_EQ(5000, s.GetLength());
    EXPECT_EQ(expected, Text(s));

    EXPECT_TRUE(s.LoadStringW(m_hDll, 2));
    EXPECT_STREQ(L"Short", s.GetString());
    // String resources are stored in blocks of 16 ids: 1 and 2 are in the first, 17 in the second.
    EXPECT_TRUE(s.LoadStringW(m_hDll, 17));
    EXPECT_STREQ(L"Second block", s.GetString());
}

TEST_F(CStringLoadString, AgreesWithTheSystemLoader)
{
    int nFound = 0;
    // The ids cover present strings, gaps inside a block, an absent block and an id over 16 bits,
    // of which the loader uses the low word: 0x10002 is 2.
    for (UINT nID : {1u, 2u, 3u, 16u, 17u, 999u, 0x10002u}) {
        SCOPED_TRACE(nID);
        const wchar_t* pSystem = nullptr;
        // With a buffer size of 0 the system function stores a pointer to the resource text itself
        // and returns its length. That text need not end in a NUL, so it is compared by length,
        // and it is not freed.
        int nSystem = ::LoadStringW(m_hDll, nID, reinterpret_cast<LPWSTR>(&pSystem), 0);
        CString s;
        BOOL bLoaded = s.LoadStringW(m_hDll, nID);
        EXPECT_EQ(nSystem > 0, !!bLoaded);
        if (nSystem > 0) {
            // Counted so that the test cannot pass by both loaders finding nothing.
            ++nFound;
            EXPECT_EQ(std::wstring(pSystem, static_cast<size_t>(nSystem)), Text(s));
        }
    }
    EXPECT_EQ(4, nFound) << "ids 1, 2, 17 and 0x10002 (as 2)";
}

TEST_F(CStringLoadString, AbsentStringLeavesTheTextAlone)
{
    CString s(L"before");
    EXPECT_FALSE(s.LoadStringW(m_hDll, 3));    // in a block that exists
    EXPECT_FALSE(s.LoadStringW(m_hDll, 999));  // in a block that does not
    EXPECT_STREQ(L"before", s.GetString());
}

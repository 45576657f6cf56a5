#include "KelIncrementingString.h"

#include "KelResMgrMain.h"

#include <KelTestHarness.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

typedef KelIncrementingString KIS;
const KIS::SuffixStyle kNone = static_cast<KIS::SuffixStyle>(0);

std::wstring Str(const CString& s)
{
    return std::wstring(s.GetString(), static_cast<size_t>(s.GetLength()));
}

// Answers "break" to every check while it lives.
class BreakingReporter
{
public:
    BreakingReporter() { KelInstallCheckHandler(&OnCheck, this); }
    ~BreakingReporter() { KelRemoveCheckHandler(&OnCheck, this); }
    BreakingReporter(const BreakingReporter&) = delete;
    BreakingReporter& operator=(const BreakingReporter&) = delete;

    int count() const { return m_nChecks; }

private:
    static BOOL OnCheck(void* pContext, const wchar_t*, int, const wchar_t*, int)
    {
        ++static_cast<BreakingReporter*>(pContext)->m_nChecks;
        return TRUE;
    }
    int m_nChecks = 0;
};

// Counts debugger breaks and steps over them, so a break requested by the
// library does not end the test.
class BreakCounter
{
public:
    BreakCounter() : m_handle(AddVectoredExceptionHandler(1, &OnException)) { s_count = 0; }
    ~BreakCounter() { RemoveVectoredExceptionHandler(m_handle); }
    BreakCounter(const BreakCounter&) = delete;
    BreakCounter& operator=(const BreakCounter&) = delete;

    int count() const { return s_count; }

private:
    static LONG CALLBACK OnException(EXCEPTION_POINTERS* p)
    {
        if (p->ExceptionRecord->ExceptionCode != EXCEPTION_BREAKPOINT)
            return EXCEPTION_CONTINUE_SEARCH;
        ++s_count;
        // Resume after the int3, wherever the system left the instruction pointer.
        if (*reinterpret_cast<const unsigned char*>(p->ContextRecord->Rip) == 0xCC)
            ++p->ContextRecord->Rip;
        return EXCEPTION_CONTINUE_EXECUTION;
    }

    static int s_count;
    void* m_handle;
};
int BreakCounter::s_count = 0;

}  // namespace

// --- Sequences ------------------------------------------------------------

TEST(KelIncrementingString, SequencesOverEveryForm)
{
    struct Case
    {
        const wchar_t* base;
        unsigned style;
        UINT start;
        UINT max;
        // The name after construction, then after each increment; the last
        // name is checked again after one more increment.
        std::vector<const wchar_t*> names;
    };
    // clang-format off
    const Case cases[] = {
        // Bare base first, then the numbers up to the maximum, then it stays.
        {L"Item", 0, 2, 4, {L"Item", L"Item (2)", L"Item (3)", L"Item (4)"}},
        {L"Item", KIS::NumberFirst | KIS::NoParentheses | KIS::NoSpace, 1, 3, {L"Item1", L"Item2", L"Item3"}},
        {L"Item", KIS::NumberFirst | KIS::NoSpace, 12, 13, {L"Item(12)", L"Item(13)"}},
        {L"Item", KIS::NumberFirst | KIS::NoParentheses, 12, 13, {L"Item 12", L"Item 13"}},
        {L"Item", KIS::NumberFirst, 12, 13, {L"Item (12)", L"Item (13)"}},
        // Underscore wins over the other two flags.
        {L"Item", KIS::NumberFirst | KIS::Underscore, 12, 13, {L"Item_12", L"Item_13"}},
        {L"Item", KIS::NumberFirst | KIS::Underscore | KIS::NoSpace, 12, 12, {L"Item_12"}},
        {L"Item", KIS::NumberFirst | KIS::Underscore | KIS::NoParentheses, 12, 12, {L"Item_12"}},
        {L"Item", KIS::Underscore | KIS::NoParentheses | KIS::NoSpace, 12, 12, {L"Item", L"Item_12"}},
        // Start equal to maximum.
        {L"Item", KIS::NumberFirst, 7, 7, {L"Item (7)"}},
        {L"Item", 0, 7, 7, {L"Item", L"Item (7)"}},
        // A maximum below the start is raised to the start.
        {L"Item", KIS::NumberFirst, 5, 2, {L"Item (5)"}},
        // Start 0 is allowed.
        {L"Item", KIS::NumberFirst, 0, 1, {L"Item (0)", L"Item (1)"}},
        // Numbers above the int range are printed unsigned, and never wrap.
        {L"Item", KIS::NumberFirst, 2147483648u, 2147483649u, {L"Item (2147483648)", L"Item (2147483649)"}},
        {L"Item", KIS::NumberFirst | KIS::NoParentheses | KIS::NoSpace, 4294967294u, 4294967295u,
         {L"Item4294967294", L"Item4294967295"}},
        // An existing suffix in the base is not read: another one is appended.
        {L"Item (3)", KIS::NumberFirst, 1, 1, {L"Item (3) (1)"}},
        // Empty base.
        {L"", KIS::NumberFirst, 1, 2, {L" (1)", L" (2)"}},
        {L"", 0, 1, 1, {L"", L" (1)"}},
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "base '" << c.base << "' style " << c.style << " start " << c.start);
        KIS name(c.base, static_cast<KIS::SuffixStyle>(c.style), c.start, c.max);
        for (size_t i = 0; i < c.names.size(); ++i) {
            EXPECT_EQ(c.names[i], Str(name)) << "after " << i << " increments";
            KIS& result = ++name;
            EXPECT_EQ(&name, &result);
        }
        EXPECT_EQ(c.names.back(), Str(name)) << "past the maximum";
    }
}

TEST(KelIncrementingString, RangeIsKeptInOrder)
{
    KIS name(L"Item", KIS::NumberFirst, 5, 2);
    UINT nStart = 0, nMax = 0;
    name.GetRange(nStart, nMax);
    EXPECT_EQ(5u, nStart);
    EXPECT_EQ(5u, nMax);

    name.SetRange(9, 3, kNone);
    name.GetRange(nStart, nMax);
    EXPECT_EQ(9u, nStart);
    EXPECT_EQ(9u, nMax);
}

TEST(KelIncrementingString, EveryConstructorSetsBaseAndFirstName)
{
    const CString base(L"Item");
    KIS fromCString(base, KIS::NumberFirst, 3, 9);
    EXPECT_EQ(L"Item (3)", Str(fromCString));

    KIS empty(KIS::NumberFirst | KIS::NoParentheses | KIS::NoSpace, 4, 9);
    EXPECT_EQ(L"4", Str(empty));
    KIS emptyBare(kNone, 4, 9);
    EXPECT_EQ(L"", Str(emptyBare));

    KIS repeated(L'x', 3, KIS::NumberFirst | KIS::NoSpace, 2, 9);
    EXPECT_EQ(L"xxx(2)", Str(repeated));
    KIS noRepeat(L'x', 0, kNone, 2, 9);
    EXPECT_EQ(L"", Str(noRepeat));
    ++noRepeat;
    EXPECT_EQ(L" (2)", Str(noRepeat));
    KIS negativeRepeat(L'x', -3, KIS::NumberFirst, 1, 1);
    EXPECT_EQ(L" (1)", Str(negativeRepeat));
}

TEST(KelIncrementingString, ResetAndSetRangeGoBackToTheFirstName)
{
    KIS name(L"Item", kNone, 2, 9);
    ++name;
    ++name;
    ASSERT_EQ(L"Item (3)", Str(name));
    name.Reset();
    EXPECT_EQ(L"Item", Str(name));
    ++name;
    EXPECT_EQ(L"Item (2)", Str(name));

    // A new style and range; the base stays.
    name.SetRange(10, 11, KIS::NumberFirst | KIS::Underscore);
    EXPECT_EQ(L"Item_10", Str(name));
    ++name;
    ++name;
    EXPECT_EQ(L"Item_11", Str(name));
    name.Reset();
    EXPECT_EQ(L"Item_10", Str(name));

    name.SetRange(1, 2, kNone);
    EXPECT_EQ(L"Item", Str(name));
}

TEST(KelIncrementingString, RebuildOverwritesDirectChangesToTheName)
{
    KIS name(L"Item", KIS::NumberFirst, 1, 5);
    name.SetString(L"something else");
    ++name;
    EXPECT_EQ(L"Item (2)", Str(name));

    // In the bare state too.
    KIS bare(L"Item", kNone, 1, 5);
    bare.SetString(L"ITEM");
    bare.Reset();
    EXPECT_EQ(L"Item", Str(bare));
}

TEST(KelIncrementingString, CopiesContinueTheSameSequence)
{
    KIS source(L"Layer", kNone, 2, 4);
    ++source;
    ++source;  // 'Layer (3)'

    KIS copy(source);
    EXPECT_EQ(L"Layer (3)", Str(copy));

    KIS assigned(L"Other", KIS::NumberFirst | KIS::Underscore, 50, 60);
    KIS& result = (assigned = source);
    EXPECT_EQ(&assigned, &result);
    EXPECT_EQ(L"Layer (3)", Str(assigned));

    ++source;
    ++copy;
    ++assigned;
    EXPECT_EQ(L"Layer (4)", Str(source));
    EXPECT_EQ(Str(source), Str(copy));
    EXPECT_EQ(Str(source), Str(assigned));

    // Range, style and the bare state come along as well.
    ++copy;
    EXPECT_EQ(L"Layer (4)", Str(copy));
    copy.Reset();
    EXPECT_EQ(L"Layer", Str(copy));
    UINT nStart = 0, nMax = 0;
    assigned.GetRange(nStart, nMax);
    EXPECT_EQ(2u, nStart);
    EXPECT_EQ(4u, nMax);

    // The copies are independent values.
    EXPECT_EQ(L"Layer (4)", Str(source));
}

// --- BuildSuffix ------------------------------------------------------------

TEST(KelIncrementingString, BuildSuffixIsSigned)
{
    const struct
    {
        int number;
        const wchar_t* text;
    } cases[] = {
        {12, L"(12)"}, {0, L"(0)"}, {-3, L"(-3)"}, {2147483647, L"(2147483647)"}, {-2147483647 - 1, L"(-2147483648)"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.number);
        EXPECT_EQ(c.text, Str(KIS::BuildSuffix(c.number)));
        KelRmCString out(L"previous text");
        KIS::BuildSuffix(c.number, out);
        EXPECT_EQ(c.text, Str(out));
    }
}

// --- ExtractNumber ----------------------------------------------------------

TEST(KelIncrementingString, ExtractNumberSplitsEveryForm)
{
    const struct
    {
        const wchar_t* name;
        unsigned style;
        int number;
        const wchar_t* base;
    } cases[] = {
        {L"Item (12)", 0, 12, L"Item"},
        {L"Item(12)", KIS::NoSpace, 12, L"Item"},
        {L"Item_(12)", KIS::Underscore | KIS::NoSpace, 12, L"Item"},
        {L"Item 12", KIS::NoParentheses, 12, L"Item"},
        {L"Item12", KIS::NoParentheses | KIS::NoSpace, 12, L"Item"},
        {L"Item_12", KIS::Underscore | KIS::NoSpace | KIS::NoParentheses, 12, L"Item"},
        // NumberFirst plays no part.
        {L"Item (12)", KIS::NumberFirst, 12, L"Item"},
        // Only the separator goes: with NoSpace the space stays in the base.
        {L"Item (4)", KIS::NoSpace, 4, L"Item "},
        // The last separator counts.
        {L"My Item 7", KIS::NoParentheses, 7, L"My Item"},
        {L"a_b_7", KIS::Underscore | KIS::NoSpace | KIS::NoParentheses, 7, L"a_b"},
        {L"Item (a) (7)", 0, 7, L"Item (a)"},
        // Digits alone, or right after the separator.
        {L"12", KIS::NoParentheses | KIS::NoSpace, 12, L""},
        {L" (1)", 0, 1, L""},
        {L"(9)", KIS::NoSpace, 9, L""},
        {L"Item (2147483647)", 0, 2147483647, L"Item"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "'" << c.name << "' style " << c.style);
        CString name(c.name);
        EXPECT_EQ(c.number, KIS::ExtractNumber(name, static_cast<KIS::SuffixStyle>(c.style)));
        EXPECT_EQ(c.base, Str(name));
    }
}

TEST(KelIncrementingString, ExtractNumberRefusesWhatIsNoSuffix)
{
    const unsigned kAll[] = {0,
                             KIS::NoSpace,
                             KIS::NoParentheses,
                             KIS::NoParentheses | KIS::NoSpace,
                             KIS::Underscore | KIS::NoSpace,
                             KIS::Underscore | KIS::NoSpace | KIS::NoParentheses};
    const struct
    {
        const wchar_t* name;
        unsigned style;
    } cases[] = {
        // Zero and leading zeros are never written as suffixes.
        {L"Item (0)", 0},
        {L"Item (05)", 0},
        {L"Item 0", KIS::NoParentheses},
        {L"Item 007", KIS::NoParentheses},
        // No digits, or not only digits.
        {L"Item ()", 0},
        {L"Item (1a)", 0},
        {L"Item (-3)", 0},
        {L"Item ( 3)", 0},
        {L"Item ", KIS::NoParentheses},
        {L"Item 1 a", KIS::NoParentheses},
        {L"R2D2", KIS::NoParentheses | KIS::NoSpace},
        {L"Item", KIS::NoParentheses | KIS::NoSpace},
        // The separator of the style must be there, right before the number.
        {L"Item(3)", 0},
        {L"Item (3)", KIS::Underscore | KIS::NoSpace},
        {L"Item _(3)", 0},
        // ... and a '(' that opens the name has no separator before it.
        {L"(5)", 0},
        {L"(5)", KIS::Underscore | KIS::NoSpace},
        {L"_(5)", 0},
        {L" (5)", KIS::Underscore | KIS::NoSpace},
        {L"5", KIS::NoParentheses},
        {L"5", KIS::Underscore | KIS::NoSpace | KIS::NoParentheses},
        {L"Item12", KIS::NoParentheses},
        {L"Item12", KIS::Underscore | KIS::NoSpace | KIS::NoParentheses},
        // With parentheses the name must end in "(digits)".
        {L"Item 12", 0},
        {L"Item12", KIS::NoSpace},
        {L"Item (12) ", 0},
        {L"Item (12)x", 0},
        {L"Item 12)", 0},
        // Other scripts' digits (fullwidth, Arabic-Indic) are not digits here.
        {L"Item (\xFF11\xFF12)", 0},
        {L"Item \x0661", KIS::NoParentheses},
        {L"Item\xFF11", KIS::NoParentheses | KIS::NoSpace},
        // A number that an int cannot return.
        {L"Item (2147483648)", 0},
        {L"Item (4294967295)", 0},
        {L"Item99999999999999999999", KIS::NoParentheses | KIS::NoSpace},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "'" << c.name << "' style " << c.style);
        CString name(c.name);
        EXPECT_EQ(-1, KIS::ExtractNumber(name, static_cast<KIS::SuffixStyle>(c.style)));
        EXPECT_EQ(c.name, Str(name));
    }
    for (unsigned style : kAll) {
        SCOPED_TRACE(style);
        CString name;
        EXPECT_EQ(-1, KIS::ExtractNumber(name, static_cast<KIS::SuffixStyle>(style)));
        EXPECT_TRUE(name.IsEmpty());
    }

    // Characters after an embedded NUL belong to the name: no suffix there.
    CString withNul(L"Item (12)\0x", 11);
    EXPECT_EQ(-1, KIS::ExtractNumber(withNul, kNone));
    EXPECT_EQ(11, withNul.GetLength());
}

TEST(KelIncrementingString, ExtractNumberReadsBackWhatTheSequenceWrites)
{
    // For each form the style that splits it.
    const struct
    {
        unsigned buildStyle;
        unsigned splitStyle;
    } cases[] = {
        {0, 0},
        {KIS::NoSpace, KIS::NoSpace},
        {KIS::NoParentheses, KIS::NoParentheses},
        {KIS::NoParentheses | KIS::NoSpace, KIS::NoParentheses | KIS::NoSpace},
        {KIS::Underscore, KIS::Underscore | KIS::NoSpace | KIS::NoParentheses},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.buildStyle);
        KIS name(L"Layer", static_cast<KIS::SuffixStyle>(c.buildStyle | KIS::NumberFirst), 1, 100);
        for (int i = 0; i < 11; ++i)
            ++name;
        CString text(name);
        EXPECT_EQ(12, KIS::ExtractNumber(text, static_cast<KIS::SuffixStyle>(c.splitStyle)));
        EXPECT_EQ(L"Layer", Str(text));
    }
}

TEST(KelIncrementingString, ExtractNumberReportsSpaceWithUnderscoreAndIgnoresTheUnderscore)
{
    KelCheckRecorder recorder;

    // Treated as the same style without Underscore.
    CString parenthesised(L"Item (12)");
    EXPECT_EQ(12, KIS::ExtractNumber(parenthesised, KIS::Underscore));
    EXPECT_EQ(L"Item", Str(parenthesised));
    CString plain(L"Item 7");
    EXPECT_EQ(7, KIS::ExtractNumber(plain, KIS::Underscore | KIS::NoParentheses));
    EXPECT_EQ(L"Item", Str(plain));
    CString underscored(L"Item_7");
    EXPECT_EQ(-1, KIS::ExtractNumber(underscored, KIS::Underscore | KIS::NoParentheses));
    EXPECT_EQ(L"Item_7", Str(underscored));

    ASSERT_EQ(3u, recorder.Count()) << recorder.Describe();
    for (const KelRecordedCheck& check : recorder.Checks()) {
        EXPECT_EQ(L"Src\\Utils\\KelIncrementingString", check.source);
        EXPECT_EQ(L"!(bHasSpace && bHasUnderscore)", check.text);
        EXPECT_EQ(0, check.category);
    }
}

TEST(KelIncrementingString, ExtractNumberReportsNothingForOtherStyles)
{
    KelCheckRecorder recorder;
    const unsigned styles[] = {0,
                               KIS::NoSpace,
                               KIS::NoParentheses,
                               KIS::Underscore | KIS::NoSpace,
                               KIS::Underscore | KIS::NoSpace | KIS::NoParentheses,
                               KIS::NumberFirst};
    for (unsigned style : styles) {
        CString name(L"Item (x)");
        KIS::ExtractNumber(name, static_cast<KIS::SuffixStyle>(style));
    }
    EXPECT_EQ(0u, recorder.Count()) << recorder.Describe();
}

TEST(KelIncrementingString, ExtractNumberBreaksWhenTheReporterAsksAndGoesOn)
{
    BreakingReporter reporter;
    BreakCounter breaks;
    CString name(L"Item (12)");
    EXPECT_EQ(12, KIS::ExtractNumber(name, KIS::Underscore));
    EXPECT_EQ(L"Item", Str(name));
    EXPECT_EQ(1, reporter.count());
    EXPECT_EQ(1, breaks.count());
}

// --- The base from a resource string ------------------------------------------

TEST(KelIncrementingString, ResourceConstructorTakesTheBaseFromARegisteredModule)
{
    // The library's own resource DLL, registered as a client of its own.
    ASSERT_NE(0, KelRmRegisterResourceDll(L"IncrementingClient", L"KelResMgr", KelTestExeFolder().c_str()));
    const KelRmCString text(L"IncrementingClient", 25155, FALSE);
    ASSERT_FALSE(text.IsEmpty());

    // The key is found without regard to case.
    KIS name(L"incrementingclient", 25155, FALSE, KIS::NoParentheses, 3, 4);
    EXPECT_EQ(Str(text), Str(name));
    ++name;
    EXPECT_EQ(Str(text) + L" 3", Str(name));
    ++name;
    ++name;
    EXPECT_EQ(Str(text) + L" 4", Str(name));

    // A string that cannot be loaded leaves an empty base; bReport decides
    // whether the user is told.
    {
        KelMessageBoxCapture boxes;
        ASSERT_TRUE(boxes.Installed());
        KIS missing(L"IncrementingClient", 9999, FALSE, KIS::NumberFirst, 1, 1);
        EXPECT_EQ(L" (1)", Str(missing));
        EXPECT_EQ(0u, boxes.Count());
        KIS reported(L"IncrementingClient", 9999, TRUE, kNone, 1, 1);
        EXPECT_EQ(L"", Str(reported));
        EXPECT_EQ(1u, boxes.Count());
    }

    KelRmUnregisterResourceDll(L"IncrementingClient");
}

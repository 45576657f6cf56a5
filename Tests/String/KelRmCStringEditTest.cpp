/*
 * Tests the editing operations of KelRmCString, each for its result, for the text it leaves and
 * for copies that must not change. Tables of single calls fix the rules for positions, bounds,
 * embedded NULs and text arguments taken from the string's own buffer. Two randomized tests then
 * compare removal and replacement with slow functions in namespace literal, which find, edit and
 * search again on a standard string. As both sides work over the whole length, a tail behind a NUL
 * has to agree too.
 */
#include <KelRmCString.h>

#include <gtest/gtest.h>

#include <functional>
#include <random>
#include <string>

namespace {

// The whole length, embedded NULs included.
std::wstring All(const CString& s)
{
    // Passes the length along, as the pointer alone would end the copy at the first NUL.
    return std::wstring(s.GetString(), static_cast<size_t>(s.GetLength()));
}

// bRoom: a block of its own with room for more than the text.
KelRmCString Make(const std::wstring& text, bool bRoom = false)
{
    // Built from data and size, so that embedded NULs get into the string.
    KelRmCString s(CString(text.data(), static_cast<int>(text.size())));
    if (bRoom) {
        // The 64 spare characters let small insertions happen inside the block, a different
        // situation from having to move to a larger one.
        s.Preallocate(static_cast<int>(text.size()) + 64);
    }
    return s;
}

// 'ab', NUL, 'cd': length 5, C length 2.
const std::wstring kNul(L"ab\0cd", 5);

// Short form for expected texts that hold a NUL; a plain literal converted to std::wstring would
// stop there.
std::wstring W(const wchar_t* pch, size_t n)
{
    return std::wstring(pch, n);
}

using Edit = std::function<int(KelRmCString&)>;

// One call with its input, the text it must leave and the number it must return.
struct EditCase
{
    const char* name;
    std::wstring input;
    Edit op;
    std::wstring expected;
    int result;  // 0 for operations without a result
};

// Builds a fresh string per case, so that cases can't influence one another, and checks result,
// text and the untouched copy.
void RunCases(const EditCase* cases, size_t n)
{
    for (size_t i = 0; i < n; ++i) {
        const EditCase& c = cases[i];
        SCOPED_TRACE(::testing::Message() << c.name << " on '" << c.input << "' (length " << c.input.size() << ")");
        KelRmCString s = Make(c.input);
        // A second owner of the buffer must not see the edit.
        const KelRmCString copy(s);
        EXPECT_EQ(c.result, c.op(s));
        EXPECT_EQ(c.expected, All(s));
        EXPECT_EQ(c.input, All(copy));
    }
}

// Makes a lambda whose string is called s, which is why the expressions in the tables use that
// name. The value of the expression becomes the result.
#define OP(expr) [](KelRmCString& s) { return (expr); }
// For operations without a result: the comma runs the call and then yields 0, which matches the
// result column.
#define VOP(expr) [](KelRmCString& s) { return ((expr), 0); }
// Adds a text argument t. A row that needs a 0 result writes the comma expression in parentheses
// of its own, otherwise the preprocessor would take the 0 for a second macro argument.
#define SELF(expr) [](KelRmCString& s, const wchar_t* t) { return (expr); }

// Fixes what happens at and beyond the ends. Setting outside the string does nothing. Insert
// accepts the length itself as a position and ignores anything larger, whereas CharInsert pulls it
// back and appends: 'x' at 4 leaves "abc" alone in the first and gives "abcx" in the second.
// Comparing outside gives 255, and comparing single characters gives the difference of their
// codes, so 'a' against U+FFFF is 0x61 - 0xFFFF.
TEST(KelRmCStringEditTest, EditingAtAPosition)
{
    // The results of deletion need care. Delete clips a count that runs over the end, so (1,10) on
    // "abcd" returns 3, but when nothing is deleted it returns the count as asked: 2 at position
    // 4, 5 at position -1, and -4 for a count of -4. CharDelete returns 0 for a position at the
    // end or a count below 1, yet 1 for position -1. A null text acts like an empty one in SetAt,
    // Insert and CompareAt, while CharFind answers null with -1 and an empty text with the clamped
    // start.
    const EditCase cases[] = {
        // Setting one character or a text.
        {"SetAt(1,'x')", L"abc", VOP(s.SetAt(1, L'x')), L"axc", 0},
        {"SetAt(3,'x')", L"abc", VOP(s.SetAt(3, L'x')), L"abc", 0},
        {"SetAt(-1,'x')", L"abc", VOP(s.SetAt(-1, L'x')), L"abc", 0},
        {"SetAt(1,'XY')", L"abc", VOP(s.SetAt(1, L"XY")), L"aXYc", 0},
        {"SetAt(1,'')", L"abc", VOP(s.SetAt(1, L"")), L"ac", 0},
        {"SetAt(1,null)", L"abc", VOP(s.SetAt(1, static_cast<const wchar_t*>(nullptr))), L"ac", 0},
        {"SetAt(2,'XY')", L"abc", VOP(s.SetAt(2, L"XY")), L"abXY", 0},
        {"SetAt(3,'XY')", L"abc", VOP(s.SetAt(3, L"XY")), L"abc", 0},
        {"CharSetAt(3,'x')", L"abc", VOP(s.CharSetAt(3, L'x')), L"abc", 0},
        {"CharSetAt(1,'XY')", L"abc", VOP(s.CharSetAt(1, L"XY")), L"aXYc", 0},
        // Case of one character.
        {"MakeUpperAt(1)", L"abc", VOP(s.MakeUpperAt(1)), L"aBc", 0},
        {"MakeUpperAt(3)", L"abc", VOP(s.MakeUpperAt(3)), L"abc", 0},
        {"MakeLowerAt(0)", L"ABC", VOP(s.MakeLowerAt(0)), L"aBC", 0},
        {"MakeLowerAt(-1)", L"ABC", VOP(s.MakeLowerAt(-1)), L"ABC", 0},
        {"CharMakeUpperAt(2)", L"abc", VOP(s.CharMakeUpperAt(2)), L"abC", 0},
        {"CharMakeLowerAt(9)", L"ABC", VOP(s.CharMakeLowerAt(9)), L"ABC", 0},
        // Comparing.
        {"CompareAt(1,'b')", L"abc", OP(s.CompareAt(1, L'b')), L"abc", 0},
        {"CompareAt(1,'a')", L"abc", OP(s.CompareAt(1, L'a')), L"abc", 1},
        {"CompareAt(0,'b')", L"abc", OP(s.CompareAt(0, L'b')), L"abc", -1},
        {"CompareAt(0,U+FFFF)", L"abc", OP(s.CompareAt(0, L'\xFFFF')), L"abc", 0x61 - 0xFFFF},
        {"CompareAt(3,'a')", L"abc", OP(s.CompareAt(3, L'a')), L"abc", 255},
        {"CompareAt(-1,'a')", L"abc", OP(s.CompareAt(-1, L'a')), L"abc", 255},
        {"CompareAt(1,'bc')", L"abc", OP(s.CompareAt(1, L"bc")), L"abc", 0},
        {"CompareAt(1,'b')", L"abc", OP(s.CompareAt(1, L"b")), L"abc", 0},
        {"CompareAt(2,'cd')!=0", L"abc", OP(s.CompareAt(2, L"cd") != 0), L"abc", 1},
        {"CompareAt(0,'')", L"abc", OP(s.CompareAt(0, L"")), L"abc", 0},
        {"CompareAt(0,null)", L"abc", OP(s.CompareAt(0, static_cast<const wchar_t*>(nullptr))), L"abc", 0},
        {"CompareAt(3,'')", L"abc", OP(s.CompareAt(3, L"")), L"abc", 255},
        {"CharCompareAt(1,'b')", L"abc", OP(s.CharCompareAt(1, L'b')), L"abc", 0},
        {"CharCompareAt(3,'a')", L"abc", OP(s.CharCompareAt(3, L'a')), L"abc", 255},
        {"CharCompareAt(1,'bc')", L"abc", OP(s.CharCompareAt(1, L"bc")), L"abc", 0},
        // Inserting.
        {"Insert(0,'x')", L"abc", VOP(s.Insert(0, L'x')), L"xabc", 0},
        {"Insert(1,'x')", L"abc", VOP(s.Insert(1, L'x')), L"axbc", 0},
        {"Insert(3,'x')", L"abc", VOP(s.Insert(3, L'x')), L"abcx", 0},
        {"Insert(4,'x')", L"abc", VOP(s.Insert(4, L'x')), L"abc", 0},
        {"Insert(-1,'x')", L"abc", VOP(s.Insert(-1, L'x')), L"abc", 0},
        {"Insert(0,'x') empty", L"", VOP(s.Insert(0, L'x')), L"x", 0},
        {"Insert(1,'xy')", L"abc", VOP(s.Insert(1, L"xy")), L"axybc", 0},
        {"Insert(3,'xy')", L"abc", VOP(s.Insert(3, L"xy")), L"abcxy", 0},
        {"Insert(4,'xy')", L"abc", VOP(s.Insert(4, L"xy")), L"abc", 0},
        {"Insert(1,'')", L"abc", VOP(s.Insert(1, L"")), L"abc", 0},
        {"Insert(1,null)", L"abc", VOP(s.Insert(1, static_cast<const wchar_t*>(nullptr))), L"abc", 0},
        {"CharInsert(4,'x')", L"abc", VOP(s.CharInsert(4, L'x')), L"abcx", 0},
        {"CharInsert(-1,'x')", L"abc", VOP(s.CharInsert(-1, L'x')), L"abc", 0},
        {"CharInsert(1,'x')", L"abc", VOP(s.CharInsert(1, L'x')), L"axbc", 0},
        {"CharInsert(9,'xy')", L"abc", VOP(s.CharInsert(9, L"xy")), L"abcxy", 0},
        // Deleting.
        {"Delete(1,10)", L"abcd", OP(s.Delete(1, 10)), L"a", 3},
        {"Delete(1,2)", L"abcd", OP(s.Delete(1, 2)), L"ad", 2},
        {"Delete(4,2)", L"abcd", OP(s.Delete(4, 2)), L"abcd", 2},
        {"Delete(1,0)", L"abcd", OP(s.Delete(1, 0)), L"abcd", 0},
        {"Delete(1,-4)", L"abcd", OP(s.Delete(1, -4)), L"abcd", -4},
        {"Delete(-1,5)", L"abcd", OP(s.Delete(-1, 5)), L"abcd", 5},
        {"Delete(1,INT_MAX)", L"abcd", OP(s.Delete(1, INT_MAX)), L"a", 3},
        {"Delete(0)", L"abcd", OP(s.Delete(0)), L"bcd", 1},
        {"Delete(7)", L"abcd", OP(s.Delete(7)), L"abcd", 1},
        {"CharDelete(1,10)", L"abcd", OP(s.CharDelete(1, 10)), L"a", 3},
        {"CharDelete(1,2)", L"abcd", OP(s.CharDelete(1, 2)), L"ad", 2},
        {"CharDelete(4,2)", L"abcd", OP(s.CharDelete(4, 2)), L"abcd", 0},
        {"CharDelete(1,0)", L"abcd", OP(s.CharDelete(1, 0)), L"abcd", 0},
        {"CharDelete(1,-3)", L"abcd", OP(s.CharDelete(1, -3)), L"abcd", 0},
        {"CharDelete(2)", L"abcd", OP(s.CharDelete(2)), L"abd", 1},
        {"CharDelete(9)", L"abcd", OP(s.CharDelete(9)), L"abcd", 0},
        {"CharDelete(-1)", L"abcd", OP(s.CharDelete(-1)), L"abcd", 1},
        // Finding.
        {"Find('b',-5)", L"abcb", OP(s.Find(L'b', -5)), L"abcb", 1},
        {"Find('b',2)", L"abcb", OP(s.Find(L'b', 2)), L"abcb", 3},
        {"Find('b',4)", L"abcb", OP(s.Find(L'b', 4)), L"abcb", -1},
        {"Find('x',0)", L"abcb", OP(s.Find(L'x', 0)), L"abcb", -1},
        {"CharFind('cb',0)", L"abcb", OP(s.CharFind(L"cb", 0)), L"abcb", 2},
        {"CharFind('b',2)", L"abcb", OP(s.CharFind(L"b", 2)), L"abcb", 3},
        {"CharFind('b',-3)", L"abcb", OP(s.CharFind(L"b", -3)), L"abcb", 1},
        {"CharFind('b',4)", L"abcb", OP(s.CharFind(L"b", 4)), L"abcb", -1},
        {"CharFind('',9)", L"abcb", OP(s.CharFind(L"", 9)), L"abcb", 4},
        {"CharFind('',1)", L"abcb", OP(s.CharFind(L"", 1)), L"abcb", 1},
        {"CharFind(null,0)", L"abcb", OP(s.CharFind(nullptr, 0)), L"abcb", -1},
        {"CharReverseFind('b')", L"abcb", OP(s.CharReverseFind(L'b')), L"abcb", 3},
        {"CharReverseFind('x')", L"abcb", OP(s.CharReverseFind(L'x')), L"abcb", -1},
        {"CharReverseFind(NUL)", L"abcb", OP(s.CharReverseFind(L'\0')), L"abcb", -1},
        // Truncating.
        {"Truncate(2)", L"abcd", VOP(s.Truncate(2)), L"ab", 0},
        {"Truncate(0)", L"abcd", VOP(s.Truncate(0)), L"", 0},
        {"Truncate(-1)", L"abcd", VOP(s.Truncate(-1)), L"", 0},
        {"Truncate(4)", L"abcd", VOP(s.Truncate(4)), L"abcd", 0},
        // Lengthening would expose undefined characters: unchanged.
        {"Truncate(10)", L"abcd", VOP(s.Truncate(10)), L"abcd", 0},
        {"CharTruncate(2)", L"abcd", VOP(s.CharTruncate(2)), L"ab", 0},
        {"CharTruncate(10)", L"abcd", VOP(s.CharTruncate(10)), L"abcd", 0},
        {"CharTruncate(0)", L"abcd", VOP(s.CharTruncate(0)), L"", 0},
    };
    // The number of cases comes from the array, so rows can be added without touching this line.
    RunCases(cases, sizeof(cases) / sizeof(cases[0]));
}

// Uses 'ab', NUL, 'cd'. SetAt(0,"XY") moves the tail behind 'a', and the tail ends at its NUL,
// which gives "XYb"; setting a single character moves nothing and keeps all 5. CharDelete(1,1)
// returns 4: the tail from 1 has one character before its NUL, the count covers it, and so 'b',
// NUL, 'c' and 'd' all go. Truncate(3) cuts in the buffer, but CharTruncate(3) lies beyond the
// length of 2 and changes nothing.
TEST(KelRmCStringEditTest, EmbeddedNulInBothFamilies)
{
    // Buffer positions reach behind the NUL; character positions treat every
    // position at or behind it as the length. Edits that move a tail end the
    // string at its first NUL.
    const EditCase cases[] = {
        {"SetAt(4,'x')", kNul, VOP(s.SetAt(4, L'x')), W(L"ab\0cx", 5), 0},
        {"CharSetAt(4,'x')", kNul, VOP(s.CharSetAt(4, L'x')), kNul, 0},
        {"SetAt(1,'x')", kNul, VOP(s.SetAt(1, L'x')), W(L"ax\0cd", 5), 0},
        {"CharSetAt(1,'x')", kNul, VOP(s.CharSetAt(1, L'x')), W(L"ax\0cd", 5), 0},
        {"SetAt(0,'XY')", kNul, VOP(s.SetAt(0, L"XY")), L"XYb", 0},
        {"SetAt(3,'XY')", kNul, VOP(s.SetAt(3, L"XY")), L"ab", 0},
        {"CharSetAt(3,'XY')", kNul, VOP(s.CharSetAt(3, L"XY")), kNul, 0},
        {"MakeUpperAt(0)", kNul, VOP(s.MakeUpperAt(0)), L"Ab", 0},
        {"MakeUpperAt(3)", kNul, VOP(s.MakeUpperAt(3)), L"ab", 0},
        {"CharMakeUpperAt(3)", kNul, VOP(s.CharMakeUpperAt(3)), kNul, 0},
        {"CompareAt(3,'c')", kNul, OP(s.CompareAt(3, L'c')), kNul, 0},
        {"CharCompareAt(3,'c')", kNul, OP(s.CharCompareAt(3, L'c')), kNul, 255},
        {"CompareAt(2,NUL)", kNul, OP(s.CompareAt(2, L'\0')), kNul, 0},
        {"CompareAt(3,'cd')", kNul, OP(s.CompareAt(3, L"cd")), kNul, 0},
        {"CharCompareAt(3,'cd')", kNul, OP(s.CharCompareAt(3, L"cd")), kNul, 255},
        {"Insert(1,'x')", kNul, VOP(s.Insert(1, L'x')), L"axb", 0},
        {"Insert(5,'x')", kNul, VOP(s.Insert(5, L'x')), L"ab", 0},
        {"CharInsert(4,'x')", kNul, VOP(s.CharInsert(4, L'x')), L"ab", 0},
        {"Insert(2,'xy')", kNul, VOP(s.Insert(2, L"xy")), L"abxy", 0},
        {"Insert(6,'xy')", kNul, VOP(s.Insert(6, L"xy")), kNul, 0},
        {"Delete(0)", kNul, OP(s.Delete(0)), L"b", 1},
        {"Delete(3)", kNul, OP(s.Delete(3)), L"ab", 1},
        {"Delete(4,5)", kNul, OP(s.Delete(4, 5)), L"ab", 1},
        {"CharDelete(3)", kNul, OP(s.CharDelete(3)), kNul, 0},
        {"CharDelete(0,1)", kNul, OP(s.CharDelete(0, 1)), L"b", 1},
        // The count reaches the tail's first NUL, so the whole tail goes.
        {"CharDelete(1,1)", kNul, OP(s.CharDelete(1, 1)), L"a", 4},
        {"Find('c',0)", kNul, OP(s.Find(L'c', 0)), kNul, 3},
        {"CharFind('c',0)", kNul, OP(s.CharFind(L"c", 0)), kNul, -1},
        {"CharFind('',3)", kNul, OP(s.CharFind(L"", 3)), kNul, 5},
        {"CharFind('c',3)", kNul, OP(s.CharFind(L"c", 3)), kNul, -1},
        {"CharFind('a',1)", kNul, OP(s.CharFind(L"a", 1)), kNul, -1},
        {"CharReverseFind('c')", kNul, OP(s.CharReverseFind(L'c')), kNul, -1},
        {"CharReverseFind('b')", kNul, OP(s.CharReverseFind(L'b')), kNul, 1},
        {"Truncate(3)", kNul, VOP(s.Truncate(3)), W(L"ab\0", 3), 0},
        {"CharTruncate(3)", kNul, VOP(s.CharTruncate(3)), kNul, 0},
        {"CharTruncate(1)", kNul, VOP(s.CharTruncate(1)), L"a", 0},
        // By content: a character is looked for inside the length, a text
        // before the first NUL.
        {"Remove('b')", kNul, OP(s.Remove(L'b', -1)), L"a", 1},
        {"Remove('d')", kNul, OP(s.Remove(L'd', -1)), L"ab", 1},
        {"Remove('x')", kNul, OP(s.Remove(L'x', -1)), kNul, 0},
        {"Remove(NUL)", kNul, OP(s.Remove(L'\0', -1)), L"abcd", 1},
        {"Remove(NUL,0)", kNul, OP(s.Remove(L'\0', 0)), kNul, 0},
        {"Remove('b' text)", kNul, OP(s.Remove(L"b", -1)), L"a", 1},
        {"Remove('cd' text)", kNul, OP(s.Remove(L"cd", -1)), kNul, 0},
        {"Replace('c','x')", kNul, OP(s.Replace(L'c', L'x', -1)), W(L"ab\0xd", 5), 1},
        {"Replace(NUL,'x')", kNul, OP(s.Replace(L'\0', L'x', -1)), L"abxcd", 1},
        {"Replace('b','XY' text)", kNul, OP(s.Replace(L"b", L"XY", -1)), L"aXY", 1},
        {"Replace('b','' text)", kNul, OP(s.Replace(L"b", L"", -1)), L"a", 1},
        {"Replace('cd','x' text)", kNul, OP(s.Replace(L"cd", L"x", -1)), kNul, 0},
    };
    // In the rows by content, removing 'd' finds it behind the NUL and counts 1, yet the result is
    // "ab", because a removal ends the string at its first NUL. Removing the NUL itself joins both
    // halves to "abcd".
    RunCases(cases, sizeof(cases) / sizeof(cases[0]));
}

// Sets removal against replacement: removal looks at the joined text again, replacement of a text
// moves on past what it has put in. A bound of 0 stops both before any change, and a negative one
// means no limit.
TEST(KelRmCStringEditTest, RemoveAndReplaceByContent)
{
    // Removing "abc" from "xaabcbcy" takes the match at 2, which leaves "xabcy", then the one just
    // formed at 1, which leaves "xy": 2 in all. Replacing "ab" by "ba" in "aabb" gives "abab" with
    // a count of 1, as the "ab" now at the front lies before the point where the search goes on.
    // Replacing a character by itself finds the same place each time, hence 7 for a bound of 7 on
    // "ba". ExpandTabs puts in a fixed number of spaces per tab, without regard to columns.
    const EditCase cases[] = {
        // Every search starts again at 0: pieces joined by a removal are
        // removed as well, up to the bound.
        {"Remove('ab',-1)", L"aabb", OP(s.Remove(L"ab", -1)), L"", 2},
        {"Remove('ab',1)", L"aabb", OP(s.Remove(L"ab", 1)), L"ab", 1},
        {"Remove('ab',2)", L"aabb", OP(s.Remove(L"ab", 2)), L"", 2},
        {"Remove('ab',5)", L"aabb", OP(s.Remove(L"ab", 5)), L"", 2},
        {"Remove('ab',0)", L"aabb", OP(s.Remove(L"ab", 0)), L"aabb", 0},
        {"Remove('abc',-1)", L"xaabcbcy", OP(s.Remove(L"abc", -1)), L"xy", 2},
        {"Remove('aba',-1)", L"ababa", OP(s.Remove(L"aba", -1)), L"ba", 1},
        {"Remove('abab',-1)", L"ababab", OP(s.Remove(L"abab", -1)), L"ab", 1},
        {"Remove('',-1)", L"abc", OP(s.Remove(L"", -1)), L"abc", 0},
        {"Remove(null,-1)", L"abc", OP(s.Remove(nullptr, -1)), L"abc", 0},
        {"Remove('x',0)", L"xx", OP(s.Remove(L"x", 0)), L"xx", 0},
        {"Remove('abcd',-1) longer", L"abc", OP(s.Remove(L"abcd", -1)), L"abc", 0},
        {"Remove('abc',-1) whole", L"abc", OP(s.Remove(L"abc", -1)), L"", 1},
        {"Remove('a',-1)", L"banana", OP(s.Remove(L'a', -1)), L"bnn", 3},
        {"Remove('a',2)", L"banana", OP(s.Remove(L'a', 2)), L"bnna", 2},
        {"Remove('a',1)", L"banana", OP(s.Remove(L'a', 1)), L"bnana", 1},
        {"Remove('a',0)", L"banana", OP(s.Remove(L'a', 0)), L"banana", 0},
        {"Remove('z',-1)", L"banana", OP(s.Remove(L'z', -1)), L"banana", 0},
        {"Remove('a',-1) all", L"aaa", OP(s.Remove(L'a', -1)), L"", 3},
        // The NUL that ends the string is not one of its characters.
        {"Remove(NUL,-1)", L"abc", OP(s.Remove(L'\0', -1)), L"abc", 0},
        {"Remove(NUL,3)", L"abc", OP(s.Remove(L'\0', 3)), L"abc", 0},
        {"Remove(NUL,-1) empty", L"", OP(s.Remove(L'\0', -1)), L"", 0},

        {"Replace('a','o',-1)", L"banana", OP(s.Replace(L'a', L'o', -1)), L"bonono", 3},
        {"Replace('a','o',1)", L"banana", OP(s.Replace(L'a', L'o', 1)), L"bonana", 1},
        {"Replace('a','o',0)", L"banana", OP(s.Replace(L'a', L'o', 0)), L"banana", 0},
        {"Replace('a',NUL,-1)", L"banana", OP(s.Replace(L'a', L'\0', -1)), W(L"b\0n\0n\0", 6), 3},
        {"Replace(NUL,'x',-1)", L"abc", OP(s.Replace(L'\0', L'x', -1)), L"abc", 0},
        // A character replaced by itself changes nothing: no change is counted
        // without a bound, a bound is counted out.
        {"Replace('a','a',-1)", L"banana", OP(s.Replace(L'a', L'a', -1)), L"banana", 0},
        {"Replace('a','a',2)", L"banana", OP(s.Replace(L'a', L'a', 2)), L"banana", 2},
        {"Replace('a','a',7)", L"ba", OP(s.Replace(L'a', L'a', 7)), L"ba", 7},
        {"Replace('z','z',2)", L"banana", OP(s.Replace(L'z', L'z', 2)), L"banana", 0},
        {"Replace(NUL,NUL,-1)", L"abc", OP(s.Replace(L'\0', L'\0', -1)), L"abc", 0},

        // Text replacement goes on after the inserted text, never inside it.
        {"Replace('na','NA',-1)", L"banana", OP(s.Replace(L"na", L"NA", -1)), L"baNANA", 2},
        {"Replace('a','',-1)", L"banana", OP(s.Replace(L"a", L"", -1)), L"bnn", 3},
        {"Replace('a',null,-1)", L"banana", OP(s.Replace(L"a", nullptr, -1)), L"bnn", 3},
        {"Replace('a','aa',-1)", L"aa", OP(s.Replace(L"a", L"aa", -1)), L"aaaa", 2},
        {"Replace('aa','b',-1)", L"aaa", OP(s.Replace(L"aa", L"b", -1)), L"ba", 1},
        {"Replace('aa','xyz',-1)", L"aaaaa", OP(s.Replace(L"aa", L"xyz", -1)), L"xyzxyza", 2},
        {"Replace('ab','ba',-1)", L"aabb", OP(s.Replace(L"ab", L"ba", -1)), L"abab", 1},
        {"Replace('a','xy',2)", L"banana", OP(s.Replace(L"a", L"xy", 2)), L"bxynxyna", 2},
        {"Replace('a','xy',1)", L"banana", OP(s.Replace(L"a", L"xy", 1)), L"bxynana", 1},
        {"Replace('a','xy',0)", L"banana", OP(s.Replace(L"a", L"xy", 0)), L"banana", 0},
        {"Replace('an','',1)", L"banana", OP(s.Replace(L"an", L"", 1)), L"bana", 1},
        {"Replace('',x,-1)", L"abc", OP(s.Replace(L"", L"x", -1)), L"abc", 0},
        {"Replace(null,x,-1)", L"abc", OP(s.Replace(nullptr, L"x", -1)), L"abc", 0},
        {"Replace('z','x',-1)", L"abc", OP(s.Replace(L"z", L"xyz", -1)), L"abc", 0},
        {"Replace('abc','',-1) whole", L"abc", OP(s.Replace(L"abc", L"", -1)), L"", 1},
        {"Replace('b','b',-1)", L"abba", OP(s.Replace(L"b", L"b", -1)), L"abba", 2},

        {"ExpandTabs(2)", L"a\tb\t", OP(s.ExpandTabs(2)), L"a  b  ", 2},
        {"ExpandTabs(0)", L"a\tb\t", OP(s.ExpandTabs(0)), L"ab", 2},
        {"ExpandTabs(-3)", L"a\tb\t", OP(s.ExpandTabs(-3)), L"ab", 2},
        {"ExpandTabs(1)", L"\t\t", OP(s.ExpandTabs(1)), L"  ", 2},
        {"ExpandTabs(4,1)", L"a\tb\t", OP(s.ExpandTabs(4, 1)), L"a    b\t", 1},
        {"ExpandTabs(4,0)", L"a\tb\t", OP(s.ExpandTabs(4, 0)), L"a\tb\t", 0},
        {"ExpandTabs(4) none", L"ab", OP(s.ExpandTabs(4)), L"ab", 0},
    };
    RunCases(cases, sizeof(cases) / sizeof(cases[0]));
}

// An edit whose text argument lies in the string's own buffer gives what it
// gives for a separate copy of that text.
TEST(KelRmCStringEditTest, TextFromTheStringItself)
{
    using SelfEdit = std::function<int(KelRmCString&, const wchar_t*)>;
    // Like EditCase, but without an expected text: that is worked out by running the same
    // operation with a separate copy of the argument.
    struct SelfCase
    {
        const char* name;
        const wchar_t* input;
        int nOffset;  // where the text argument starts in the string
        // Gets the string and the text argument. Two rows also use t - 2 or t - 1, so their offset
        // has to be at least that large.
        SelfEdit op;
    };
    // The pointer refers to the text as it was before the edit. In Insert(1,self+1) on "abcdef"
    // the argument is "bcdef", and the result must be "abcdefbcdef" even though the insertion
    // shifts those very characters. In Replace(self+1,self) on "abab" the old text is "bab" and
    // the new one "abab", which gives "aabab".
    const SelfCase cases[] = {
        {"Insert(0,self)", L"abc", 0, SELF((s.Insert(0, t), 0))},
        {"Insert(3,self)", L"abc", 0, SELF((s.Insert(3, t), 0))},
        {"Insert(1,self+1)", L"abcdef", 1, SELF((s.Insert(1, t), 0))},
        {"CharInsert(9,self)", L"abc", 0, SELF((s.CharInsert(9, t), 0))},
        {"SetAt(0,self)", L"abc", 0, SELF((s.SetAt(0, t), 0))},
        {"SetAt(1,self+2)", L"abcd", 2, SELF((s.SetAt(1, t), 0))},
        {"CharSetAt(2,self)", L"abcd", 0, SELF((s.CharSetAt(2, t), 0))},
        {"Remove(self+3)", L"abcabc", 3, SELF(s.Remove(t, -1))},
        {"Remove(self+4)", L"xbcabc", 4, SELF(s.Remove(t, -1))},
        {"Replace('b',self)", L"abcb", 0, SELF(s.Replace(L"b", t, -1))},
        {"Replace('b',self+2)", L"abcb", 2, SELF(s.Replace(L"b", t, -1))},
        {"Replace(self+3,'x')", L"abcabc", 3, SELF(s.Replace(t, L"x", -1))},
        {"Replace(self+3,'xyzw')", L"abcabc", 3, SELF(s.Replace(t, L"xyzw", -1))},
        {"Replace(self,self)", L"abab", 2, SELF(s.Replace(t, t - 2, -1))},
        {"Replace(self+1,self)", L"abab", 1, SELF(s.Replace(t, t - 1, -1))},
    };
    for (const SelfCase& c : cases) {
        SCOPED_TRACE(c.name);
        KelRmCString expected(c.input);
        // The copy keeps the layout of the input, since some operations take
        // a second text a few characters before the first.
        const std::wstring whole(c.input);
        // The argument points into the standard string, which the edit can't touch, so this run
        // gives the reference.
        const int nExpected = c.op(expected, whole.c_str() + c.nOffset);

        // A string of its own (not shared): an edit in place would shift the
        // text under the argument; without room, growing would free it.
        for (bool bRoom : {false, true}) {
            SCOPED_TRACE(bRoom ? "with room" : "without room");
            KelRmCString s = Make(c.input, bRoom);
            // Here the argument points into the buffer being edited; result and text must equal
            // the reference.
            const int nActual = c.op(s, s.GetString() + c.nOffset);
            EXPECT_EQ(nExpected, nActual);
            EXPECT_EQ(All(expected), All(s));
        }
    }
}

// A text of many replacements, where the block has to grow or shrink.
TEST(KelRmCStringEditTest, LongTexts)
{
    // 20000 pairs of a letter and a tab: 40000 characters that grow to 100000 when each tab
    // becomes 4 spaces and shrink to 20000 when the tabs go.
    std::wstring input;
    std::wstring expanded;
    std::wstring removed;
    for (int i = 0; i < 20000; ++i) {
        input += L"x\t";
        expanded += L"x    ";
        removed += L"x";
    }
    KelRmCString s = Make(input);
    EXPECT_EQ(20000, s.ExpandTabs(4));
    EXPECT_EQ(expanded, All(s));
    // Works on the string just expanded, so one object goes through growing and shrinking; each
    // group of 4 spaces counts once.
    EXPECT_EQ(20000, s.Replace(L"    ", L"", -1));
    EXPECT_EQ(removed, All(s));
    KelRmCString t = Make(input);
    EXPECT_EQ(20000, t.Remove(L'\t', -1));
    EXPECT_EQ(removed, All(t));
    // The replacement is as long as what it replaces, so only characters change and the length
    // stays 20000.
    EXPECT_EQ(20000, t.Replace(L'x', L'y', -1));
    EXPECT_EQ(std::wstring(20000, L'y'), All(t));
}

// The operations as they are defined, done literally: find the first
// occurrence, edit, search again. Slow, and the yardstick for the one-pass
// versions. A string here is its whole length, embedded NULs included.
namespace literal {

// Length up to the first NUL, or the whole size if there is none.
size_t CLength(const std::wstring& s)
{
    size_t n = s.find(L'\0');
    return n == std::wstring::npos ? s.size() : n;
}

// Where the tail that starts at nPos ends: its first NUL, or the end.
size_t TailEnd(const std::wstring& s, size_t nPos)
{
    // A start equal to the size is allowed: nothing is found and the size comes back, which makes
    // an empty tail.
    size_t n = s.find(L'\0', nPos);
    return n == std::wstring::npos ? s.size() : n;
}

// Joins the part before the gap to the tail behind it, with the tail ended at its first NUL.
// Deleting 1 at 2 from 'ab', NUL, 'cd' removes the NUL and gives "abcd"; deleting 1 at 0 gives
// "b".
void Delete(std::wstring& s, int nPos, int nCount)
{
    const int nLength = static_cast<int>(s.size());
    // A bad position or count leaves the string whole, embedded NULs included; the cut at the NUL
    // belongs to real deletions only.
    if (nPos < 0 || nPos >= nLength || nCount <= 0)
        return;
    if (nPos + nCount > nLength)
        nCount = nLength - nPos;
    std::wstring r = s.substr(0, static_cast<size_t>(nPos));
    const size_t nFrom = static_cast<size_t>(nPos + nCount);
    r += s.substr(nFrom, TailEnd(s, nFrom) - nFrom);
    // The front part can hold a NUL as well: after deleting 'c' at 3 it is 'ab', NUL, and the
    // result becomes "ab".
    r.resize(CLength(r));
    s = r;
}

void Insert(std::wstring& s, int nPos, const std::wstring& text)
{
    // The size itself is accepted, which appends; a position beyond it does nothing.
    if (nPos < 0 || nPos > static_cast<int>(s.size()))
        return;
    const size_t nAt = static_cast<size_t>(nPos);
    std::wstring r = s.substr(0, nAt) + text + s.substr(nAt, TailEnd(s, nAt) - nAt);
    // Ends the result at the first NUL of front, text or tail, as Delete does.
    r.resize(CLength(r));
    s = r;
}

// A character inside the length; a text before the first NUL.
int FindChar(const std::wstring& s, wchar_t ch)
{
    // Searches the whole size, so characters behind a NUL and an embedded NUL itself can be found;
    // the terminator is not part of the string.
    size_t n = s.find(ch);
    return n == std::wstring::npos ? -1 : static_cast<int>(n);
}
int FindText(const std::wstring& s, const std::wstring& text)
{
    // Cuts at the NUL before searching, so a text behind it stays unfound. The positions are still
    // valid in the full string, as the cut part starts at 0.
    size_t n = s.substr(0, CLength(s)).find(text);
    return n == std::wstring::npos ? -1 : static_cast<int>(n);
}

// Deletes the first match and searches from 0 again, so that pieces joined by a deletion are seen.
// "aabb" without "ab" becomes "ab" and then empty, with a count of 2.
int RemoveText(std::wstring& s, const std::wstring& text, int nMaxCount)
{
    // An empty text would be found at 0 each time without making the string shorter, and the loop
    // would not end.
    if (text.empty())
        return 0;
    int nPos = FindText(s, text);
    // Needed before the loop, which tests the bound only after an edit and would otherwise make
    // one change for a bound of 0.
    if (nMaxCount == 0)
        return 0;
    int nCount = 0;
    while (nPos >= 0) {
        Delete(s, nPos, static_cast<int>(text.size()));
        // The count starts at 1 here, so it can't equal a negative bound, and the loop then runs
        // until nothing is found.
        if (++nCount == nMaxCount)
            break;
        nPos = FindText(s, text);
    }
    return nCount;
}

// Same loop for one character, but searched over the whole size. Once a deletion has cut the
// string at a NUL, matches that stood behind it are gone and aren't counted.
int RemoveChar(std::wstring& s, wchar_t ch, int nMaxCount)
{
    int nPos = FindChar(s, ch);
    if (nMaxCount == 0)
        return 0;
    int nCount = 0;
    while (nPos >= 0) {
        Delete(s, nPos, 1);
        if (++nCount == nMaxCount)
            break;
        nPos = FindChar(s, ch);
    }
    return nCount;
}

// Requires two different characters. With equal ones the search would find the place just written
// again, and without a positive bound the loop would not end.
int ReplaceChar(std::wstring& s, wchar_t chOld, wchar_t chNew, int nMaxCount)
{
    int nPos = FindChar(s, chOld);
    if (nMaxCount == 0)
        return 0;
    int nCount = 0;
    while (nPos >= 0) {
        // Written in place, so nothing moves and the size stays, even if chNew is NUL and more
        // matches follow it.
        s[static_cast<size_t>(nPos)] = chNew;
        if (++nCount == nMaxCount)
            break;
        nPos = FindChar(s, chOld);
    }
    return nCount;
}

// Moves a base forward behind each inserted text, so that inserted characters are not searched.
// With "aa" to "b" on "aaa" the match at 0 gives "ba", the base becomes 1, and the remaining "a"
// is no match: count 1.
int ReplaceText(std::wstring& s, const std::wstring& strOld, const std::wstring& strNew, int nMaxCount)
{
    if (strOld.empty())
        return 0;
    int nBase = 0;
    int nPos = FindText(s, strOld);
    if (nMaxCount == 0)
        return 0;
    int nCount = 0;
    while (nPos >= 0) {
        // The position was found in the tail, so the base has to be added to get one in the full
        // string.
        const int nAt = nBase + nPos;
        Delete(s, nAt, static_cast<int>(strOld.size()));
        // The match lay before the first NUL, so the deletion keeps the front up to nAt, and nAt
        // is still a valid place to insert.
        Insert(s, nAt, strNew);
        nBase = nAt + static_cast<int>(strNew.size());
        if (++nCount == nMaxCount)
            break;
        // When the base has reached the end the tail is empty, and the search then ends the loop,
        // as strOld is not empty.
        const std::wstring tail = static_cast<size_t>(nBase) < s.size() ? s.substr(static_cast<size_t>(nBase)) : L"";
        nPos = FindText(tail, strOld);
    }
    return nCount;
}

}  // namespace literal

TEST(KelRmCStringEditTest, OnePassMatchesTheLiteralDefinition)
{
    // A fixed seed gives the same sequence on each run, so a failing iteration can be reached
    // again.
    std::mt19937 rng(20240611u);
    // Gives 0 to n - 1, so n must be greater than 0.
    auto pick = [&rng](int n) { return static_cast<int>(rng() % static_cast<unsigned>(n)); };
    // Few letters, so that occurrences overlap and join; NUL now and then.
    auto randomText = [&](int nMax, const wchar_t* alphabet, int nLetters) {
        std::wstring s;
        // The length runs from 0 to nMax inclusive, so empty texts come up too.
        const int n = pick(nMax + 1);
        for (int i = 0; i < n; ++i)
            s += alphabet[pick(nLetters)];
        return s;
    };
    // -1 and -7 both mean no limit, which shows that the sign counts and not the one value -1.
    const int bounds[] = {-1, -7, 0, 1, 2, 3, 5};

    for (int iter = 0; iter < 20000; ++iter) {
        // The seventh letter is the NUL. It is left out with 6 letters and can be drawn with 7,
        // which happens for about one input in eight.
        const std::wstring input = randomText(14, L"aababc\0", pick(8) == 0 ? 7 : 6);
        // With room to spare a growing replacement works inside the block.
        const bool bRoom = pick(2) == 0;
        const int nMax = bounds[pick(7)];
        // Made of 'a' and 'b' only, the letters that fill most of the input, so that matches are
        // frequent. An empty pattern would just return 0 and is replaced by "a".
        std::wstring pattern = randomText(3, L"ab", 2);
        if (pattern.empty())
            pattern = L"a";
        // From 0 to 4 letters against a pattern of 1 to 3, so replacements shrink, keep or
        // lengthen the text.
        const std::wstring replacement = randomText(4, L"abc", 3);
        const wchar_t chars[] = {L'a', L'b', L'c', L'\0'};
        const wchar_t chOld = chars[pick(4)];
        wchar_t chNew = chars[pick(4)];
        // Equal characters would keep the literal loop from ending when there is no limit; the
        // tables cover that case with fixed rows.
        if (chNew == chOld)
            chNew = L'x';

        // The character pair is printed as numbers, since either can be NUL.
        SCOPED_TRACE(::testing::Message()
                     << "input length " << input.size() << " '" << input << "' pattern '" << pattern
                     << "' replacement '" << replacement << "' chars " << static_cast<int>(chOld) << "->"
                     << static_cast<int>(chNew) << " bound " << nMax);
        {
            // Each block starts again from the unedited input, on the reference side and in the
            // string, so that one operation's edits don't carry over to the next.
            std::wstring ref = input;
            const int n = literal::RemoveText(ref, pattern, nMax);
            KelRmCString s = Make(input, bRoom);
            ASSERT_EQ(n, s.Remove(pattern.c_str(), nMax)) << "Remove(text)";
            ASSERT_EQ(ref, All(s)) << "Remove(text)";
        }
        {
            std::wstring ref = input;
            const int n = literal::RemoveChar(ref, chOld, nMax);
            KelRmCString s = Make(input, bRoom);
            // Here chOld may be the NUL, which counts as a match only where the input holds one.
            ASSERT_EQ(n, s.Remove(chOld, nMax)) << "Remove(ch)";
            ASSERT_EQ(ref, All(s)) << "Remove(ch)";
        }
        {
            std::wstring ref = input;
            const int n = literal::ReplaceChar(ref, chOld, chNew, nMax);
            KelRmCString s = Make(input, bRoom);
            ASSERT_EQ(n, s.Replace(chOld, chNew, nMax)) << "Replace(ch)";
            ASSERT_EQ(ref, All(s)) << "Replace(ch)";
        }
        {
            std::wstring ref = input;
            // This block can both grow and shrink the string, and with bRoom the growth may fit
            // into the spare characters.
            const int n = literal::ReplaceText(ref, pattern, replacement, nMax);
            KelRmCString s = Make(input, bRoom);
            ASSERT_EQ(n, s.Replace(pattern.c_str(), replacement.c_str(), nMax)) << "Replace(text)";
            ASSERT_EQ(ref, All(s)) << "Replace(text)";
        }
    }
}

// Long periodic patterns on texts made of their own pieces: the searches then
// leave the plain scan for the prefix-function one, and removals join up
// again and again. Every search must still give the literal results.
TEST(KelRmCStringEditTest, ContrivedPatternsMatchTheLiteralDefinition)
{
    std::mt19937 rng(20251223u);
    auto pick = [&rng](int n) { return static_cast<int>(rng() % static_cast<unsigned>(n)); };
    const int bounds[] = {-1, 1, 2, 5};

    for (int iter = 0; iter < 400; ++iter) {
        // Pattern lengths from 2 to 141.
        const int m = 2 + pick(140);
        std::wstring pattern;
        switch (pick(3)) {
        case 0:  // a...ab
            // A run that differs only in its last letter: in a long run of 'a' a plain comparison
            // gets almost to the end at each start before it fails.
            pattern.assign(static_cast<size_t>(m - 1), L'a');
            pattern += L'b';
            break;
        case 1:  // abab...a
            // Overlaps itself at each shift by 2, so matches can share most of their letters.
            for (int i = 0; i < m; ++i)
                pattern += (i % 2 == 0) ? L'a' : L'b';
            break;
        default:  // a run broken once: aa..ab..aa
            pattern.assign(static_cast<size_t>(m), L'a');
            // The odd letter can fall on any place, the first and the last included.
            pattern[static_cast<size_t>(pick(m))] = L'b';
            break;
        }
        // The pattern with copies of itself, runs of a and single letters put
        // in at random places.
        std::wstring input = pattern;
        const int nSteps = 1 + pick(12);
        for (int k = 0; k < nSteps; ++k) {
            std::wstring piece;
            switch (pick(3)) {
            case 0:
                piece = pattern;
                break;
            case 1:
                // Between 0 and 2m - 1 letters, so a run can be longer than the pattern.
                piece.assign(static_cast<size_t>(pick(2 * m)), L'a');
                break;
            default:
                piece = pick(2) == 0 ? L"a" : L"b";
                break;
            }
            // The + 1 allows a place at the very end. Insertion may split an earlier copy, and a
            // later removal of the piece can then join it again.
            input.insert(static_cast<size_t>(pick(static_cast<int>(input.size()) + 1)), piece);
        }
        const int nMax = bounds[pick(4)];
        // With an empty replacement the halves meet as they do in a removal, but the search must
        // not go back to look at the join.
        const std::wstring replacement = pick(2) == 0 ? L"" : L"ab";
        SCOPED_TRACE(::testing::Message() << "iteration " << iter << " pattern length " << m << " input length "
                                          << input.size() << " bound " << nMax);

        // The input holds no NUL, so both searches see the full length and std::wstring::find can
        // serve as the reference for each.
        const KelRmCString text = Make(input);
        // Steps of 1 to 40 sample the start positions; a start equal to the size is valid and
        // finds nothing, as the pattern is not empty.
        for (int nStart = 0; nStart <= static_cast<int>(input.size()); nStart += 1 + pick(40)) {
            const size_t nAt = input.find(pattern, static_cast<size_t>(nStart));
            const int nExpected = nAt == std::wstring::npos ? -1 : static_cast<int>(nAt);
            // The cast calls the Find of CString itself, which must agree with CharFind.
            ASSERT_EQ(nExpected, static_cast<const CString&>(text).Find(pattern.c_str(), nStart))
                << "Find from " << nStart;
            ASSERT_EQ(nExpected, text.CharFind(pattern.c_str(), nStart)) << "CharFind from " << nStart;
        }
        {
            std::wstring ref = input;
            // The repeated search from 0 matters most here, as one deletion can complete a pattern
            // whose halves were kept apart by the deleted copy.
            const int n = literal::RemoveText(ref, pattern, nMax);
            KelRmCString s = Make(input);
            ASSERT_EQ(n, s.Remove(pattern.c_str(), nMax)) << "Remove(text)";
            ASSERT_EQ(ref, All(s)) << "Remove(text)";
        }
        {
            std::wstring ref = input;
            const int n = literal::ReplaceText(ref, pattern, replacement, nMax);
            KelRmCString s = Make(input);
            ASSERT_EQ(n, s.Replace(pattern.c_str(), replacement.c_str(), nMax)) << "Replace(text)";
            ASSERT_EQ(ref, All(s)) << "Replace(text)";
        }
    }
}

}  // namespace

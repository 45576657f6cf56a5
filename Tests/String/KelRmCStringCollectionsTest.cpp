/*
 * Tests the operations of KelRmCString that work on containers of strings: looking up a text,
 * adding it when missing, and splitting a string into a vector. Lookup and adding run as typed
 * tests on vector and list alike, while splitting has tables of fixed cases. A second,
 * step-by-step splitter built from the string's own find and delete calls serves as the reference
 * for random texts, and the results are then compared over the whole length, embedded NULs
 * included.
 */
#include <KelRmCStringCollections.h>

#include <gtest/gtest.h>

#include <random>
#include <vector>

namespace {

// Copies the elements into one common type, so that a vector and a list can be compared with the
// same literal list, order included.
std::vector<CString> Texts(const KelRmCStringVector& vec)
{
    return std::vector<CString>(vec.begin(), vec.end());
}

std::vector<CString> Texts(const KelRmCStringList& list)
{
    return std::vector<CString>(list.begin(), list.end());
}

// The vector and the list must behave alike: every membership test runs on
// both.
template <typename Container>
class KelRmCStringCollectionsTest : public ::testing::Test
{};

using ContainerTypes = ::testing::Types<KelRmCStringVector, KelRmCStringList>;
// Instantiates each typed test below once per container; TypeParam is then the vector or the list.
TYPED_TEST_SUITE(KelRmCStringCollectionsTest, ContainerTypes);

TYPED_TEST(KelRmCStringCollectionsTest, ConstructsEmpty)
{
    TypeParam items;
    EXPECT_TRUE(items.empty());
    EXPECT_EQ(FALSE, KelRmCString::Contains(items, CString(L"Key"), true));
    // The empty text is not found either: an empty container has no element it could equal.
    EXPECT_EQ(FALSE, KelRmCString::Contains(items, CString(L""), false));
}

TYPED_TEST(KelRmCStringCollectionsTest, ContainsComparesExactlyOrIgnoringCase)
{
    TypeParam items;
    items.push_back(KelRmCString(L"Other"));
    items.push_back(KelRmCString(L"Key"));
    // The last argument true asks for an exact match, false ignores case. The match is on the
    // second element, so the search has to go past the first.
    EXPECT_EQ(TRUE, KelRmCString::Contains(items, CString(L"Key"), true));
    EXPECT_EQ(FALSE, KelRmCString::Contains(items, CString(L"KEY"), true));
    EXPECT_EQ(TRUE, KelRmCString::Contains(items, CString(L"KEY"), false));
    // Elements are compared whole: "Ke" is only the beginning of "Key" and doesn't count.
    EXPECT_EQ(FALSE, KelRmCString::Contains(items, CString(L"Ke"), false));
}

TYPED_TEST(KelRmCStringCollectionsTest, ContainsComparesUpToTheFirstNul)
{
    TypeParam items;
    // This element has length 5, yet the text "ab" must find it. In the next check both sides
    // carry different text behind the NUL, and it must not matter.
    items.push_back(KelRmCString(CString(L"ab\0cd", 5)));
    EXPECT_EQ(TRUE, KelRmCString::Contains(items, CString(L"ab"), true));
    EXPECT_EQ(TRUE, KelRmCString::Contains(items, CString(L"AB\0xy", 5), false));
}

TYPED_TEST(KelRmCStringCollectionsTest, AddUniqueAppendsOnlyWhatIsMissing)
{
    TypeParam items;
    EXPECT_EQ(TRUE, KelRmCString::AddUnique(items, CString(L"Key"), false));
    EXPECT_EQ(FALSE, KelRmCString::AddUnique(items, CString(L"Key"), false));
    EXPECT_EQ(FALSE, KelRmCString::AddUnique(items, CString(L"KEY"), false));
    // Compared exactly, "KEY" differs from the stored "Key" and is appended, though the call
    // before refused it when ignoring case.
    EXPECT_EQ(TRUE, KelRmCString::AddUnique(items, CString(L"KEY"), true));
    EXPECT_EQ(TRUE, KelRmCString::AddUnique(items, CString(L"b"), true));
    EXPECT_EQ((std::vector<CString>{L"Key", L"KEY", L"b"}), Texts(items));
}

TYPED_TEST(KelRmCStringCollectionsTest, AddUniqueLeavesExistingDuplicatesAlone)
{
    TypeParam items;
    items.push_back(KelRmCString(L"x"));
    items.push_back(KelRmCString(L"x"));
    EXPECT_EQ(FALSE, KelRmCString::AddUnique(items, CString(L"x"), true));
    // A refused call leaves the container as it is: the two equal elements are not merged into
    // one.
    EXPECT_EQ(2u, items.size());
}

struct SplitCase
{
    const wchar_t* text;
    const wchar_t* delimiter;
    // Its size is also the expected return value, since each case starts with an empty vector.
    std::vector<CString> fields;
};

TEST(KelRmCStringCollectionsSplitTest, SplitsAtEveryDelimiterAndDropsEmptyFields)
{
    // Matches are taken from the left and don't overlap: "aaa" by "aa" is cut once at 0 and leaves
    // "a". A lone '-' is no match for "--", and the delimiter is compared with case, so "aXb"
    // stays whole by "x".
    const SplitCase cases[] = {
        {L"a,b,,c,", L",", {L"a", L"b", L"c"}},
        {L",a", L",", {L"a"}},
        {L",,,", L",", {}},
        {L"abc", L",", {L"abc"}},
        {L"a--b", L"--", {L"a", L"b"}},
        {L"aaa", L"aa", {L"a"}},
        {L"a-b--c", L"--", {L"a-b", L"c"}},
        {L"aXb", L"x", {L"aXb"}},
    };
    for (const SplitCase& c : cases) {
        SCOPED_TRACE(::testing::Message() << "text '" << c.text << "' by '" << c.delimiter << "'");
        KelRmCStringVector vec;
        EXPECT_EQ(static_cast<int>(c.fields.size()), KelRmCString(c.text).Split(CString(c.delimiter), vec));
        EXPECT_EQ(c.fields, Texts(vec));
    }
}

TEST(KelRmCStringCollectionsSplitTest, AppendsToWhatTheVectorHolds)
{
    KelRmCStringVector vec;
    vec.push_back(KelRmCString(L"p"));
    vec.push_back(KelRmCString(L"q"));
    const KelRmCString text(L"x;y");
    // The result is the size of the vector afterwards, 2 held and 2 new, and not the number of
    // fields found.
    EXPECT_EQ(4, text.Split(CString(L";"), vec));
    EXPECT_EQ((std::vector<CString>{L"p", L"q", L"x", L"y"}), Texts(vec));
    EXPECT_EQ(CString(L"x;y"), text);
}

TEST(KelRmCStringCollectionsSplitTest, RefusesAnEmptyStringOrDelimiterWithoutTouchingTheVector)
{
    KelRmCStringVector vec;
    vec.push_back(KelRmCString(L"p"));
    // An empty string gives 0 although the vector holds an element, so this result is not the
    // vector's size.
    EXPECT_EQ(0, KelRmCString(L"").Split(CString(L";"), vec));
    EXPECT_EQ(-1, KelRmCString(L"x;y").Split(CString(L""), vec));
    // A delimiter whose text before its first NUL is empty counts as empty.
    EXPECT_EQ(-1, KelRmCString(L"x;y").Split(CString(L"\0;", 2), vec));
    EXPECT_EQ((std::vector<CString>{L"p"}), Texts(vec));
}

TEST(KelRmCStringCollectionsSplitTest, ADelimiterIsMatchedUpToItsFirstNul)
{
    KelRmCStringVector vec;
    // Only ';' is matched. Were all 3 characters of the delimiter needed, "a;b" would stay in one
    // piece.
    EXPECT_EQ(2, KelRmCString(L"a;b").Split(CString(L";\0x", 3), vec));
    EXPECT_EQ((std::vector<CString>{L"a", L"b"}), Texts(vec));
}

// Split as the working-copy algorithm states it: find the delimiter at the
// front of what is left, append what precedes it, delete through it.
int SplitByDeletion(const KelRmCString& text, const CString& strDelimiter, KelRmCStringVector& vec)
{
    // Tested before the delimiter, so an empty text gives 0 even when the delimiter is empty as
    // well.
    if (text.IsEmpty())
        return 0;
    const KelRmCString delimiter(strDelimiter);
    const int d = delimiter.GetCharLength();
    if (d == 0)
        return -1;
    KelRmCString rest(text);
    while (!rest.IsEmpty()) {
        const int p = rest.CharFind(delimiter.GetString(), 0);
        // The last piece goes in whole, including anything behind its first NUL, because the
        // search doesn't look further than that.
        if (p < 0) {
            vec.push_back(rest);
            rest.Empty();
        } else if (p == 0) {
            // A delimiter in front means an empty field, which is dropped. As d is at least 1 the
            // rest gets shorter, so the loop ends.
            rest.CharDelete(0, d);
        } else {
            // For "a,b" p is 1: "a" is appended, 2 characters go, and "b" is left for the next
            // round.
            vec.push_back(rest.CharLeft(p));
            rest.CharDelete(0, p + d);
        }
    }
    // Counts what the vector held before the call too, as Split does.
    return static_cast<int>(vec.size());
}

bool SameElements(const KelRmCStringVector& a, const KelRmCStringVector& b)
{
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i) {
        if (a[i].GetLength() != b[i].GetLength())
            return false;
        // Compares bytes over the full length, so a difference behind an embedded NUL is noticed
        // as well.
        if (memcmp(a[i].GetString(), b[i].GetString(), a[i].GetByteLength()) != 0)
            return false;
    }
    return true;
}

// Texts with embedded NULs are where a single pass and the working copy could
// part ways: what follows the first NUL survives only until the first cut.
TEST(KelRmCStringCollectionsSplitTest, MatchesTheWorkingCopyAlgorithmOnRandomTexts)
{
    const CString delimiters[] = {CString(L","), CString(L"::"), CString(L":,"),
                                  CString(L"a"), CString(L",,"), CString(L",\0:", 3)};
    const wchar_t alphabet[] = {L'a', L'b', L',', L':', L'\0'};
    // The fixed seed repeats the same texts on each run, so the case number in a failure message
    // leads back to its text.
    std::mt19937 rng(2024u);
    for (int i = 0; i < 3000; ++i) {
        wchar_t buf[12];
        // From 0 to 11 characters, which fits the buffer; no terminator is needed because the
        // length is passed along.
        const int n = static_cast<int>(rng() % 12);
        for (int k = 0; k < n; ++k)
            buf[k] = alphabet[rng() % 5];
        const KelRmCString text(CString(buf, n));
        for (const CString& delimiter : delimiters) {
            // Starts with one held element, so that appending and the returned total are tested
            // together with the fields.
            KelRmCStringVector expected(1, KelRmCString(L"held"));
            KelRmCStringVector actual(expected);
            const int nExpected = SplitByDeletion(text, delimiter, expected);
            ASSERT_EQ(nExpected, text.Split(delimiter, actual)) << "case " << i;
            ASSERT_TRUE(SameElements(expected, actual)) << "case " << i;
        }
    }
}

}  // namespace

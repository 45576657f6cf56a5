#include <KelRmCStringCollections.h>

#include <gtest/gtest.h>

#include <vector>

namespace {

std::vector<CString> Texts(const KelRmCStringVector& vec)
{
    return std::vector<CString>(vec.begin(), vec.end());
}

// The list twin of the overload above, so that a typed test can write Texts(items) for either
// container.
std::vector<CString> Texts(const KelRmCStringList& list)
{
    return std::vector<CString>(list.begin(), list.end());
}

// The vector and the list must behave alike: every membership test runs on
// both.
template <typename Container>
class KelRmCStringCollectionsTest : public ::testing::Test {};

using ContainerTypes = ::testing::Types<KelRmCStringVector, KelRmCStringList>;
// Each TYPED_TEST below is instantiated once per listed type, which it sees as TypeParam.
TYPED_TEST_SUITE(KelRmCStringCollectionsTest, ContainerTypes);

TYPED_TEST(KelRmCStringCollectionsTest, ConstructsEmpty)
{
    TypeParam items;
    EXPECT_TRUE(items.empty());
    // The last argument selects the comparison: true is exact, false ignores case.
    EXPECT_EQ(FALSE, KelRmCString::Contains(items, CString(L"Key"), true));
    EXPECT_EQ(FALSE, KelRmCString::Contains(items, CString(L""), false));
}

// The match is the second element, so the search has to go past the first one. "Ke" must fail
// because whole elements are compared, not prefixes.
TYPED_TEST(KelRmCStringCollectionsTest, ContainsComparesExactlyOrIgnoringCase)
{
    TypeParam items;
    items.push_back(KelRmCString(L"Other"));
    items.push_back(KelRmCString(L"Key"));
    EXPECT_EQ(TRUE, KelRmCString::Contains(items, CString(L"Key"), true));
    EXPECT_EQ(FALSE, KelRmCString::Contains(items, CString(L"KEY"), true));
    EXPECT_EQ(TRUE, KelRmCString::Contains(items, CString(L"KEY"), false));
    EXPECT_EQ(FALSE, KelRmCString::Contains(items, CString(L"Ke"), false));
}

TYPED_TEST(KelRmCStringCollectionsTest, ContainsComparesUpToTheFirstNul)
{
    TypeParam items;
    // The element holds five characters, yet equals "ab", since comparison ends at its NUL; the
    // text "AB\0xy" below is cut in the same way.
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
    // "Key" is already present, but the exact comparison does not accept it for "KEY", so a second
    // spelling is appended.
    EXPECT_EQ(TRUE, KelRmCString::AddUnique(items, CString(L"KEY"), true));
    EXPECT_EQ(TRUE, KelRmCString::AddUnique(items, CString(L"b"), true));
    EXPECT_EQ((std::vector<CString>{L"Key", L"KEY", L"b"}), Texts(items));
}

// Only the new text is checked against the container; two equal elements that were already there
// are not merged.
TYPED_TEST(KelRmCStringCollectionsTest, AddUniqueLeavesExistingDuplicatesAlone)
{
    TypeParam items;
    items.push_back(KelRmCString(L"x"));
    items.push_back(KelRmCString(L"x"));
    EXPECT_EQ(FALSE, KelRmCString::AddUnique(items, CString(L"x"), true));
    EXPECT_EQ(2u, items.size());
}

struct SplitCase {
    const wchar_t* text;
    const wchar_t* delimiter;
    // The fields that remain once empty ones are dropped.
    std::vector<CString> fields;
};

// Matching runs from left to right without overlap: in "aaa" the delimiter "aa" is taken at 0, the
// empty field before it is dropped and "a" remains. It is also case-sensitive, so "x" does not
// split "aXb".
TEST(KelRmCStringCollectionsSplitTest, SplitsAtEveryDelimiterAndDropsEmptyFields)
{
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
    // The result is the size of the whole vector, 2 held plus 2 new, not the number of fields
    // added.
    EXPECT_EQ(4, text.Split(CString(L";"), vec));
    EXPECT_EQ((std::vector<CString>{L"p", L"q", L"x", L"y"}), Texts(vec));
    EXPECT_EQ(CString(L"x;y"), text);
}

TEST(KelRmCStringCollectionsSplitTest, RefusesAnEmptyStringOrDelimiterWithoutTouchingTheVector)
{
    KelRmCStringVector vec;
    vec.push_back(KelRmCString(L"p"));
    // An empty text gives 0 even though the vector holds one element, so this result is not the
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
    EXPECT_EQ(2, KelRmCString(L"a;b").Split(CString(L";\0x", 3), vec));
    EXPECT_EQ((std::vector<CString>{L"a", L"b"}), Texts(vec));
}

}  // namespace

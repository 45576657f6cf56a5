#include <KelRmCStringCollections.h>

#include <gtest/gtest.h>

#include <random>

namespace {

CString WithNul(const wchar_t* pch, int nLength)
{
    return CString(pch, nLength);
}

struct FieldCase
{
    const wchar_t* source;
    UINT nField;
    wchar_t chSeparator;
    BOOL bFound;
    const wchar_t* field;
};

TEST(KelRmCStringFieldsTest, ExtractFieldTable)
{
    const FieldCase cases[] = {
        {L"a,b,c", 0, L',', TRUE, L"a"},
        {L"a,b,c", 1, L',', TRUE, L"b"},
        {L"a,b,c", 2, L',', TRUE, L"c"},
        {L"a,b,c", 3, L',', FALSE, L""},
        {L"a,,c", 1, L',', TRUE, L""},
        {L"a,b,", 2, L',', TRUE, L""},
        {L"a,b", 2, L',', FALSE, L""},
        {L"", 0, L',', TRUE, L""},
        {L"abc", 0, L',', TRUE, L"abc"},
        {L"a;b", 0, L',', TRUE, L"a;b"},
        // A NUL separator never occurs inside the text.
        {L"a,b", 0, L'\0', TRUE, L"a,b"},
        {L"a,b", 1, L'\0', FALSE, L""},
    };
    for (const FieldCase& c : cases) {
        SCOPED_TRACE(::testing::Message() << "'" << c.source << "' field " << c.nField);
        KelRmCString target(L"previous");
        EXPECT_EQ(c.bFound, target.ExtractField(c.source, c.nField, c.chSeparator));
        EXPECT_EQ(CString(c.field), target);
        EXPECT_EQ(static_cast<int>(wcslen(c.field)), target.GetLength());

        // GetField gives the same through the source string, which stays.
        const KelRmCString source(c.source);
        KelRmCString field(L"previous");
        EXPECT_EQ(c.bFound, source.GetField(field, c.nField, c.chSeparator));
        EXPECT_EQ(CString(c.field), field);
        EXPECT_EQ(CString(c.source), source);
    }
}

TEST(KelRmCStringFieldsTest, ExtractFieldFromNullLeavesTheTarget)
{
    KelRmCString target(L"kept");
    EXPECT_EQ(FALSE, target.ExtractField(nullptr, 0, L','));
    EXPECT_EQ(CString(L"kept"), target);
}

TEST(KelRmCStringFieldsTest, GetFieldSeesTheTextUpToTheFirstNul)
{
    const KelRmCString source(WithNul(L"a,b\0,c", 6));
    KelRmCString field;
    EXPECT_EQ(TRUE, source.GetField(field, 1, L','));
    EXPECT_EQ(CString(L"b"), field);
    EXPECT_EQ(FALSE, source.GetField(field, 2, L','));
}

// The target being the string the source belongs to must give what a
// separate copy of the source gives.
TEST(KelRmCStringFieldsTest, TargetMayBeTheSourceItself)
{
    for (UINT nField = 0; nField < 4; ++nField) {
        SCOPED_TRACE(nField);
        const KelRmCString original(L"first,second,third");
        KelRmCString expected;
        const BOOL bExpected = original.GetField(expected, nField, L',');

        KelRmCString self(original.GetString());  // a buffer of its own
        EXPECT_EQ(bExpected, self.GetField(self, nField, L','));
        EXPECT_EQ(expected, self);

        KelRmCString shared(original);  // one buffer shared with original
        EXPECT_EQ(bExpected, shared.ExtractField(shared.GetString(), nField, L','));
        EXPECT_EQ(expected, shared);
        EXPECT_EQ(CString(L"first,second,third"), original);
    }
    // A source starting inside the target's own text.
    KelRmCString text(L"x:abc:def");
    EXPECT_EQ(TRUE, text.ExtractField(text.GetString() + 2, 1, L':'));
    EXPECT_EQ(CString(L"def"), text);
}

struct TokenCase
{
    const wchar_t* text;
    int nField;
    const wchar_t* separator;
    BOOL bFound;
    const wchar_t* token;
};

TEST(KelRmCStringFieldsTest, GetTokenTable)
{
    const TokenCase cases[] = {
        {L"one::two::", 0, L"::", TRUE, L"one"},
        {L"one::two::", 1, L"::", TRUE, L"two"},
        {L"one::two::", 2, L"::", FALSE, L""},
        {L"a::::b", 0, L"::", TRUE, L"a"},
        {L"a::::b", 1, L"::", TRUE, L""},
        {L"a::::b", 2, L"::", TRUE, L"b"},
        {L"a::::b", 3, L"::", FALSE, L""},
        {L"abc", 0, L"::", TRUE, L"abc"},
        {L"abc", 1, L"::", FALSE, L""},
        {L"", 0, L"::", FALSE, L""},
        {L"::a", 0, L"::", TRUE, L""},
        {L"a:b", 0, L"::", TRUE, L"a:b"},
        {L"aXb", 0, L"x", TRUE, L"aXb"},
        {L"a,b", -1, L",", FALSE, L""},
        // No separator at all: the whole string is token 0.
        {L"a,b", 0, nullptr, TRUE, L"a,b"},
        {L"a,b", 1, nullptr, FALSE, L""},
        // An empty separator: every token is empty and exists, none is
        // negative.
        {L"abc", 0, L"", TRUE, L""},
        {L"abc", 7, L"", TRUE, L""},
        {L"abc", -1, L"", FALSE, L""},
        {L"", 0, L"", TRUE, L""},
    };
    for (const TokenCase& c : cases) {
        SCOPED_TRACE(::testing::Message() << "'" << c.text << "' token " << c.nField << " by '"
                                          << (c.separator ? c.separator : L"(null)") << "'");
        const KelRmCString text(c.text);
        KelRmCString token(L"previous");
        EXPECT_EQ(c.bFound, text.GetToken(token, c.nField, c.separator));
        EXPECT_EQ(CString(c.token), token);
        EXPECT_EQ(CString(c.text), text);
    }
}

TEST(KelRmCStringFieldsTest, GetTokenIntoItself)
{
    KelRmCString text(L"one::two");
    EXPECT_EQ(TRUE, text.GetToken(text, 1, L"::"));
    EXPECT_EQ(CString(L"two"), text);
}

TEST(KelRmCStringFieldsTest, GetTokenKeepsWhatFollowsANulInTheLastToken)
{
    const KelRmCString text(WithNul(L"a,b\0c", 5));
    KelRmCString token;
    EXPECT_EQ(TRUE, text.GetToken(token, 1, L","));
    EXPECT_EQ(3, token.GetLength());
    EXPECT_EQ(0, memcmp(L"b\0c", token.GetString(), 3 * sizeof(wchar_t)));
}

// GetToken as the working-copy algorithm states it: search the rest, cut it
// behind each separator until the counter reaches the token.
BOOL TokenByCopies(const KelRmCString& text, KelRmCString& strToken, int nField, const wchar_t* pszSeparator)
{
    KelRmCString rest(text);
    for (int nCounter = 0;; ++nCounter) {
        const int p = rest.BufferPosToCharPos(rest.CString::Find(pszSeparator, 0));
        if (p == -1) {
            if (nCounter == nField && rest.GetCharLength() >= 1) {
                strToken = rest;
                return TRUE;
            }
            strToken.Empty();
            return FALSE;
        }
        if (nCounter == nField) {
            strToken = rest.CharLeft(p);
            return TRUE;
        }
        rest = rest.CharMid(p + static_cast<int>(wcslen(pszSeparator)));
    }
}

TEST(KelRmCStringFieldsTest, GetTokenMatchesTheWorkingCopyAlgorithmOnRandomTexts)
{
    const wchar_t* separators[] = {L",", L"::", L":,", L"a", L",,"};
    const wchar_t alphabet[] = {L'a', L'b', L',', L':', L'\0'};
    std::mt19937 rng(7u);
    for (int i = 0; i < 3000; ++i) {
        wchar_t buf[12];
        const int n = static_cast<int>(rng() % 12);
        for (int k = 0; k < n; ++k)
            buf[k] = alphabet[rng() % 5];
        const KelRmCString text(CString(buf, n));
        for (const wchar_t* separator : separators) {
            for (int nField = 0; nField < 5; ++nField) {
                KelRmCString expected(L"x"), actual(L"x");
                const BOOL bExpected = TokenByCopies(text, expected, nField, separator);
                ASSERT_EQ(bExpected, text.GetToken(actual, nField, separator)) << "case " << i << " token " << nField;
                ASSERT_EQ(expected.GetLength(), actual.GetLength()) << "case " << i << " token " << nField;
                ASSERT_EQ(0, memcmp(expected.GetString(), actual.GetString(), expected.GetByteLength()));
            }
        }
    }
}

TEST(KelRmCStringFieldsTest, Join)
{
    KelRmCString str(L"previous");
    KelRmCStringVector items;
    str.Join(items, L", ");
    EXPECT_EQ(CString(L""), str);

    items.push_back(KelRmCString(L"a"));
    str.Join(items, L", ");
    EXPECT_EQ(CString(L"a"), str);

    items.push_back(KelRmCString(L"b"));
    items.push_back(KelRmCString(L""));
    items.push_back(KelRmCString(L"c"));
    str.Join(items, L", ");
    EXPECT_EQ(CString(L"a, b, , c"), str);
    str.Join(items, nullptr);
    EXPECT_EQ(CString(L"abc"), str);

    // Joining into one of the items themselves.
    items[1].Join(items, L"-");
    EXPECT_EQ(CString(L"a-b--c"), items[1]);
}

TEST(KelRmCStringFieldsTest, TrailingBackslash)
{
    struct
    {
        const wchar_t* text;
        const wchar_t* added;
        const wchar_t* removed;
    } const cases[] = {
        {L"C:\\dir", L"C:\\dir\\", L"C:\\dir"},
        {L"C:\\dir\\", L"C:\\dir\\", L"C:\\dir"},
        {L"C:\\dir\\\\", L"C:\\dir\\\\", L"C:\\dir\\"},
        {L"name", L"name\\", L"name"},
        {L"", L"\\", L""},
        {L"\\", L"\\", L""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        KelRmCString added(c.text);
        added.AddTrailingBackslash();
        EXPECT_EQ(CString(c.added), added);
        KelRmCString removed(c.text);
        removed.RemoveTrailingBackslash();
        EXPECT_EQ(CString(c.removed), removed);
        EXPECT_EQ(static_cast<int>(wcslen(c.removed)), removed.GetLength());
    }
}

TEST(KelRmCStringFieldsTest, TrailingBackslashLooksAtTheTextBeforeTheFirstNul)
{
    KelRmCString str(WithNul(L"dir\\\0x", 6));
    str.AddTrailingBackslash();
    EXPECT_EQ(6, str.GetLength());
    str.RemoveTrailingBackslash();
    EXPECT_EQ(3, str.GetLength());
    EXPECT_EQ(CString(L"dir"), str);
}

TEST(KelRmCStringFieldsTest, CharacterQueries)
{
    const KelRmCString abc(L"abc");
    EXPECT_EQ(TRUE, abc.IsCharAt(1, L"b"));
    EXPECT_EQ(FALSE, abc.IsCharAt(1, L"a"));
    EXPECT_EQ(TRUE, abc.IsCharAt(3, L""));
    EXPECT_EQ(FALSE, abc.IsCharAt(3, L"c"));
    EXPECT_EQ(FALSE, abc.IsCharAt(4, L""));
    EXPECT_EQ(FALSE, abc.IsCharAt(-1, L"a"));
    EXPECT_EQ(TRUE, KelRmCString(WithNul(L"a\0b", 3)).IsCharAt(1, L""));
    EXPECT_EQ(FALSE, KelRmCString(WithNul(L"a\0b", 3)).IsCharAt(2, L"b"));

    EXPECT_EQ(1, abc.CompareChars(L"b...", L"a..."));
    EXPECT_EQ(-1, abc.CompareChars(L"a", L"b"));
    EXPECT_EQ(0, abc.CompareChars(L"", L""));
    // Unsigned 16-bit values: a high code unit is greater.
    EXPECT_EQ(0xFFFF - 'a', abc.CompareChars(L"\xFFFF", L"a"));
    // A null text counts as an empty one.
    EXPECT_EQ(TRUE, abc.IsCharAt(3, nullptr));
    EXPECT_EQ(FALSE, abc.IsCharAt(0, nullptr));
    EXPECT_EQ(-'a', abc.CompareChars(nullptr, L"a"));
    EXPECT_EQ('a', abc.CompareChars(L"a", nullptr));
    EXPECT_EQ(0, abc.CompareChars(nullptr, nullptr));

    EXPECT_EQ(TRUE, KelRmCString().AlwaysTrue());
}

}  // namespace

// The text rules behind kelrm's commands: which placeholders a string takes,
// when two strings take the same arguments, the pseudo form, the escapes of
// the table and JSON outputs, and reading raw string blocks.
#include <Image/KelRmStringTable.h>
#include <Text/KelRmPlaceholders.h>
#include <Text/KelRmPseudo.h>
#include <Text/KelRmToolText.h>

#include <gtest/gtest.h>

#include <cstring>

namespace {

std::string Narrow(const std::wstring& text)
{
    return KelRmToUtf8(text);
}

// "I<number>:<type>" for inserts, "P:<type>" for printf, "E" for escapes.
std::wstring Kinds(const std::wstring& text)
{
    std::wstring out;
    for (const KelRmPlaceholder& p : KelRmScanPlaceholders(text)) {
        if (!out.empty())
            out += L' ';
        if (p.kind == KelRmPlaceholder::Kind::Insert)
            out += L"I" + std::to_wstring(p.number) + L":" + p.type;
        else if (p.kind == KelRmPlaceholder::Kind::Printf)
            out += L"P:" + p.type;
        else
            out += L"E";
    }
    return out;
}

TEST(KelRmPlaceholders, ScansInsertsEscapesAndConversions)
{
    struct Case
    {
        const wchar_t* text;
        const wchar_t* kinds;
    } cases[] = {
        // FormatMessageW inserts, with and without a type.
        {L"%1!d! files in %2", L"I1:d I2:s"},
        {L"%1 files", L"I1:s"},
        {L"%12!x!%3", L"I12:x I3:s"},
        {L"%1!unterminated", L"I1:s"},
        // printf conversions: flags, width, precision and length do not change the type.
        {L"%s (%lu)", L"P:s P:lu"},
        {L"%5d|%-5.2f|%.3s|%I64u|%ls", L"P:d P:f P:s P:I64u P:ls"},
        {L"%*d %.*f", L"P:*d P:*f"},
        {L"%02x", L"P:x"},
        // Escapes, and percent signs that are plain text.
        {L"50% done, 100%% sure", L"E E"},
        {L"a%nb%0%.%!", L"E E E E"},
        {L"%", L""},
        {L"%q and %y", L""},
        {L"%.", L"E"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(Narrow(c.text));
        EXPECT_EQ(Kinds(c.text), c.kinds);
    }
}

TEST(KelRmPlaceholders, SameArgumentsIgnoreInsertOrderButNotPrintfOrder)
{
    struct Case
    {
        const wchar_t* reference;
        const wchar_t* translation;
        bool same;
    } cases[] = {
        {L"%1!d! files in %2", L"%2: %1!d! Dateien", true},
        {L"%1 and %1", L"%1", true},
        {L"%5d items", L"%d Elemente", true},
        {L"Line%nbreak", L"Zeile", true},
        {L"%1!d! files", L"%1 fichiers", false},
        {L"%1 in %2", L"%1", false},
        {L"%s (%d)", L"%d (%s)", false},
        {L"%s", L"%ls", false},
        {L"no inserts", L"%1", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(Narrow(std::wstring(c.reference) + L" / " + c.translation));
        EXPECT_EQ(KelRmSamePlaceholders(c.reference, c.translation), c.same);
    }
    EXPECT_EQ(KelRmDescribePlaceholders(L"%2 of %1!d!, 100%% %s"), L"%2 %1!d! %s");
}

TEST(KelRmPseudo, AccentsLettersKeepsPlaceholdersAndPads)
{
    struct Case
    {
        const wchar_t* text;
        int expand;
        const wchar_t* pseudo;
    } cases[] = {
        {L"Open", 40, L"[\u00D6\u00FE\u00E9\u00F1~~]"},  // ceil(4 * 0.4) = 2
        {L"Open", 0, L"[\u00D6\u00FE\u00E9\u00F1]"},
        {L"%1!d! of %2", 0, L"[%1!d! \u00F6\u0192 %2]"},
        {L"a%nb", 30, L"[\u00E1%n\u0180~~]"},
        {L"%s: %5d", 100, L"[%s: %5d~~~~~~~]"},
        {L"1, 2 & 3", 10, L"[1, 2 & 3~]"},
        {L"", 30, L""},
        // A message: only its literal text, not names, keywords, keys or '#'.
        {L"{n, plural, one {# file} other {# files}}", 0,
         L"[{n, plural, one {# \u0192\u00ED\u013A\u00E9} other {# \u0192\u00ED\u013A\u00E9\u0161}}]"},
        {L"{g, select, male {He} other {They}} saw {who}", 0,
         L"[{g, select, male {\u0124\u00E9} other {\u0162\u0125\u00E9\u00FD}} \u0161\u00E1\u0175 {who}]"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(Narrow(c.text));
        EXPECT_EQ(KelRmPseudoText(c.text, c.expand), c.pseudo);
    }

    // A table entry holds 0xFFFF units at most: padding gives way, then the brackets.
    const std::wstring longText = std::wstring(0xFFF0, L'a') + L"%1";
    const std::wstring padded = KelRmPseudoText(longText, 30);
    EXPECT_EQ(padded.size(), 0xFFFFu);
    EXPECT_EQ(padded.substr(0xFFF1, 3), L"%1~");
    EXPECT_EQ(padded.back(), L']');
    const std::wstring full = KelRmPseudoText(std::wstring(0xFFFE, L'a'), 30);
    EXPECT_EQ(full, std::wstring(0xFFFE, L'\u00E1'));
}

TEST(KelRmOutputText, EscapesForTablesAndJson)
{
    const std::wstring text = std::wstring(L"a\\b\"c\n\r\t") + L'\0' + L"\x01\x7F" + L"\xD800" + L"\xD83D\xDE00";
    EXPECT_EQ(KelRmEscapeForTable(text), std::wstring(L"a\\\\b\"c\\n\\r\\t\\0\\x01\\x7F\\uD800") + L"\xD83D\xDE00");
    EXPECT_EQ(KelRmJsonString(text),
              std::wstring(L"\"a\\\\b\\\"c\\n\\r\\t\\u0000\\u0001\x7F\\uD800") + L"\xD83D\xDE00\"");
    EXPECT_EQ(KelRmToUtf8(L"\u00E9\u4E2D\xD83D\xDE00"), "\xC3\xA9\xE4\xB8\xAD\xF0\x9F\x98\x80");
}

TEST(KelRmStringBlocks, RoundTripAndTruncatedBlocks)
{
    std::vector<std::wstring> entries(16);
    entries[0] = L"first";
    entries[15] = L"last";
    std::vector<BYTE> data = KelRmBuildStringBlock(entries);
    EXPECT_EQ(data.size(), 16 * 2 + (5 + 4) * 2u);
    EXPECT_EQ(KelRmParseStringBlock(data.data(), static_cast<DWORD>(data.size())), entries);

    // A count that runs past the end of the block is cut at the end, never read beyond it.
    const BYTE broken[] = {0x20, 0x00, 'a', 0x00, 'b', 0x00};
    std::vector<std::wstring> parsed = KelRmParseStringBlock(broken, sizeof broken);
    ASSERT_EQ(parsed.size(), 16u);
    EXPECT_EQ(parsed[0], L"ab");
    EXPECT_EQ(parsed[1], L"");
    EXPECT_EQ(KelRmParseStringBlock(nullptr, 0), std::vector<std::wstring>(16));
}

}  // namespace

// The charsets of PO files: every spelling of a name, and the conversion to
// UTF-8 with the line of a byte that is not in the charset.
#include <Formats/KelRmCharset.h>

#include <gtest/gtest.h>

namespace {

TEST(KelRmCharset, KnowsTheSpellingsOfEachName)
{
    struct Case
    {
        const wchar_t* name;
        // 0 stands for a charset that is not supported, which includes an empty name and UTF-16.
        // ASCII maps to UTF-8 because its bytes mean the same there.
        UINT codePage;
    } cases[] = {
        {L"UTF-8", CP_UTF8},
        {L"utf8", CP_UTF8},
        {L"Utf_8", CP_UTF8},
        {L"CHARSET", CP_UTF8},
        {L"ASCII", CP_UTF8},
        {L"US-ASCII", CP_UTF8},
        {L"ISO-8859-1", 28591},
        {L"iso_8859-1", 28591},
        {L"latin1", 28591},
        {L"ISO-8859-15", 28605},
        {L"windows-1252", 1252},
        {L"CP1251", 1251},
        {L"Shift_JIS", 932},
        {L"EUC-JP", 20932},
        {L"GB2312", 936},
        {L"BIG5", 950},
        {L"KOI8-R", 20866},
        {L"EBCDIC-US", 0},
        {L"", 0},
        {L"utf-16", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(std::wstring(c.name)));
        EXPECT_EQ(KelRmCodePageOfCharset(c.name), c.codePage);
    }
}

TEST(KelRmCharset, ConvertsToUtf8)
{
    struct Case
    {
        const char* what;
        UINT codePage;
        std::string bytes;
        bool ok;
        std::string utf8;
        // Counted from 1; 0 means that every byte could be converted.
        size_t badLine;
    } cases[] = {
        {"ISO-8859-1", 28591, "caf\xE9\n\xFF", true, "caf\xC3\xA9\n\xC3\xBF", 0},
        {"windows-1252", 1252, "\x80 \x93q\x94", true, "\xE2\x82\xAC \xE2\x80\x9Cq\xE2\x80\x9D", 0},
        // A second byte that is a backslash in ASCII.
        {"Shift_JIS", 932, "msgstr \"\x83\x5C\"", true, "msgstr \"\xE3\x82\xBD\"", 0},
        {"Shift_JIS cut inside a character", 932, "a\nb\x83", false, "", 2},
        {"UTF-8 stays as it is", CP_UTF8, "\xE8\xA8\xB3", true, "\xE8\xA8\xB3", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::string out;
        size_t badLine = 99;
        EXPECT_EQ(KelRmConvertToUtf8(c.bytes, c.codePage, out, badLine), c.ok);
        // The output is compared only after a success; what a failed conversion leaves in it is
        // not laid down here.
        if (c.ok) {
            EXPECT_EQ(out, c.utf8);
        }
        EXPECT_EQ(badLine, c.badLine);
    }
}

TEST(KelRmCharset, ReadsTheCharsetOfAPoHeader)
{
    // In the PO text the charset is followed by a backslash and an n, not by a real line break,
    // and the name must end before them.
    EXPECT_EQ(KelRmPoCharset("msgid \"\"\nmsgstr \"\"\n\"Content-Type: text/plain; charset=ISO-8859-1\\n\"\n"),
              L"ISO-8859-1");
    // A header that names no charset gives an empty string, which KelRmCodePageOfCharset would
    // turn into 0.
    EXPECT_EQ(KelRmPoCharset("msgid \"\"\nmsgstr \"\"\n\"Language: de\\n\"\n"), L"");
}

}  // namespace

// The XML reader of the translation files: what it gives for each kind of
// markup, and the line and reason of each fault, with the smallest input
// that shows it; and the writer, whose output it reads back exactly.
#include <Text/KelRmToolText.h>
#include <Formats/KelRmXmlReader.h>
#include <Formats/KelRmXmlWriter.h>

#include <gtest/gtest.h>

namespace {

// The document as one line: <name a=v>, text in quotes, </name>; or the
// first fault as "line N: reason".
std::string Dump(const std::string& bytes)
{
    std::wstring out;
    try {
        KelRmXmlReader r(bytes);
        for (;;) {
            KelRmXmlReader::Node node = r.Next();
            if (node == KelRmXmlReader::Node::End)
                break;
            if (node == KelRmXmlReader::Node::StartElement) {
                out += L"<" + r.Name();
                for (const KelRmXmlReader::Attribute& a : r.Attributes())
                    out += L" " + a.name + L"=" + a.value;
                out += L">";
            } else if (node == KelRmXmlReader::Node::EndElement) {
                out += L"</" + r.Name() + L">";
            } else {
                out += L"\"" + r.Text() + L"\"";
            }
        }
    } catch (const KelRmXmlError& e) {
        return "line " + std::to_string(e.line) + ": " + KelRmToUtf8(e.reason);
    }
    return KelRmToUtf8(out);
}

std::string Utf16(const std::wstring& text, bool bigEndian, bool bom)
{
    std::string out;
    if (bom)
        out += bigEndian ? "\xFE\xFF" : "\xFF\xFE";
    for (wchar_t c : text) {
        char hi = static_cast<char>(c >> 8), lo = static_cast<char>(c & 0xFF);
        out += bigEndian ? std::string{hi, lo} : std::string{lo, hi};
    }
    return out;
}

TEST(KelRmXmlReader, ReadsEveryKindOfMarkup)
{
    struct Case
    {
        const char* what;
        std::string input;
        std::string expected;
    } cases[] = {
        // Markup that carries text, and markup that carries nothing.
        {"all kinds",
         "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<!-- c --><a x=\"1\" y='&lt;&#x41;&#66;'>t&amp;"
         "&apos;&quot;&gt;<![CDATA[<&>]]><!-- in --><?pi data?><b/></a>\n<!-- after -->\n",
         "<a x=1 y=<AB>\"t&'\"><&>\"<b></b></a>"},
        {"prefixes and empty elements with attributes", "<x:a xmlns:x=\"u\"><x:b c=\"\" /></x:a>",
         "<x:a xmlns:x=u><x:b c=></x:b></x:a>"},
        // Line ends: CR LF and a lone CR are LF; a reference keeps a CR.
        {"line ends", "<a>1\r\n2\r3&#xD;&#13;4</a>", "<a>\"1\n2\n3\r\r4\"</a>"},
        {"attribute spaces", "<a v=\"x\ny\tz&#10;&#9;\"/>", "<a v=x y z\n\t></a>"},
        {"supplementary characters", "<a>&#x1F600;\xF0\x9F\x98\x80</a>", "<a>\"\xF0\x9F\x98\x80\xF0\x9F\x98\x80\"</a>"},
        {"byte-order mark", "\xEF\xBB\xBF<a>\xE8\xA8\xB3</a>", "<a>\"\xE8\xA8\xB3\"</a>"},
        {"a ']' alone", "<a>]] ]</a>", "<a>\"]] ]\"</a>"},
        {"UTF-16LE", Utf16(L"<?xml version=\"1.0\" encoding=\"UTF-16\"?><a b=\"\x8A33\">\xD83D\xDE00</a>", false, true),
         "<a b=\xE8\xA8\xB3>\"\xF0\x9F\x98\x80\"</a>"},
        {"UTF-16BE without a mark", Utf16(L"<a>x\r\ny</a>", true, false), "<a>\"x\ny\"</a>"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(Dump(c.input), c.expected);
    }
}

TEST(KelRmXmlReader, NamesTheLineOfEachFault)
{
    struct Case
    {
        std::string input;
        std::string expected;  // the start of the message
    } cases[] = {
        // Nothing from outside, no entities of a file's own.
        {"<!DOCTYPE a [<!ENTITY e SYSTEM \"file:///etc/passwd\">]>\n<a>&e;</a>", "line 1: a DOCTYPE is not accepted"},
        {"<a>\n&e;</a>", "line 2: the entity &e; is not defined"},
        {"<a>&#1;</a>", "line 1: the character reference &#1; names U+0001"},
        {"<a>&#x110000;</a>", "line 1: the character reference &#x110000; names no character"},
        {"<a>a & b</a>", "line 1: a '&' that starts no reference"},
        // Cut short anywhere.
        {"<a>\n<b>text", "line 2: the file ends inside <b> (opened on line 2)"},
        {"<a>\n<b></b>\n", "line 3: the file ends inside <a> (opened on line 1)"},
        {"<a></a", "line 1: the file ends inside the end tag </a>"},
        {"<a>\n<b c=\"1", "line 2: the file ends inside the value of c in <b>"},
        {"<a>\n<b c", "line 2: <b>: the attribute c has no '='"},
        {"<a>\n<b", "line 2: the file ends inside the tag <b>"},
        {"<a><!--\n\n", "line 3: the file ends inside a comment begun on line 1"},
        {"<a><![CDATA[\nx", "line 2: the file ends inside a CDATA section begun on line 1"},
        {"<a><?pi x", "line 1: the file ends inside the processing instruction <?pi"},
        {"", "line 1: no root element"},
        {"<!-- only -->\n", "line 2: no root element"},
        // Characters.
        {std::string("<a>\n\0</a>", 9), "line 2: the character U+0000 is not allowed in XML"},
        {"<a>\r\n\r\n\xC3(</a>", "line 3: text is not UTF-8"},
        {"<a>\xC0\xAF</a>", "line 1: text is not UTF-8"},
        {"<a>\xED\xA0\x80</a>", "line 1: text is not UTF-8"},
        {"<a>\xE8\xA8", "line 1: text is not UTF-8 (the file ends inside a character)"},
        {Utf16(L"<a>\xD800</a>", false, true), "line 1: text is not UTF-16"},
        {"\xFF\xFE<\0a\0>", "line 1: the file ends inside a UTF-16 character"},
        {"<?xml version=\"1.0\" encoding=\"x-martian\"?><a>\xE9</a>", "line 1: encoding \"x-martian\" is not read"},
        // Structure.
        {"<a>\n</b>", "line 2: </b> where </a> belongs (<a> was opened on line 1)"},
        {"<a></a>\n<a></a>", "line 2: a second root element <a>"},
        {"<a></a>x", "line 1: text after the root element"},
        {"x<a></a>", "line 1: text before the root element"},
        {"<a><!-- a -- b --></a>", "line 1: '--' inside a comment"},
        {"<a b=\"1\"\nb=\"2\"/>", "line 1: <a> has the attribute b twice"},
        {"<a b=\"<\"/>", "line 1: <a>: a '<' in the value of b"},
        {"<a b=1/>", "line 1: <a>: the value of b is not in quotes"},
        {"<a>x]]>y</a>", "line 1: ']]>' in text"},
        {"<a/>\n<?xml version=\"1.0\"?>", "line 2: an XML declaration <?xml ...?> after the start"},
        {" <?xml version=\"1.0\"?><a/>", "line 1: an XML declaration <?xml ...?> after the start"},
        {"<a><!ELEMENT a ANY></a>", "line 1: unknown markup '<!'"},
        {"<1a/>", "line 1: '1' where an element name belongs"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.input);
        std::string got = Dump(c.input);
        EXPECT_EQ(got.substr(0, std::string(c.expected).size()), c.expected) << got;
    }
}

// Sizes and positions at which a reader that works in blocks goes wrong: a
// long text of three-byte characters across many 4 KiB boundaries, a comment
// of megabytes, nesting far deeper than any stack of calls would hold.
TEST(KelRmXmlReader, IsExactAtAnySize)
{
    for (size_t count : {1000, 1365, 1366, 5000, 65535}) {
        SCOPED_TRACE(count);
        std::string text;
        for (size_t i = 0; i < count; ++i)
            text += "\xE8\xA8\xB3";
        // Shifted by one and two bytes, so that characters straddle every boundary.
        for (size_t shift = 0; shift < 3; ++shift) {
            KelRmXmlReader r("<a>" + std::string(shift, 'x') + text + "</a>");
            ASSERT_EQ(r.Next(), KelRmXmlReader::Node::StartElement);
            ASSERT_EQ(r.Next(), KelRmXmlReader::Node::Text);
            EXPECT_EQ(r.Text(), std::wstring(shift, L'x') + std::wstring(count, L'\x8A33'));
        }
    }
    std::string comment = "<a><!--" + std::string(4 << 20, 'c') + "-->x</a>";
    EXPECT_EQ(Dump(comment), "<a>\"x\"</a>");

    const size_t depth = 200000;
    std::string deep;
    for (size_t i = 0; i < depth; ++i)
        deep += "<e>";
    for (size_t i = 0; i < depth; ++i)
        deep += "</e>";
    KelRmXmlReader r(deep);
    size_t starts = 0;
    for (KelRmXmlReader::Node node = r.Next(); node != KelRmXmlReader::Node::End; node = r.Next())
        starts += node == KelRmXmlReader::Node::StartElement ? 1 : 0;
    EXPECT_EQ(starts, depth);
}

// Every character XML can carry, in text and in an attribute, with the
// markup characters, line ends and tabs among them; and what cannot be
// carried, found.
TEST(KelRmXmlWriter, WritesWhatTheReaderReadsBackExactly)
{
    std::wstring all;
    for (wchar_t c = 1; c < 0xD800; ++c) {
        if (KelRmXmlWriter::FirstUnwritable(std::wstring(1, c)) == std::wstring::npos)
            all += c;
    }
    for (wchar_t c = 0xE000; c < 0xFFFE; ++c)
        all += c;
    all += L"\xD83D\xDE00 \r\n \r \n\t]]> &amp; \"'";
    KelRmXmlWriter w;
    w.Start(L"root");
    w.Attribute(L"value", all);
    w.Start(L"inner");
    w.Element(L"text", all);
    w.Element(L"empty", L"");
    std::string doc = w.Finish();

    KelRmXmlReader r(doc);
    ASSERT_EQ(r.Next(), KelRmXmlReader::Node::StartElement);
    ASSERT_NE(r.FindAttribute(L"value"), nullptr);
    EXPECT_TRUE(*r.FindAttribute(L"value") == all);
    std::wstring text;
    bool sawEmpty = false;
    for (KelRmXmlReader::Node node = r.Next(); node != KelRmXmlReader::Node::End; node = r.Next()) {
        if (node == KelRmXmlReader::Node::StartElement && r.Name() == L"empty")
            sawEmpty = true;
        if (node == KelRmXmlReader::Node::Text && !sawEmpty && r.Text().size() > 10)
            text = r.Text();
    }
    EXPECT_TRUE(text == all);
    EXPECT_TRUE(sawEmpty);
    EXPECT_NE(doc.find("<empty></empty>"), std::string::npos);

    struct Case
    {
        std::wstring text;
        size_t expected;
    } cases[] = {
        {L"ok \t\r\n", std::wstring::npos},
        {std::wstring(L"a\0b", 3), 1},
        {L"\x1B[0m", 0},
        {L"x\xFFFE", 1},
        {L"x\xD800y", 1},
        {L"\xDC00", 0},
        {L"\xD83D\xDE00", std::wstring::npos},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(KelRmToUtf8(c.text));
        EXPECT_EQ(KelRmXmlWriter::FirstUnwritable(c.text), c.expected);
    }
}

}  // namespace

/*
 * Turns the bytes of an XML file into a stream of start-element, end-element and text nodes, which
 * the caller pulls one at a time with Next. The constructor first decodes the whole file into one
 * wide string with plain \n line ends and only characters XML allows, whatever the encoding was.
 * The parser then walks that string with a cursor, m_p, and keeps m_line in step with it, so that
 * each fault is thrown as a KelRmXmlError with a line number. A stack of open elements checks
 * nesting and the single root. The name, attributes and text of a node live in members that later
 * nodes overwrite, so a caller must take what it needs before it calls Next again.
 */
#include "Formats/KelRmXmlReader.h"

#include "Formats/KelRmCharset.h"
#include "Text/KelRmToolText.h"

#include <algorithm>
#include <cstdint>
#include <cwchar>

namespace {

std::wstring CodePoint(uint32_t c)
{
    return L"U+" + KelRmHex(c, 4);
}

std::wstring Number(size_t n)
{
    return KelRmNumber(static_cast<long long>(n));
}

// Leaves out the other control characters, the surrogates and U+FFFE and U+FFFF. Decoded
// characters and numeric references both pass through it, so a reference cannot bring in what the
// file may not hold literally.
bool IsXmlChar(uint32_t c)
{
    return c == 0x9 || c == 0xA || c == 0xD || (c >= 0x20 && c <= 0xD7FF) || (c >= 0xE000 && c <= 0xFFFD) ||
           (c >= 0x10000 && c <= 0x10FFFF);
}

// Writes UTF-16 units even where wchar_t is wider. U+1F600 less 0x10000 is 0xF600: its upper bits
// 0x3D give D83D, its lower ten 0x200 give DE00.
void Put(std::wstring& out, uint32_t c)
{
    if (c >= 0x10000) {
        c -= 0x10000;
        out += static_cast<wchar_t>(0xD800 + (c >> 10));
        out += static_cast<wchar_t>(0xDC00 + (c & 0x3FF));
    } else {
        out += static_cast<wchar_t>(c);
    }
}

// \r is not tested: Decoded has already turned each one in the file into \n.
bool IsSpace(wchar_t c)
{
    return c == L' ' || c == L'\t' || c == L'\n';
}

// Takes everything from 0xC0 on but the multiplication and division signs. Halves of surrogate
// pairs pass too, so a name is read unit by unit without joining them. The colon counts as a name
// character, so a prefix stays part of the name until LocalName cuts it off.
bool IsNameStart(wchar_t c)
{
    return (c >= L'A' && c <= L'Z') || (c >= L'a' && c <= L'z') || c == L'_' || c == L':' ||
           (c >= 0xC0 && c != 0xD7 && c != 0xF7);
}

bool IsNameChar(wchar_t c)
{
    return IsNameStart(c) || (c >= L'0' && c <= L'9') || c == L'-' || c == L'.' || c == 0xB7;
}

// Collects the decoded text: line ends normalised as it goes, and every
// character checked against what XML allows, so that the parser meets only
// characters it may take.
class Decoded
{
public:
    explicit Decoded(size_t reserve) { m_out.reserve(reserve); }

    // A \r writes the line end at once, and a \n directly after it is dropped: \r\n\n becomes two
    // line ends, not three. A lone \r counts as a line end as well. m_line grows with each \n
    // written, so its numbers agree with those the parser counts later.
    void Add(uint32_t c)
    {
        if (c == L'\r') {
            m_out += L'\n';
            ++m_line;
            m_afterCr = true;
            return;
        }
        bool afterCr = m_afterCr;
        m_afterCr = false;
        if (c == L'\n') {
            if (!afterCr) {
                m_out += L'\n';
                ++m_line;
            }
            return;
        }
        if (!IsXmlChar(c))
            Fail(L"the character " + CodePoint(c) + L" is not allowed in XML");
        Put(m_out, c);
    }
    [[noreturn]] void Fail(const std::wstring& reason) const { throw KelRmXmlError{m_line, reason}; }
    std::wstring& Text() { return m_out; }

private:
    std::wstring m_out;
    size_t m_line = 1;
    bool m_afterCr = false;
};

// Decodes from offset i, which lies past a byte-order mark if there was one. The first byte gives
// the length and the top bits, each following byte six more: E2 82 AC goes from 0x2 to 0x82 to
// 0x20AC.
std::wstring DecodeUtf8(const std::string& s, size_t i)
{
    Decoded d(s.size() - i);
    const size_t n = s.size();
    while (i < n) {
        unsigned char b = static_cast<unsigned char>(s[i]);
        if (b < 0x80) {
            d.Add(b);
            ++i;
            continue;
        }
        size_t length = 0;
        uint32_t c = 0;
        // The smallest code point that needs this many bytes. C0 AF would decode to 0x2F, which is
        // below 0x80 and so is refused.
        uint32_t minimum = 0;
        if ((b & 0xE0) == 0xC0) {
            length = 2;
            c = b & 0x1F;
            minimum = 0x80;
        } else if ((b & 0xF0) == 0xE0) {
            length = 3;
            c = b & 0x0F;
            minimum = 0x800;
        } else if ((b & 0xF8) == 0xF0) {
            length = 4;
            c = b & 0x07;
            minimum = 0x10000;
        } else {
            d.Fail(L"text is not UTF-8");
        }
        // Must come before the loop below, which reads s[i + k] without a check of its own.
        if (length > n - i)
            d.Fail(L"text is not UTF-8 (the file ends inside a character)");
        for (size_t k = 1; k < length; ++k) {
            unsigned char next = static_cast<unsigned char>(s[i + k]);
            if ((next & 0xC0) != 0x80)
                d.Fail(L"text is not UTF-8");
            c = (c << 6) | (next & 0x3F);
        }
        // Overlong forms and encoded surrogates are not UTF-8 either.
        if (c < minimum || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF))
            d.Fail(L"text is not UTF-8");
        d.Add(c);
        i += length;
    }
    return std::move(d.Text());
}

// Reads two bytes at a time from offset i. A surrogate pair is joined into one code point first,
// because IsXmlChar refuses either half alone; Put splits it again.
std::wstring DecodeUtf16(const std::string& s, size_t i, bool bigEndian)
{
    Decoded d((s.size() - i) / 2);
    auto unit = [&](size_t at) {
        unsigned char a = static_cast<unsigned char>(s[at]);
        unsigned char b = static_cast<unsigned char>(s[at + 1]);
        return static_cast<uint32_t>(bigEndian ? (a << 8) | b : (b << 8) | a);
    };
    const size_t n = s.size();
    while (i + 1 < n) {
        uint32_t c = unit(i);
        i += 2;
        if (c >= 0xD800 && c <= 0xDBFF) {
            // At the end of the file low becomes 0, which is no low surrogate, so a pair cut in
            // two fails just as a wrong second half does.
            uint32_t low = i + 1 < n ? unit(i) : 0;
            if (low < 0xDC00 || low > 0xDFFF)
                d.Fail(L"text is not UTF-16 (half of a surrogate pair)");
            i += 2;
            // D83D DE00 gives 0x10000 + 0xF400 + 0x200 = 0x1F600.
            c = 0x10000 + ((c - 0xD800) << 10) + (low - 0xDC00);
        } else if (c >= 0xDC00 && c <= 0xDFFF) {
            d.Fail(L"text is not UTF-16 (half of a surrogate pair)");
        }
        d.Add(c);
    }
    // One byte is left over when the length is odd. It is tested after the loop, so a fault
    // earlier in the text is reported first.
    if (i < n)
        d.Fail(L"the file ends inside a UTF-16 character");
    return std::move(d.Text());
}

// The encoding an 8-bit file names in its declaration, read from the raw
// bytes before they are decoded; empty when it names none.
std::string DeclaredEncoding(const std::string& s, size_t start)
{
    if (s.compare(start, 5, "<?xml") != 0)
        return std::string();
    // The search stays inside the declaration, so the word "encoding" further down the file is not
    // mistaken for one.
    size_t end = s.find("?>", start);
    if (end == std::string::npos)
        return std::string();
    std::string declaration = s.substr(start, end - start);
    size_t at = declaration.find("encoding");
    if (at == std::string::npos)
        return std::string();
    size_t quote = declaration.find_first_of("\"'", at);
    if (quote == std::string::npos)
        return std::string();
    // The value ends at the same kind of quote that opened it.
    size_t close = declaration.find(declaration[quote], quote + 1);
    if (close == std::string::npos)
        return std::string();
    return declaration.substr(quote + 1, close - quote - 1);
}

// The length is passed in because some prefixes hold zero bytes, where a C string would seem to
// end.
bool Starts(const std::string& s, const char* prefix, size_t length)
{
    return s.size() >= length && s.compare(0, length, prefix, length) == 0;
}

}  // namespace

KelRmXmlReader::KelRmXmlReader(const std::string& bytes)
{
    // UTF-32 has to be ruled out first: FF FE 00 00 also starts with UTF-16's mark FF FE, and 3C
    // 00 00 00 with UTF-16's '<'.
    if (Starts(bytes, "\x00\x00\xFE\xFF", 4) || Starts(bytes, "\xFF\xFE\x00\x00", 4) ||
        Starts(bytes, "\x00\x00\x00\x3C", 4) || Starts(bytes, "\x3C\x00\x00\x00", 4))
        throw KelRmXmlError{1, L"UTF-32 files are not read: save it as UTF-8"};
    if (Starts(bytes, "\xFF\xFE", 2) || Starts(bytes, "\xFE\xFF", 2)) {
        // Kept for CheckDeclaration, which compares the encoding the declaration names with what
        // the bytes turned out to be.
        m_utf16 = true;
        m_s = DecodeUtf16(bytes, 2, bytes[0] == '\xFE');
    } else if (Starts(bytes, "\x3C\x00", 2) || Starts(bytes, "\x00\x3C", 2)) {
        // No byte-order mark: the first '<' tells the byte order.
        m_utf16 = true;
        m_s = DecodeUtf16(bytes, 0, bytes[0] == '\0');
    } else {
        size_t start = Starts(bytes, "\xEF\xBB\xBF", 3) ? 3 : 0;
        const std::string declared = DeclaredEncoding(bytes, start);
        const std::wstring name(declared.begin(), declared.end());
        const UINT codePage = declared.empty() ? CP_UTF8 : KelRmCodePageOfCharset(name);
        // A declared 8-bit encoding (ISO-8859-1, windows-1252) is honoured:
        // the file is converted whole before it is parsed.
        if (codePage != CP_UTF8 && codePage != 0 && start != 0)
            throw KelRmXmlError{1, L"the file starts with UTF-8's byte-order mark but declares the encoding " + name};
        // Code page 0 stands for a name that was not recognised. The check above lets it through
        // so that it gets this message, with or without a byte-order mark.
        if (codePage == 0)
            throw KelRmXmlError{1, L"encoding \"" + name +
                                       L"\" is not read: XML translation files are UTF-8, UTF-16 or an 8-bit "
                                       L"encoding the system knows (ISO-8859-1, windows-1252, ...)"};
        if (codePage == CP_UTF8) {
            m_s = DecodeUtf8(bytes, start);
        } else {
            std::string utf8;
            // Stays 0 when the conversion failed without a line to blame, which is reported as an
            // encoding this system cannot convert.
            size_t badLine = 0;
            if (!KelRmConvertToUtf8(bytes, codePage, utf8, badLine))
                throw KelRmXmlError{badLine != 0 ? badLine : 1,
                                    badLine != 0 ? L"text is not " + name + L" (the encoding the declaration names)"
                                                 : L"encoding \"" + name + L"\" cannot be converted on this system"};
            // Going through UTF-8 gives a converted file the same line-end handling and character
            // checks as any other.
            m_s = DecodeUtf8(utf8, 0);
        }
    }
}

// Cuts at the first colon, so x:source gives source. The prefix is not looked up as a namespace.
std::wstring KelRmXmlReader::LocalName() const
{
    size_t colon = m_name.find(L':');
    return colon == std::wstring::npos ? m_name : m_name.substr(colon + 1);
}

// Compares the name as written, prefix included. A null result means the attribute is absent; an
// empty value gives a pointer to an empty string. The pointer goes stale when the next start or
// end tag is read.
const std::wstring* KelRmXmlReader::FindAttribute(const wchar_t* name) const
{
    for (const Attribute& a : m_attributes) {
        if (a.name == name)
            return &a.value;
    }
    return nullptr;
}

// Reports the line the cursor is on, which is why several callers move the cursor to the fault
// before they call it.
void KelRmXmlReader::Fail(const std::wstring& reason) const
{
    throw KelRmXmlError{m_line, reason};
}

// For a fault in something that began earlier, such as a tag spread over several lines.
void KelRmXmlReader::FailAt(size_t line, const std::wstring& reason) const
{
    throw KelRmXmlError{line, reason};
}

// Near the end of the text compare sees only what is left, so a marker that is cut short simply
// does not match.
bool KelRmXmlReader::At(const wchar_t* text) const
{
    size_t length = std::wcslen(text);
    return m_s.compare(m_p, length, text) == 0;
}

void KelRmXmlReader::Skip(size_t count)
{
    SkipTo(std::min(m_p + count, m_s.size()));
}

// Moves the cursor forward and counts the line ends it passes. pos must lie between m_p and the
// end of the text. Code that sets m_p directly may do so only over characters that cannot include
// a \n, as in ReadName and ReadReference; otherwise later line numbers would be wrong.
void KelRmXmlReader::SkipTo(size_t pos)
{
    m_line += static_cast<size_t>(std::count(m_s.begin() + static_cast<std::ptrdiff_t>(m_p),
                                             m_s.begin() + static_cast<std::ptrdiff_t>(pos), L'\n'));
    m_p = pos;
}

void KelRmXmlReader::SkipSpace()
{
    while (m_p < m_s.size() && IsSpace(m_s[m_p]))
        Skip(1);
}

// what is a phrase for the message, such as "an element name". The cursor is left on the first
// character that does not belong to the name.
std::wstring KelRmXmlReader::ReadName(const wchar_t* what)
{
    if (m_p >= m_s.size())
        Fail(std::wstring(L"the file ends where ") + what + L" belongs: it is cut short");
    if (!IsNameStart(m_s[m_p]))
        Fail(std::wstring(L"'") + m_s[m_p] + L"' where " + what + L" belongs");
    size_t start = m_p;
    while (m_p < m_s.size() && IsNameChar(m_s[m_p]))
        ++m_p;
    return m_s.substr(start, m_p - start);
}

// Expects the cursor on the '&' and leaves it after the ';'. The result is appended to out and not
// read again, so an escaped '&' followed by lt; stays text and does not become a '<'.
void KelRmXmlReader::ReadReference(std::wstring& out)
{
    // References are short: the ';' is looked for nearby only, so that a
    // stray '&' costs no scan of the rest of the file.
    const size_t kLongest = 40;
    size_t semi = m_p + 1;
    while (semi < m_s.size() && semi - m_p <= kLongest && m_s[semi] != L';' && !IsSpace(m_s[semi]) &&
           m_s[semi] != L'<' && m_s[semi] != L'&')
        ++semi;
    // The last test catches "&;", a reference with no name at all.
    if (semi >= m_s.size() || m_s[semi] != L';' || semi == m_p + 1)
        Fail(L"a '&' that starts no reference (write &amp; for the character)");
    std::wstring ref = m_s.substr(m_p + 1, semi - m_p - 1);
    if (ref[0] == L'#') {
        bool hex = ref.size() > 1 && ref[1] == L'x';
        size_t i = hex ? 2 : 1;
        if (i >= ref.size())
            Fail(L"the character reference &" + ref + L"; has no digits");
        uint32_t value = 0;
        for (; i < ref.size(); ++i) {
            wchar_t c = ref[i];
            int digit = c >= L'0' && c <= L'9'          ? c - L'0'
                        : hex && c >= L'a' && c <= L'f' ? c - L'a' + 10
                        : hex && c >= L'A' && c <= L'F' ? c - L'A' + 10
                                                        : -1;
            if (digit < 0)
                Fail(L"the character reference &" + ref + L"; is not a number");
            value = value * (hex ? 16 : 10) + static_cast<uint32_t>(digit);
            // Checked after each digit, so value cannot overflow however many follow: at most
            // 0x10FFFF * 16 + 15 is reached, which fits in 32 bits. For #x41 it goes from 4 to 4 *
            // 16 + 1 = 65, the letter A.
            if (value > 0x10FFFF)
                Fail(L"the character reference &" + ref + L"; names no character");
        }
        if (!IsXmlChar(value))
            Fail(L"the character reference &" + ref + L"; names " + CodePoint(value) + L", which XML does not allow");
        Put(out, value);
    } else if (ref == L"lt") {
        out += L'<';
    } else if (ref == L"gt") {
        out += L'>';
    } else if (ref == L"amp") {
        out += L'&';
    } else if (ref == L"apos") {
        out += L'\'';
    } else if (ref == L"quot") {
        out += L'"';
    } else {
        Fail(L"the entity &" + ref + L"; is not defined (without a DTD there are only &lt; &gt; &amp; &apos; &quot;)");
    }
    m_p = semi + 1;
}

// Reads a whole tag with its attributes and pushes the element on m_open. The line of its '<' is
// kept for messages and for m_nodeLine, since the tag may run over several lines.
void KelRmXmlReader::ReadStartTag()
{
    const size_t line = m_line;
    Skip(1);
    m_name = ReadName(L"an element name");
    if (m_open.empty() && m_sawRoot)
        Fail(L"a second root element <" + m_name + L">");
    m_attributes.clear();
    bool empty = false;
    for (;;) {
        size_t before = m_p;
        SkipSpace();
        if (m_p >= m_s.size())
            Fail(L"the file ends inside the tag <" + m_name + L"> begun on line " + Number(line) +
                 L": it is cut short");
        if (At(L"/>")) {
            Skip(2);
            empty = true;
            break;
        }
        if (m_s[m_p] == L'>') {
            Skip(1);
            break;
        }
        // Nothing was skipped and the tag does not end here, so two attributes run together, as in
        // a="1"b="2", or a stray character follows the name.
        if (m_p == before)
            Fail(L"<" + m_name + L">: '" + m_s[m_p] + L"' where a space, an attribute or the tag's end belongs");
        Attribute a;
        a.name = ReadName(L"an attribute name");
        SkipSpace();
        if (m_p >= m_s.size() || m_s[m_p] != L'=')
            Fail(L"<" + m_name + L">: the attribute " + a.name + L" has no '=' and value");
        Skip(1);
        SkipSpace();
        if (m_p >= m_s.size() || (m_s[m_p] != L'"' && m_s[m_p] != L'\''))
            Fail(L"<" + m_name + L">: the value of " + a.name + L" is not in quotes");
        const wchar_t quote = m_s[m_p];
        Skip(1);
        for (;;) {
            if (m_p >= m_s.size())
                Fail(L"the file ends inside the value of " + a.name + L" in <" + m_name + L">: it is cut short");
            wchar_t c = m_s[m_p];
            if (c == quote) {
                Skip(1);
                break;
            }
            if (c == L'<')
                Fail(L"<" + m_name + L">: a '<' in the value of " + a.name + L" (write &lt;)");
            // The expanded character goes straight into the value and is not compared with quote,
            // so a quote written as a reference does not end the value.
            if (c == L'&') {
                ReadReference(a.value);
                continue;
            }
            // A literal line end or tab in a value is a space; only a reference keeps one.
            a.value += IsSpace(c) ? L' ' : c;
            Skip(1);
        }
        m_attributes.push_back(std::move(a));
    }
    if (m_attributes.size() > 1) {
        // Sorting puts equal names side by side, which saves comparing every pair. Only pointers
        // are sorted: m_attributes keeps the order of the file, and must not grow while they are
        // in use.
        std::vector<const std::wstring*> names;
        for (const Attribute& a : m_attributes)
            names.push_back(&a.name);
        std::sort(names.begin(), names.end(), [](const std::wstring* x, const std::wstring* y) { return *x < *y; });
        for (size_t i = 1; i < names.size(); ++i) {
            if (*names[i] == *names[i - 1])
                FailAt(line, L"<" + m_name + L"> has the attribute " + *names[i] + L" twice");
        }
    }
    // An element closed by "/>" is pushed too; Next pops it when it hands out the pending end.
    m_open.push_back(Open{m_name, line});
    m_sawRoot = true;
    m_pendingEnd = empty;
    m_nodeLine = line;
}

// The name must equal that of the innermost open element as written, prefix included. m_name is
// set to it, so LocalName tells the caller which element has closed.
void KelRmXmlReader::ReadEndTag()
{
    const size_t line = m_line;
    Skip(2);
    std::wstring name = ReadName(L"an element name");
    SkipSpace();
    if (m_p >= m_s.size())
        Fail(L"the file ends inside the end tag </" + name + L">: it is cut short");
    if (m_s[m_p] != L'>')
        Fail(L"</" + name + L">: '" + m_s[m_p] + L"' where the tag's end belongs");
    Skip(1);
    if (m_open.empty())
        FailAt(line, L"</" + name + L"> closes no open element");
    if (m_open.back().name != name)
        FailAt(line, L"</" + name + L"> where </" + m_open.back().name + L"> belongs (<" + m_open.back().name +
                         L"> was opened on line " + Number(m_open.back().line) + L")");
    m_name = std::move(name);
    m_attributes.clear();
    m_open.pop_back();
    m_nodeLine = line;
}

// Gathers text, references and CDATA sections into one m_value until other markup or the end of
// the file. A comment in the middle of a text therefore splits it into two text nodes, which a
// caller has to join.
void KelRmXmlReader::ReadText()
{
    m_value.clear();
    const size_t n = m_s.size();
    while (m_p < n) {
        wchar_t c = m_s[m_p];
        if (c == L'<') {
            if (!At(L"<![CDATA["))
                break;
            const size_t line = m_line;
            // 9 is the length of "<![CDATA[". What stands between the markers is copied as it is,
            // so '&' and '<' have no meaning there.
            size_t end = m_s.find(L"]]>", m_p + 9);
            if (end == std::wstring::npos) {
                SkipTo(n);
                Fail(L"the file ends inside a CDATA section begun on line " + Number(line) + L": it is cut short");
            }
            m_value.append(m_s, m_p + 9, end - m_p - 9);
            SkipTo(end + 3);
            continue;
        }
        if (c == L'&') {
            ReadReference(m_value);
            continue;
        }
        if (c == L']' && At(L"]]>"))
            Fail(L"']]>' in text (write ]]&gt;)");
        size_t end = m_s.find_first_of(L"<&]", m_p);
        if (end == std::wstring::npos)
            end = n;
        // A lone ']' is itself what the search finds. Taking it as one character keeps the loop
        // moving: "a]b" is added as "a", "]" and "b".
        if (end == m_p)
            end = m_p + 1;
        m_value.append(m_s, m_p, end - m_p);
        SkipTo(end);
    }
}

void KelRmXmlReader::SkipComment()
{
    const size_t line = m_line;
    // The search starts after the four characters of "<!--", so the opening dashes cannot serve as
    // part of the end.
    size_t end = m_s.find(L"-->", m_p + 4);
    if (end == std::wstring::npos) {
        SkipTo(m_s.size());
        Fail(L"the file ends inside a comment begun on line " + Number(line) + L": it is cut short");
    }
    // The first "--" is at the latest the one that ends the comment.
    size_t dashes = m_s.find(L"--", m_p + 4);
    // This also refuses a comment that ends in "--->": there "--" is found one character before
    // "-->".
    if (dashes < end) {
        SkipTo(dashes);
        Fail(L"'--' inside a comment");
    }
    SkipTo(end + 3);
}

void KelRmXmlReader::SkipProcessingInstruction()
{
    const size_t line = m_line;
    const size_t start = m_p;
    Skip(2);
    std::wstring target = ReadName(L"a processing instruction's target");
    size_t end = m_s.find(L"?>", m_p);
    if (end == std::wstring::npos) {
        SkipTo(m_s.size());
        Fail(L"the file ends inside the processing instruction <?" + target + L" begun on line " + Number(line) +
             L": it is cut short");
    }
    std::wstring lower = target;
    for (wchar_t& c : lower)
        c = static_cast<wchar_t>(c >= L'A' && c <= L'Z' ? c - L'A' + L'a' : c);
    if (lower == L"xml") {
        // The byte-order mark was dropped in decoding, so position 0 is the first character of the
        // file even when it had one. The target is compared in lower case, so other spellings of
        // xml fall under the same rule.
        if (start != 0 || m_sawRoot)
            Fail(L"an XML declaration <?xml ...?> after the start of the file");
        CheckDeclaration(m_s.substr(m_p, end - m_p), line);
    } else if (end > m_p && !IsSpace(m_s[m_p])) {
        Fail(L"<?" + target + L": a space belongs after the target");
    }
    SkipTo(end + 2);
}

// Only a UTF-16 file has its encoding checked here, since the constructor has already acted on the
// name an 8-bit file declares.
void KelRmXmlReader::CheckDeclaration(const std::wstring& body, size_t line)
{
    if (body.find(L"version") == std::wstring::npos)
        FailAt(line, L"the XML declaration has no version");
    size_t at = body.find(L"encoding");
    if (at == std::wstring::npos || !m_utf16)
        return;
    size_t quote = body.find_first_of(L"\"'", at);
    // When no opening quote is found, close becomes npos too and the encoding stays empty, which
    // the comparison below then reports.
    size_t close = quote == std::wstring::npos ? quote : body.find(body[quote], quote + 1);
    std::wstring encoding = close == std::wstring::npos ? std::wstring() : body.substr(quote + 1, close - quote - 1);
    for (wchar_t& c : encoding)
        c = static_cast<wchar_t>(c >= L'a' && c <= L'z' ? c - L'a' + L'A' : c);
    // Only the first six characters are compared, so UTF-16LE and UTF-16BE are accepted as well.
    if (encoding.compare(0, 6, L"UTF-16") != 0 && encoding != L"UCS-2")
        FailAt(line, L"the file is UTF-16 but its declaration names the encoding " + encoding);
}

// Comments, processing instructions and white space outside the root are passed over without a
// node. Once End has been returned, further calls return it again.
KelRmXmlReader::Node KelRmXmlReader::Next()
{
    // The second half of an element closed by "/>": m_name still holds its name from the start
    // tag, so the caller sees the same pair of nodes as for a separate end tag.
    if (m_pendingEnd) {
        m_pendingEnd = false;
        m_open.pop_back();
        m_attributes.clear();
        return Node::EndElement;
    }
    for (;;) {
        // Set anew on each turn, so a text node gets the line it starts on and not that of a
        // comment before it.
        m_nodeLine = m_line;
        if (m_p >= m_s.size()) {
            if (!m_open.empty())
                Fail(L"the file ends inside <" + m_open.back().name + L"> (opened on line " +
                     Number(m_open.back().line) + L"): it is cut short");
            if (!m_sawRoot)
                Fail(L"no root element: the file holds no XML document");
            return Node::End;
        }
        if (m_s[m_p] == L'<') {
            if (At(L"<?")) {
                SkipProcessingInstruction();
                continue;
            }
            if (At(L"<!--")) {
                SkipComment();
                continue;
            }
            // Has to be tested before "<!", which would refuse it as unknown markup. An empty
            // section still gives a text node, with an empty value.
            if (At(L"<![CDATA[")) {
                if (m_open.empty())
                    Fail(L"a CDATA section outside the root element");
                ReadText();
                return Node::Text;
            }
            if (At(L"<!DOCTYPE"))
                Fail(L"a DOCTYPE is not accepted: a translation file declares no document type, DTD or entities of "
                     L"its own");
            if (At(L"<!"))
                Fail(L"unknown markup '<!'");
            if (At(L"</")) {
                ReadEndTag();
                return Node::EndElement;
            }
            ReadStartTag();
            return Node::StartElement;
        }
        // Outside the root only white space may stand between markup. The loop then starts again,
        // so that the end of the file and the next '<' are handled in one place.
        if (m_open.empty()) {
            while (m_p < m_s.size() && IsSpace(m_s[m_p]))
                Skip(1);
            if (m_p < m_s.size() && m_s[m_p] != L'<')
                Fail(m_sawRoot ? L"text after the root element" : L"text before the root element");
            continue;
        }
        ReadText();
        return Node::Text;
    }
}

/*
 * Builds an XML document as one growing UTF-8 string, with a stack of open elements that supplies
 * the indentation and the end tags. A start tag stays unclosed after Start so that Attribute can
 * still add to it; the next Start, Text or End writes its '>'. Attributes therefore come before
 * any content of their element, and Finish comes last.
 */
#include "Formats/KelRmXmlWriter.h"

#include <cstdio>

namespace {

// Encodes one code point in one to four bytes, six bits to each trailing byte: U+20AC becomes E2
// 82 AC. Surrogate pairs must be joined before the call, as Append does.
void PutUtf8(std::string& out, unsigned long c)
{
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

// Names are not escaped, so the caller must pass valid XML names.
void PutName(std::string& out, const std::wstring& name)
{
    for (wchar_t c : name)
        PutUtf8(out, static_cast<unsigned long>(c));
}

}  // namespace

KelRmXmlWriter::KelRmXmlWriter() : m_out("<?xml version=\"1.0\" encoding=\"UTF-8\"?>") {}

size_t KelRmXmlWriter::FirstUnwritable(const std::wstring& text)
{
    for (size_t i = 0; i < text.size(); ++i) {
        wchar_t c = text[i];
        if (c < 0x20 && c != L'\t' && c != L'\n' && c != L'\r')
            return i;
        if (c == 0xFFFE || c == 0xFFFF)
            return i;
        if (c >= 0xD800 && c <= 0xDBFF) {
            if (i + 1 < text.size() && text[i + 1] >= 0xDC00 && text[i + 1] <= 0xDFFF) {
                // Steps over the low half, which the test further down would otherwise report as a
                // lone one.
                ++i;
                continue;
            }
            return i;
        }
        if (c >= 0xDC00 && c <= 0xDFFF)
            return i;
    }
    return std::wstring::npos;
}

void KelRmXmlWriter::CloseStartTag()
{
    if (m_tagOpen) {
        m_out += '>';
        m_tagOpen = false;
    }
}

void KelRmXmlWriter::Start(const std::wstring& name)
{
    CloseStartTag();
    if (!m_open.empty())
        m_open.back().hasElements = true;
    // Indented unless the parent holds text, where a break would be text too.
    if (m_open.empty() || !m_open.back().hasText) {
        // The new element is not on the stack yet, so its depth is the stack's size: the root gets
        // no spaces, its child two.
        m_out += '\n';
        m_out.append(2 * m_open.size(), ' ');
    }
    m_out += '<';
    PutName(m_out, name);
    m_open.push_back(Open{name, false, false});
    m_tagOpen = true;
}

void KelRmXmlWriter::Attribute(const std::wstring& name, const std::wstring& value)
{
    m_out += ' ';
    PutName(m_out, name);
    m_out += "=\"";
    Append(value, true);
    m_out += '"';
}

void KelRmXmlWriter::Text(const std::wstring& text)
{
    CloseStartTag();
    // Empty text still closes the start tag but does not count as content, so it leaves
    // indentation on.
    if (!text.empty() && !m_open.empty())
        m_open.back().hasText = true;
    Append(text, false);
}

void KelRmXmlWriter::End()
{
    CloseStartTag();
    // Needs an open element. The copy keeps the name for the end tag after the pop, and the pop
    // comes first so that the indentation below matches the start tag's.
    const Open open = m_open.back();
    m_open.pop_back();
    if (open.hasElements && !open.hasText) {
        m_out += '\n';
        m_out.append(2 * m_open.size(), ' ');
    }
    m_out += "</";
    PutName(m_out, open.name);
    m_out += '>';
}

void KelRmXmlWriter::Element(const std::wstring& name, const std::wstring& text)
{
    Start(name);
    Text(text);
    End();
}

std::string KelRmXmlWriter::Finish()
{
    while (!m_open.empty())
        End();
    m_out += '\n';
    return m_out;
}

void KelRmXmlWriter::Append(const std::wstring& text, bool attribute)
{
    for (size_t i = 0; i < text.size(); ++i) {
        unsigned long c = text[i];
        switch (c) {
        case L'&':
            m_out += "&amp;";
            continue;
        case L'<':
            m_out += "&lt;";
            continue;
        case L'>':
            // Escaped because XML forbids "]]>" in character data.
            m_out += "&gt;";
            continue;
        case L'\r':
            m_out += "&#xD;";
            continue;
        case L'"':
            m_out += attribute ? "&quot;" : "\"";
            continue;
        case L'\n':
            m_out += attribute ? "&#xA;" : "\n";
            continue;
        case L'\t':
            m_out += attribute ? "&#x9;" : "\t";
            continue;
        default:
            break;
        }
        if (c >= 0xD800 && c <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 && text[i + 1] <= 0xDFFF) {
            // Joins a UTF-16 pair: D83D DE00 gives 0x10000 + 0xF400 + 0x200 = 0x1F600.
            c = 0x10000 + ((c - 0xD800) << 10) + (text[i + 1] - 0xDC00);
            ++i;
        } else if (c < 0x20 || (c >= 0xD800 && c <= 0xDFFF) || c == 0xFFFE || c == 0xFFFF) {
            // Not allowed by the caller (see FirstUnwritable); kept out of the file whatever happens.
            c = 0xFFFD;
        }
        PutUtf8(m_out, c);
    }
}

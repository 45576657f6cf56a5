// A strict pull reader for the XML that translation files are made of:
// elements, attributes, the five predefined entities, character references,
// CDATA sections, comments and processing instructions. It is the same code
// on every platform and never reaches outside its input: a document type
// declaration is refused, and with it every entity of a file's own.
//
// The input is read whole and decoded first (UTF-8, with or without a
// byte-order mark, or UTF-16 in either byte order), then walked once: time
// and memory grow linearly with the file. Line ends are normalised as XML
// says (CR LF and a lone CR become LF); a character reference &#xD; gives a
// real carriage return.
//
// Every fault is a KelRmXmlError with the line it was found on: bytes that
// are not UTF-8, characters XML does not allow (NUL among them), markup that
// is not well-formed, and a file that ends before its root element is closed.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

struct KelRmXmlError
{
    size_t line;  // 1-based
    std::wstring reason;
};

class KelRmXmlReader
{
public:
    enum class Node
    {
        StartElement,
        EndElement,  // also given right after the StartElement of <empty/>
        Text,        // character data, references resolved, CDATA included
        End          // the root element is closed and only markup that carries nothing follows
    };
    struct Attribute
    {
        std::wstring name;  // as written, prefix included
        std::wstring value;
    };

    // Decodes bytes; throws KelRmXmlError for an encoding it cannot read.
    explicit KelRmXmlReader(const std::string& bytes);

    // The next node; throws KelRmXmlError at the first fault. After End,
    // End again.
    Node Next();

    // The current element's name as written, and without its prefix.
    const std::wstring& Name() const { return m_name; }
    std::wstring LocalName() const;
    // Of the current StartElement.
    const std::vector<Attribute>& Attributes() const { return m_attributes; }
    // The value of the attribute named so (prefix included), or null.
    const std::wstring* FindAttribute(const wchar_t* name) const;
    // Of the current Text node.
    const std::wstring& Text() const { return m_value; }
    // The line the current node starts on.
    size_t Line() const { return m_nodeLine; }
    // How the input was encoded: "UTF-8" or "UTF-16".
    const wchar_t* Encoding() const { return m_utf16 ? L"UTF-16" : L"UTF-8"; }

private:
    struct Open
    {
        std::wstring name;
        size_t line;
    };

    [[noreturn]] void Fail(const std::wstring& reason) const;
    [[noreturn]] void FailAt(size_t line, const std::wstring& reason) const;
    bool At(const wchar_t* text) const;
    void Skip(size_t count);
    void SkipTo(size_t pos);
    void SkipSpace();
    std::wstring ReadName(const wchar_t* what);
    void ReadReference(std::wstring& out);
    void ReadStartTag();
    void ReadEndTag();
    void ReadText();
    void SkipComment();
    void SkipProcessingInstruction();
    void CheckDeclaration(const std::wstring& body, size_t line);

    std::wstring m_s;  // the decoded input, line ends normalised
    size_t m_p = 0;
    size_t m_line = 1;
    bool m_utf16 = false;
    bool m_sawRoot = false;
    bool m_pendingEnd = false;
    std::vector<Open> m_open;
    std::wstring m_name;
    std::vector<Attribute> m_attributes;
    std::wstring m_value;
    size_t m_nodeLine = 1;
};

// Writes XML 1.0 as UTF-8, escaping by itself everything that needs it: '&',
// '<' and '>' in text, those and the quote in attribute values, and line
// ends and tabs in values (which a reader would otherwise turn into spaces)
// and carriage returns in text (which a reader would turn into line feeds)
// as character references. Elements that hold only elements are indented;
// an element with text keeps its text exactly.
#pragma once

#include <string>
#include <vector>

class KelRmXmlWriter
{
public:
    // Starts the document with its declaration.
    KelRmXmlWriter();

    void Start(const std::wstring& name);
    // An attribute of the element just started.
    void Attribute(const std::wstring& name, const std::wstring& value);
    void Text(const std::wstring& text);
    // Ends the innermost open element with a full end tag ("<a></a>": an
    // empty target reads as an empty translation everywhere).
    void End();
    // <name>text</name>.
    void Element(const std::wstring& name, const std::wstring& text);
    // The document, every element closed.
    std::string Finish();

    // The index of the first character XML 1.0 cannot carry at all (a
    // control character other than tab, line feed and carriage return,
    // U+FFFE, U+FFFF, half of a surrogate pair), or npos. Text and
    // Attribute must not be given such text.
    static size_t FirstUnwritable(const std::wstring& text);

private:
    void CloseStartTag();
    void Append(const std::wstring& text, bool attribute);

    std::string m_out;
    struct Open
    {
        std::wstring name;
        bool hasElements;
        bool hasText;
    };
    std::vector<Open> m_open;
    bool m_tagOpen = false;
};

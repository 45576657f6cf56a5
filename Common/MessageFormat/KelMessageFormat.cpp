#include "KelMessageFormat.h"

#include <cstdlib>
#include <cwchar>

namespace KelMessage {

namespace {

// Nesting deeper than this is refused (the parser recurses).
const int kMaxDepth = 24;

bool IsWhite(wchar_t c)
{
    return c == L' ' || c == L'\t' || c == L'\r' || c == L'\n' || c == 0x0B || c == 0x0C || c == 0x85 || c == 0x200E ||
           c == 0x200F || c == 0x2028 || c == 0x2029;
}

// Letters, digits and '_' of ASCII, and every other character past ASCII
// that is not white space: what an argument name or a select key is made of.
bool IsNameChar(wchar_t c)
{
    if (c < 0x80)
        return (c >= L'a' && c <= L'z') || (c >= L'A' && c <= L'Z') || (c >= L'0' && c <= L'9') || c == L'_';
    return !IsWhite(c);
}

}  // namespace

const wchar_t* const kKeywords[6] = {L"zero", L"one", L"two", L"few", L"many", L"other"};

int KeywordCategory(const std::wstring& key)
{
    for (int i = 0; i < 6; ++i) {
        if (key == kKeywords[i])
            return i;
    }
    return -1;
}

namespace {

class Parser
{
public:
    Parser(const std::wstring& pattern, Error& error) : m_p(pattern.c_str()), m_n(pattern.size()), m_error(error) {}

    bool Parse(Message& message) { return ParseMessage(message, false, 0); }

private:
    bool Fail(size_t nPos, const std::wstring& text)
    {
        m_error.nColumn = nPos + 1;
        m_error.text = text;
        return false;
    }

    void SkipWhite()
    {
        while (m_pos < m_n && IsWhite(m_p[m_pos]))
            ++m_pos;
    }

    std::wstring Name()
    {
        const size_t nStart = m_pos;
        while (m_pos < m_n && IsNameChar(m_p[m_pos]))
            ++m_pos;
        return std::wstring(m_p + nStart, m_pos - nStart);
    }

    // The text since nStart, as one part (quoting resolved in text).
    void Flush(Message& message, std::wstring& text, size_t& nStart)
    {
        if (m_pos > nStart) {
            Part part;
            part.kind = PartKind::Text;
            part.text.swap(text);
            part.nBegin = nStart;
            part.nEnd = m_pos;
            message.push_back(std::move(part));
        }
        text.clear();
        nStart = m_pos;
    }

    // Text, arguments and (in a plural's branch) '#' up to the '}' that
    // closes the branch (not taken) or the end of the pattern.
    bool ParseMessage(Message& message, bool bPluralBranch, int nDepth)
    {
        std::wstring text;
        size_t nStart = m_pos;
        while (m_pos < m_n) {
            const wchar_t c = m_p[m_pos];
            if (c == L'\'') {
                const wchar_t next = m_pos + 1 < m_n ? m_p[m_pos + 1] : L'\0';
                if (next == L'\'') {
                    text += L'\'';
                    m_pos += 2;
                } else if (next == L'{' || next == L'}' || (next == L'#' && bPluralBranch)) {
                    // Quoted up to the next single apostrophe (or the end);
                    // '' inside is one apostrophe.
                    ++m_pos;
                    while (m_pos < m_n) {
                        if (m_p[m_pos] == L'\'') {
                            if (m_pos + 1 < m_n && m_p[m_pos + 1] == L'\'') {
                                text += L'\'';
                                m_pos += 2;
                                continue;
                            }
                            ++m_pos;
                            break;
                        }
                        text += m_p[m_pos++];
                    }
                } else {
                    text += L'\'';
                    ++m_pos;
                }
            } else if (c == L'{') {
                Flush(message, text, nStart);
                if (!ParseArgument(message, nDepth))
                    return false;
                nStart = m_pos;
            } else if (c == L'}') {
                if (nDepth == 0)
                    return Fail(m_pos, L"'}' without its '{'");
                break;
            } else if (c == L'#' && bPluralBranch) {
                Flush(message, text, nStart);
                Part part;
                part.kind = PartKind::Pound;
                part.nBegin = m_pos;
                part.nEnd = m_pos + 1;
                message.push_back(std::move(part));
                ++m_pos;
                nStart = m_pos;
            } else {
                text += c;
                ++m_pos;
            }
        }
        Flush(message, text, nStart);
        return true;
    }

    bool ParseArgument(Message& message, int nDepth)
    {
        const size_t nOpen = m_pos;
        if (nDepth >= kMaxDepth)
            return Fail(nOpen, L"messages nested too deeply");
        ++m_pos;
        SkipWhite();
        Part part;
        part.nBegin = nOpen;
        const size_t nNamePos = m_pos;
        part.text = Name();
        if (part.text.empty())
            return m_pos >= m_n ? Fail(nOpen, L"'{' without its '}'") : Fail(nNamePos, L"an argument name expected");
        SkipWhite();
        if (m_pos >= m_n)
            return Fail(nOpen, L"'{' without its '}'");
        if (m_p[m_pos] == L'}') {
            ++m_pos;
            part.kind = PartKind::Simple;
            part.nEnd = m_pos;
            message.push_back(std::move(part));
            return true;
        }
        if (m_p[m_pos] != L',')
            return Fail(m_pos, L"',' or '}' expected after the argument name");
        ++m_pos;
        SkipWhite();
        const size_t nTypePos = m_pos;
        const std::wstring type = Name();
        SkipWhite();
        if (type == L"number") {
            part.kind = PartKind::Number;
            if (m_pos < m_n && m_p[m_pos] == L',') {
                ++m_pos;
                SkipWhite();
                const size_t nStylePos = m_pos;
                const std::wstring style = Name();
                SkipWhite();
                if (style != L"integer")
                    return Fail(nStylePos, L"unknown number style '" + style + L"' (integer is known)");
                part.bInteger = true;
            }
            if (m_pos >= m_n)
                return Fail(nOpen, L"'{' without its '}'");
            if (m_p[m_pos] != L'}')
                return Fail(m_pos, L"'}' expected");
            ++m_pos;
            part.nEnd = m_pos;
            message.push_back(std::move(part));
            return true;
        }
        if (type == L"plural")
            part.kind = PartKind::Plural;
        else if (type == L"selectordinal")
            part.kind = PartKind::Ordinal;
        else if (type == L"select")
            part.kind = PartKind::Select;
        else if (type.empty())
            return Fail(nTypePos, L"an argument type expected");
        else
            return Fail(nTypePos, L"unknown argument type '" + type + L"'");
        if (m_pos >= m_n)
            return Fail(nOpen, L"'{' without its '}'");
        if (m_p[m_pos] != L',')
            return Fail(m_pos, L"',' expected after '" + type + L"'");
        ++m_pos;
        if (!ParseBranches(part, nOpen, nDepth))
            return false;
        part.nEnd = m_pos;
        message.push_back(std::move(part));
        return true;
    }

    bool ParseBranches(Part& part, size_t nOpen, int nDepth)
    {
        const bool bPlural = part.kind != PartKind::Select;
        SkipWhite();
        static const wchar_t kOffset[] = L"offset:";
        if (bPlural && std::wcsncmp(m_p + m_pos, kOffset, 7) == 0) {
            m_pos += 7;
            SkipWhite();
            const size_t nStart = m_pos;
            while (m_pos < m_n && m_p[m_pos] >= L'0' && m_p[m_pos] <= L'9') {
                part.offset = part.offset * 10 + (m_p[m_pos] - L'0');
                if (part.offset > 1000000000)
                    return Fail(nStart, L"offset too large");
                ++m_pos;
            }
            if (m_pos == nStart)
                return Fail(nStart, L"a number expected after 'offset:'");
        }
        bool bOther = false;
        for (;;) {
            SkipWhite();
            if (m_pos >= m_n)
                return Fail(nOpen, L"'{' without its '}'");
            if (m_p[m_pos] == L'}') {
                ++m_pos;
                break;
            }
            Branch branch;
            const size_t nSelector = m_pos;
            branch.nKey = m_pos;
            if (bPlural && m_p[m_pos] == L'=') {
                ++m_pos;
                const size_t nStart = m_pos;
                while (m_pos < m_n && ((m_p[m_pos] >= L'0' && m_p[m_pos] <= L'9') || m_p[m_pos] == L'.' ||
                                       (m_p[m_pos] == L'-' && m_pos == nStart)))
                    ++m_pos;
                const std::wstring value(m_p + nStart, m_pos - nStart);
                wchar_t* pEnd = nullptr;
                branch.explicitValue = std::wcstod(value.c_str(), &pEnd);
                if (value.empty() || pEnd == nullptr || *pEnd != L'\0')
                    return Fail(nStart, L"a number expected after '='");
                branch.bExplicit = true;
                branch.key = L"=" + value;
            } else {
                branch.key = Name();
                if (branch.key.empty())
                    return Fail(nSelector, L"a selector expected");
                if (bPlural && KeywordCategory(branch.key) < 0)
                    return Fail(nSelector, L"unknown plural keyword '" + branch.key + L"'");
            }
            for (const Branch& before : part.branches) {
                if (before.bExplicit == branch.bExplicit &&
                    (branch.bExplicit ? before.explicitValue == branch.explicitValue : before.key == branch.key))
                    return Fail(nSelector, L"selector '" + branch.key + L"' twice");
            }
            if (branch.key == L"other")
                bOther = true;
            SkipWhite();
            if (m_pos >= m_n)
                return Fail(nOpen, L"'{' without its '}'");
            if (m_p[m_pos] != L'{')
                return Fail(m_pos, L"'{' expected after selector '" + branch.key + L"'");
            const size_t nBranchOpen = m_pos;
            branch.nOpen = m_pos;
            ++m_pos;
            if (!ParseMessage(branch.message, bPlural, nDepth + 1))
                return false;
            if (m_pos >= m_n)
                return Fail(nBranchOpen, L"'{' without its '}'");
            branch.nClose = m_pos;
            ++m_pos;
            part.branches.push_back(std::move(branch));
        }
        if (!bOther)
            return Fail(nOpen,
                        std::wstring(part.kind == PartKind::Select ? L"a select" : L"a plural") + L" without other");
        return true;
    }

    const wchar_t* m_p;
    size_t m_n;
    size_t m_pos = 0;
    Error& m_error;
};

}  // namespace

bool Parse(const std::wstring& pattern, Message& message, Error& error)
{
    message.clear();
    error = Error();
    return Parser(pattern, error).Parse(message);
}

bool HasChoice(const Message& message)
{
    for (const Part& part : message) {
        if (part.IsChoice())
            return true;
        for (const Branch& branch : part.branches) {
            if (HasChoice(branch.message))
                return true;
        }
    }
    return false;
}

std::wstring Quote(const std::wstring& text, bool bInPluralBranch)
{
    std::wstring out;
    for (wchar_t c : text) {
        if (c == L'\'')
            out += L"''";
        else if (c == L'{' || c == L'}' || (c == L'#' && bInPluralBranch))
            out += std::wstring(L"'") + c + L"'";
        else
            out += c;
    }
    return out;
}

}  // namespace KelMessage

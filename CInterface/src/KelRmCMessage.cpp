// The message formatter: a pattern is parsed whole (so that an error
// anywhere, in a branch not taken too, gives no text), its arguments checked
// against the call's, and then formatted.
#include "KelRmCMessageInternal.h"

#include <KelSystemToolsExtras.h>

#include <windows.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <vector>

namespace {

// Nesting deeper than this is refused (the parser recurses).
const int kMaxDepth = 24;

enum class PartKind
{
    Text,
    Pound,   // '#' of a plural or selectordinal branch
    Simple,  // {name}
    Number,  // {name, number}
    Plural,
    Ordinal,  // selectordinal
    Select
};

struct Part;
typedef std::vector<Part> Message;

struct Branch
{
    std::wstring key;  // a plural keyword or a select key; empty for =N
    bool bExplicit = false;
    double explicitValue = 0;
    Message message;
};

struct Part
{
    PartKind kind = PartKind::Text;
    std::wstring text;   // the literal text, or the argument's name
    size_t nColumn = 0;  // the argument's '{'
    bool bInteger = false;
    int64_t offset = 0;
    std::vector<Branch> branches;
};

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

const wchar_t* const kKeywords[] = {L"zero", L"one", L"two", L"few", L"many", L"other"};

int KeywordCategory(const std::wstring& key)
{
    for (int i = 0; i < 6; ++i) {
        if (key == kKeywords[i])
            return i;
    }
    return -1;
}

class Parser
{
public:
    Parser(const wchar_t* pszPattern, KelRmCMessageError& error)
        : m_p(pszPattern), m_n(std::wcslen(pszPattern)), m_error(error)
    {}

    bool Parse(Message& message)
    {
        if (!ParseMessage(message, false, 0))
            return false;
        return true;
    }

private:
    bool Fail(size_t nPos, const std::wstring& text)
    {
        m_error.dwError = ERROR_INVALID_PARAMETER;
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

    static void Flush(Message& message, std::wstring& text)
    {
        if (text.empty())
            return;
        Part part;
        part.kind = PartKind::Text;
        part.text.swap(text);
        message.push_back(std::move(part));
    }

    // Text, arguments and (in a plural's branch) '#' up to the '}' that
    // closes the branch (not taken) or the end of the pattern.
    bool ParseMessage(Message& message, bool bPluralBranch, int nDepth)
    {
        std::wstring text;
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
                Flush(message, text);
                if (!ParseArgument(message, nDepth))
                    return false;
            } else if (c == L'}') {
                if (nDepth == 0)
                    return Fail(m_pos, L"'}' without its '{'");
                break;
            } else if (c == L'#' && bPluralBranch) {
                Flush(message, text);
                Part part;
                part.kind = PartKind::Pound;
                message.push_back(std::move(part));
                ++m_pos;
            } else {
                text += c;
                ++m_pos;
            }
        }
        Flush(message, text);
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
        part.nColumn = nOpen + 1;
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
            ++m_pos;
            if (!ParseMessage(branch.message, bPlural, nDepth + 1))
                return false;
            if (m_pos >= m_n)
                return Fail(nBranchOpen, L"'{' without its '}'");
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
    KelRmCMessageError& m_error;
};

// --- Numbers ---------------------------------------------------------------

// The digits of a double as shown: at most three fraction digits, rounded
// half to even from its shortest decimal form, trailing zeros dropped.
std::wstring DoubleDigits(double d)
{
    char buffer[40];
    for (int nPrecision = 1; nPrecision <= 17; ++nPrecision) {
        std::snprintf(buffer, sizeof buffer, "%.*e", nPrecision - 1, d);
        if (std::strtod(buffer, nullptr) == d)
            break;
    }
    // "-1.2345e+02": the sign, the digits, the exponent.
    const char* p = buffer;
    bool bNegative = false;
    if (*p == '-') {
        bNegative = true;
        ++p;
    }
    std::string digits;
    for (; *p != '\0' && *p != 'e'; ++p) {
        if (*p >= '0' && *p <= '9')
            digits += *p;
    }
    const int nExponent = *p == 'e' ? std::atoi(p + 1) : 0;
    // Integer part and fraction, the point after nExponent + 1 digits.
    const int nPoint = nExponent + 1;
    std::string intPart;
    std::string frac;
    if (nPoint <= 0) {
        intPart = "0";
        frac = std::string(static_cast<size_t>(-nPoint), '0') + digits;
    } else if (static_cast<size_t>(nPoint) >= digits.size()) {
        intPart = digits + std::string(static_cast<size_t>(nPoint) - digits.size(), '0');
    } else {
        intPart = digits.substr(0, static_cast<size_t>(nPoint));
        frac = digits.substr(static_cast<size_t>(nPoint));
    }
    if (frac.size() > 3) {
        const char next = frac[3];
        const bool bRest = frac.find_first_not_of('0', 4) != std::string::npos;
        frac.resize(3);
        const bool bOdd = (frac[2] - '0') % 2 == 1;
        if (next > '5' || (next == '5' && (bRest || bOdd))) {
            // Carry through the fraction into the integer part.
            std::string all = intPart + frac;
            int k = static_cast<int>(all.size()) - 1;
            while (k >= 0 && all[static_cast<size_t>(k)] == '9') {
                all[static_cast<size_t>(k)] = '0';
                --k;
            }
            if (k < 0)
                all.insert(all.begin(), '1');
            else
                ++all[static_cast<size_t>(k)];
            intPart = all.substr(0, all.size() - 3);
            frac = all.substr(all.size() - 3);
        }
    }
    while (!frac.empty() && frac.back() == '0')
        frac.pop_back();
    const size_t nFirst = intPart.find_first_not_of('0');
    intPart = nFirst == std::string::npos ? "0" : intPart.substr(nFirst);
    std::string text = intPart;
    if (!frac.empty())
        text += "." + frac;
    if (bNegative && text != "0")
        text.insert(text.begin(), '-');
    return std::wstring(text.begin(), text.end());
}

std::wstring IntegerDigits(int64_t value)
{
    const uint64_t magnitude = value < 0 ? 0 - static_cast<uint64_t>(value) : static_cast<uint64_t>(value);
    std::wstring text = std::to_wstring(magnitude);
    if (value < 0)
        text.insert(text.begin(), L'-');
    return text;
}

// A number argument: an integer as it is, a double as shown.
struct Value
{
    bool bInteger = true;
    int64_t i = 0;
    double d = 0;

    double AsDouble() const { return bInteger ? static_cast<double>(i) : d; }
    std::wstring Digits(bool bRoundToInteger) const
    {
        if (bInteger)
            return IntegerDigits(i);
        if (bRoundToInteger) {
            // Half to even, as the number is shown.
            double r = std::nearbyint(d);
            return DoubleDigits(r == 0 ? 0.0 : r);
        }
        return DoubleDigits(d);
    }
    Value Minus(int64_t offset) const
    {
        Value v = *this;
        if (offset == 0)
            return v;
        if (bInteger && !__builtin_sub_overflow(i, offset, &v.i))
            return v;
        v.bInteger = false;
        v.d = AsDouble() - static_cast<double>(offset);
        return v;
    }
};

// The culture's number format, read once per culture.
struct NumberFormat
{
    bool bKnown = false;
    std::wstring decimal;
    std::wstring thousand;
    UINT grouping = 3;
    UINT leadingZero = 1;
    UINT negativeOrder = 1;
};

UINT LocaleNumber(const wchar_t* pszCulture, LCTYPE type, UINT fallback)
{
    DWORD value = 0;
    if (GetLocaleInfoEx(pszCulture, type | LOCALE_RETURN_NUMBER, reinterpret_cast<wchar_t*>(&value),
                        sizeof(value) / sizeof(wchar_t)) == 0)
        return fallback;
    return value;
}

bool LocaleText(const wchar_t* pszCulture, LCTYPE type, std::wstring& text)
{
    wchar_t buffer[16];
    if (GetLocaleInfoEx(pszCulture, type, buffer, 16) == 0)
        return false;
    text = buffer;
    return true;
}

NumberFormat ReadNumberFormat(const wchar_t* pszCulture)
{
    NumberFormat format;
    std::wstring grouping;
    if (!LocaleText(pszCulture, LOCALE_SDECIMAL, format.decimal) ||
        !LocaleText(pszCulture, LOCALE_STHOUSAND, format.thousand) ||
        !LocaleText(pszCulture, LOCALE_SGROUPING, grouping))
        return format;
    // "3;0" is 3, "3;2;0" is 32, "3" (the last group repeated) is 30.
    UINT value = 0;
    bool bLastZero = false;
    for (wchar_t c : grouping) {
        if (c >= L'0' && c <= L'9') {
            bLastZero = c == L'0';
            if (c != L'0')
                value = value * 10 + static_cast<UINT>(c - L'0');
        }
    }
    format.grouping = bLastZero ? value : value * 10;
    format.leadingZero = LocaleNumber(pszCulture, LOCALE_ILZERO, 1);
    format.negativeOrder = LocaleNumber(pszCulture, LOCALE_INEGNUMBER, 1);
    format.bKnown = true;
    return format;
}

class NumberFormats
{
public:
    NumberFormats() { InitializeSRWLock(&m_lock); }
    NumberFormats(const NumberFormats&) = delete;
    NumberFormats& operator=(const NumberFormats&) = delete;

    std::shared_ptr<const NumberFormat> Get(const wchar_t* pszCulture)
    {
        {
            AcquireSRWLockShared(&m_lock);
            auto it = m_formats.find(pszCulture);
            std::shared_ptr<const NumberFormat> found = it != m_formats.end() ? it->second : nullptr;
            ReleaseSRWLockShared(&m_lock);
            if (found != nullptr)
                return found;
        }
        // Not make_shared: its control block compares type_info, which clang at -O0
        // emits beside the static C++ runtime's own copy.
        std::shared_ptr<const NumberFormat> format(new NumberFormat(ReadNumberFormat(pszCulture)));
        AcquireSRWLockExclusive(&m_lock);
        // A culture name is short and the cultures few; a process that asks
        // for more than this many starts over.
        if (m_formats.size() >= 256)
            m_formats.clear();
        m_formats.emplace(pszCulture, format);
        ReleaseSRWLockExclusive(&m_lock);
        return format;
    }

private:
    SRWLOCK m_lock;
    std::map<std::wstring, std::shared_ptr<const NumberFormat>> m_formats;
};

NumberFormats& TheNumberFormats()
{
    static NumberFormats s_formats;
    return s_formats;
}

// --- Formatting ------------------------------------------------------------

const KelRmC_Arg* FindArg(const KelRmC_Arg* pArgs, size_t nArgs, const std::wstring& name)
{
    for (size_t k = 0; k < nArgs; ++k) {
        if (pArgs[k].name != nullptr && name == pArgs[k].name)
            return &pArgs[k];
    }
    return nullptr;
}

class Formatter
{
public:
    Formatter(const wchar_t* pszCulture, const KelRmC_Arg* pArgs, size_t nArgs, KelRmCMessageError& error)
        : m_culture(pszCulture), m_pArgs(pArgs), m_nArgs(nArgs), m_error(error)
    {}

    // Every argument the message names, in every branch, is there and of a
    // kind its place can take.
    bool Check(const Message& message)
    {
        for (const Part& part : message) {
            if (part.kind == PartKind::Text || part.kind == PartKind::Pound)
                continue;
            const KelRmC_Arg* pArg = FindArg(m_pArgs, m_nArgs, part.text);
            if (pArg == nullptr)
                return Fail(ERROR_INVALID_PARAMETER, part.nColumn, L"argument '" + part.text + L"' missing");
            const bool bText = pArg->type == KELRMC_ARG_TEXT;
            if (part.kind == PartKind::Select && !bText)
                return Fail(ERROR_INVALID_DATATYPE, part.nColumn,
                            L"argument '" + part.text + L"' is a number where select takes a text");
            if ((part.kind == PartKind::Number || part.kind == PartKind::Plural || part.kind == PartKind::Ordinal) &&
                bText)
                return Fail(ERROR_INVALID_DATATYPE, part.nColumn,
                            L"argument '" + part.text + L"' is a text where a number is needed");
            for (const Branch& branch : part.branches) {
                if (!Check(branch.message))
                    return false;
            }
        }
        return true;
    }

    void Format(const Message& message, const std::wstring* pPound, std::wstring& out)
    {
        for (const Part& part : message) {
            switch (part.kind) {
            case PartKind::Text:
                out += part.text;
                break;
            case PartKind::Pound:
                out += pPound != nullptr ? *pPound : std::wstring(L"#");
                break;
            case PartKind::Simple:
            case PartKind::Number: {
                const KelRmC_Arg* pArg = FindArg(m_pArgs, m_nArgs, part.text);
                if (pArg->type == KELRMC_ARG_TEXT)
                    out += pArg->value.s;
                else
                    out += KelRmCShowNumber(m_culture, ValueOf(*pArg).Digits(part.bInteger));
                break;
            }
            case PartKind::Select: {
                const KelRmC_Arg* pArg = FindArg(m_pArgs, m_nArgs, part.text);
                const Branch* pChosen = nullptr;
                for (const Branch& branch : part.branches) {
                    if (branch.key == pArg->value.s) {
                        pChosen = &branch;
                        break;
                    }
                    if (branch.key == L"other" && pChosen == nullptr)
                        pChosen = &branch;
                }
                // A nested plural's '#' is its own; a select keeps the outer one.
                Format(pChosen->message, pPound, out);
                break;
            }
            case PartKind::Plural:
            case PartKind::Ordinal: {
                const KelRmC_Arg* pArg = FindArg(m_pArgs, m_nArgs, part.text);
                const Value value = ValueOf(*pArg);
                const Branch* pChosen = nullptr;
                for (const Branch& branch : part.branches) {
                    if (branch.bExplicit && branch.explicitValue == value.AsDouble()) {
                        pChosen = &branch;
                        break;
                    }
                }
                const Value shown = value.Minus(part.offset);
                const std::wstring digits = shown.Digits(false);
                if (pChosen == nullptr) {
                    const wchar_t* pszDigits = digits.c_str();
                    if (*pszDigits == L'-')
                        ++pszDigits;
                    int nCategory =
                        KelGetPluralCategory(m_culture, pszDigits, part.kind == PartKind::Ordinal ? TRUE : FALSE);
                    if (nCategory < 0)
                        nCategory = KEL_PLURAL_OTHER;
                    const Branch* pOther = nullptr;
                    for (const Branch& branch : part.branches) {
                        if (branch.bExplicit)
                            continue;
                        if (branch.key == kKeywords[nCategory])
                            pChosen = &branch;
                        if (branch.key == L"other")
                            pOther = &branch;
                    }
                    if (pChosen == nullptr)
                        pChosen = pOther;
                }
                const std::wstring pound = KelRmCShowNumber(m_culture, digits);
                Format(pChosen->message, &pound, out);
                break;
            }
            }
        }
    }

private:
    bool Fail(DWORD dwError, size_t nColumn, const std::wstring& text)
    {
        m_error.dwError = dwError;
        m_error.nColumn = nColumn;
        m_error.text = text;
        return false;
    }

    static Value ValueOf(const KelRmC_Arg& arg)
    {
        Value value;
        if (arg.type == KELRMC_ARG_DOUBLE) {
            value.bInteger = false;
            value.d = arg.value.d;
        } else {
            value.i = arg.value.i;
        }
        return value;
    }

    const wchar_t* m_culture;
    const KelRmC_Arg* m_pArgs;
    size_t m_nArgs;
    KelRmCMessageError& m_error;
};

}  // namespace

std::wstring KelRmCShowNumber(const wchar_t* pszCulture, const std::wstring& strDigits)
{
    const std::shared_ptr<const NumberFormat> format = TheNumberFormats().Get(pszCulture);
    if (!format->bKnown)
        return strDigits;
    const size_t nPoint = strDigits.find(L'.');
    NUMBERFMTW fmt = {};
    fmt.NumDigits = nPoint == std::wstring::npos ? 0 : static_cast<UINT>(strDigits.size() - nPoint - 1);
    fmt.LeadingZero = format->leadingZero;
    fmt.Grouping = format->grouping;
    fmt.lpDecimalSep = const_cast<wchar_t*>(format->decimal.c_str());
    fmt.lpThousandSep = const_cast<wchar_t*>(format->thousand.c_str());
    fmt.NegativeOrder = format->negativeOrder;
    wchar_t buffer[128];
    const int nLength = GetNumberFormatEx(pszCulture, 0, strDigits.c_str(), &fmt, buffer, 128);
    if (nLength <= 0)
        return strDigits;
    return std::wstring(buffer, static_cast<size_t>(nLength - 1));
}

DWORD KelRmCFormatArgs(const wchar_t* pszCulture, const wchar_t* pszPattern, const KelRmC_Arg* pArgs, size_t nArgs,
                       std::wstring& strResult, KelRmCMessageError& error)
{
    error = KelRmCMessageError();
    strResult.clear();
    for (size_t k = 0; k < nArgs; ++k) {
        const KelRmC_Arg& arg = pArgs[k];
        const bool bKnownType =
            arg.type == KELRMC_ARG_INT64 || arg.type == KELRMC_ARG_DOUBLE || arg.type == KELRMC_ARG_TEXT;
        if (arg.name == nullptr || !bKnownType || (arg.type == KELRMC_ARG_TEXT && arg.value.s == nullptr) ||
            (arg.type == KELRMC_ARG_DOUBLE && !std::isfinite(arg.value.d))) {
            error.dwError = ERROR_INVALID_PARAMETER;
            error.text = L"argument " + std::to_wstring(k) +
                         L" is no argument (null name or text, unknown type, or "
                         L"a double that is no number)";
            return error.dwError;
        }
    }
    Message message;
    if (!Parser(pszPattern, error).Parse(message))
        return error.dwError;
    Formatter formatter(pszCulture, pArgs, nArgs, error);
    if (!formatter.Check(message))
        return error.dwError;
    formatter.Format(message, nullptr, strResult);
    return ERROR_SUCCESS;
}

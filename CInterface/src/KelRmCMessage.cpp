// The message formatter: a pattern is parsed whole (so that an error
// anywhere, in a branch not taken too, gives no text), its arguments checked
// against the call's, and then formatted.
#include "KelRmCMessageInternal.h"

#include <KelMessageFormat.h>

#include <KelSystemToolsExtras.h>

#include <windows.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <unordered_map>
#include <vector>

namespace {

using KelMessage::Branch;
using KelMessage::kKeywords;
using KelMessage::Message;
using KelMessage::Part;
using KelMessage::PartKind;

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

    NumberFormat Get(const wchar_t* pszCulture)
    {
        AcquireSRWLockShared(&m_lock);
        auto it = m_formats.find(pszCulture);
        const bool bFound = it != m_formats.end();
        NumberFormat format = bFound ? it->second : NumberFormat();
        ReleaseSRWLockShared(&m_lock);
        if (bFound)
            return format;
        format = ReadNumberFormat(pszCulture);
        AcquireSRWLockExclusive(&m_lock);
        // Culture names are few; a process that asks for more than this many
        // reads the others each time.
        if (m_formats.size() < 256)
            m_formats.emplace(pszCulture, format);
        ReleaseSRWLockExclusive(&m_lock);
        return format;
    }

private:
    SRWLOCK m_lock;
    std::map<std::wstring, NumberFormat> m_formats;
};

NumberFormats& TheNumberFormats()
{
    static NumberFormats s_formats;
    return s_formats;
}

// Messages parsed before, by their text: a message of a string table is
// formatted again and again. Entries stay for the life of the process (their
// addresses are handed out); past a limit, messages are parsed each time.
class Messages
{
public:
    Messages() { InitializeSRWLock(&m_lock); }
    Messages(const Messages&) = delete;
    Messages& operator=(const Messages&) = delete;

    const Message* Find(const std::wstring& pattern)
    {
        AcquireSRWLockShared(&m_lock);
        auto it = m_messages.find(pattern);
        const Message* pFound = it != m_messages.end() ? it->second.get() : nullptr;
        ReleaseSRWLockShared(&m_lock);
        return pFound;
    }

    // The kept copy of message, or message itself when none is kept.
    const Message* Add(const std::wstring& pattern, Message& message)
    {
        std::unique_ptr<Message> kept(new Message(message));
        AcquireSRWLockExclusive(&m_lock);
        const Message* pKept = &message;
        if (m_messages.size() < 4096) {
            auto result = m_messages.emplace(pattern, std::move(kept));
            pKept = result.first->second.get();
        }
        ReleaseSRWLockExclusive(&m_lock);
        return pKept;
    }

private:
    SRWLOCK m_lock;
    std::unordered_map<std::wstring, std::unique_ptr<Message>> m_messages;
};

Messages& TheMessages()
{
    static Messages s_messages;
    return s_messages;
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
                return Fail(ERROR_INVALID_PARAMETER, part.nBegin + 1, L"argument '" + part.text + L"' missing");
            const bool bText = pArg->type == KELRMC_ARG_TEXT;
            if (part.kind == PartKind::Select && !bText)
                return Fail(ERROR_INVALID_DATATYPE, part.nBegin + 1,
                            L"argument '" + part.text + L"' is a number where select takes a text");
            if ((part.kind == PartKind::Number || part.kind == PartKind::Plural || part.kind == PartKind::Ordinal) &&
                bText)
                return Fail(ERROR_INVALID_DATATYPE, part.nBegin + 1,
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
    // Up to three digits without sign or fraction: no grouping, no separator,
    // nothing of the culture's format applies.
    if (strDigits.size() <= 3 && strDigits.find_first_not_of(L"0123456789") == std::wstring::npos)
        return strDigits;
    const NumberFormat format = TheNumberFormats().Get(pszCulture);
    if (!format.bKnown)
        return strDigits;
    const size_t nPoint = strDigits.find(L'.');
    NUMBERFMTW fmt = {};
    fmt.NumDigits = nPoint == std::wstring::npos ? 0 : static_cast<UINT>(strDigits.size() - nPoint - 1);
    fmt.LeadingZero = format.leadingZero;
    fmt.Grouping = format.grouping;
    fmt.lpDecimalSep = const_cast<wchar_t*>(format.decimal.c_str());
    fmt.lpThousandSep = const_cast<wchar_t*>(format.thousand.c_str());
    fmt.NegativeOrder = format.negativeOrder;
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
    const std::wstring pattern(pszPattern);
    const Message* pMessage = TheMessages().Find(pattern);
    Message parsed;
    if (pMessage == nullptr) {
        KelMessage::Error syntax;
        if (!KelMessage::Parse(pattern, parsed, syntax)) {
            error.dwError = ERROR_INVALID_PARAMETER;
            error.nColumn = syntax.nColumn;
            error.text = syntax.text;
            return error.dwError;
        }
        pMessage = TheMessages().Add(pattern, parsed);
    }
    Formatter formatter(pszCulture, pArgs, nArgs, error);
    if (!formatter.Check(*pMessage))
        return error.dwError;
    formatter.Format(*pMessage, nullptr, strResult);
    return ERROR_SUCCESS;
}

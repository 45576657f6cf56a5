// Message formatting with tagged inserts. The system's formatter reads each
// insert as whatever its format says (a text insert read by %d prints its
// address, an integer read by %s is followed as a pointer), so every insert a
// text uses is checked against its format before the system sees it. The
// system formats no floating-point format (the text comes out as the
// letter alone), so those are formatted here and put into the text in place
// of their insert; everything else is left to the system, so its escapes and
// rules stay exactly those of the library's own formatting.
#include "KelRmCInternal.h"

#include <cstdint>
#include <cstdio>
#include <cwchar>
#include <initializer_list>
#include <memory>
#include <vector>

namespace {

// The system reads at most two digits of an insert number, and a format
// has at most two '*' before its value.
const int kMaxInsertIndex = 99 + 2;

// How many bits the format's integer is, from its size prefix; 0 for a
// prefix the interface does not accept.
int IntegerBits(const std::wstring& size)
{
    if (size.empty() || size == L"l" || size == L"I32")
        return 32;
    if (size == L"h")
        return 16;
    if (size == L"ll" || size == L"I64" || size == L"I")
        return 64;
    return 0;
}

// Whether an integer insert's value is one that a (signed or unsigned)
// integer of nBits holds.
bool IntegerFits(const KelRmC_Insert& insert, bool bSigned, int nBits)
{
    bool bNegative = false;
    uint64_t magnitude = 0;
    if (insert.type == KELRMC_INSERT_INT64) {
        bNegative = insert.value.i64 < 0;
        magnitude = bNegative ? 0 - static_cast<uint64_t>(insert.value.i64) : static_cast<uint64_t>(insert.value.i64);
    } else if (insert.type == KELRMC_INSERT_UINT64) {
        magnitude = insert.value.u64;
    } else {
        return false;
    }
    if (!bSigned)
        return !bNegative && (nBits == 64 || magnitude <= (uint64_t(1) << nBits) - 1);
    const uint64_t limit = uint64_t(1) << (nBits - 1);
    return bNegative ? magnitude <= limit : magnitude < limit;
}

bool IsDigit(wchar_t ch)
{
    return ch >= L'0' && ch <= L'9';
}

// One "!...!" format, taken apart.
struct InsertFormat
{
    std::wstring flags;
    std::wstring width;       // digits, "*" or empty
    bool bPrecision = false;  // a '.' was given
    std::wstring precision;   // digits, "*" or empty
    std::wstring size;
    wchar_t conversion = 0;
};

// Parses the text between the two '!'; false for anything that is not
// flags, width, precision, size prefix and one conversion letter.
bool ParseInsertFormat(const wchar_t* p, const wchar_t* pEnd, InsertFormat& insertFormat)
{
    while (p < pEnd && std::wcschr(L"-+ #0", *p) != nullptr && *p != L'\0')
        insertFormat.flags += *p++;
    // A width or a precision: '*' or digits.
    auto count = [&](std::wstring& part) {
        if (p < pEnd && *p == L'*') {
            part = L"*";
            ++p;
            return;
        }
        while (p < pEnd && IsDigit(*p))
            part += *p++;
    };
    count(insertFormat.width);
    if (p < pEnd && *p == L'.') {
        insertFormat.bPrecision = true;
        ++p;
        count(insertFormat.precision);
    }
    static const wchar_t* const s_sizes[] = {L"I64", L"I32", L"ll", L"h", L"l", L"w", L"I"};
    for (const wchar_t* pszSize : s_sizes) {
        const size_t n = std::wcslen(pszSize);
        if (static_cast<size_t>(pEnd - p) > n && std::wcsncmp(p, pszSize, n) == 0) {
            insertFormat.size = pszSize;
            p += n;
            break;
        }
    }
    if (pEnd - p != 1)
        return false;
    insertFormat.conversion = *p;
    return true;
}

// Checks the insert that the value of a format reads; ERROR_SUCCESS or
// the error.
DWORD CheckValue(const InsertFormat& insertFormat, const KelRmC_Insert& insert)
{
    const wchar_t c = insertFormat.conversion;
    const bool bWideSize = insertFormat.size.empty() || insertFormat.size == L"l" || insertFormat.size == L"w";
    switch (c) {
    case L's':
        if (!bWideSize)
            return ERROR_INVALID_DATATYPE;
        if (insert.type != KELRMC_INSERT_TEXT)
            return ERROR_INVALID_DATATYPE;
        return insert.value.text != nullptr ? ERROR_SUCCESS : ERROR_INVALID_PARAMETER;
    case L'c':
        if (!bWideSize)
            return ERROR_INVALID_DATATYPE;
        return IntegerFits(insert, false, 16) ? ERROR_SUCCESS : ERROR_INVALID_DATATYPE;
    case L'd':
    case L'i':
    case L'u':
    case L'x':
    case L'X':
    case L'o': {
        const int nBits = IntegerBits(insertFormat.size);
        if (nBits == 0)
            return ERROR_INVALID_DATATYPE;
        return IntegerFits(insert, c == L'd' || c == L'i', nBits) ? ERROR_SUCCESS : ERROR_INVALID_DATATYPE;
    }
    case L'p':
        if (!insertFormat.size.empty())
            return ERROR_INVALID_DATATYPE;
        return IntegerFits(insert, false, 64) ? ERROR_SUCCESS : ERROR_INVALID_DATATYPE;
    case L'e':
    case L'E':
    case L'f':
    case L'g':
    case L'G':
        if (!(insertFormat.size.empty() || insertFormat.size == L"l"))
            return ERROR_INVALID_DATATYPE;
        return insert.type == KELRMC_INSERT_DOUBLE ? ERROR_SUCCESS : ERROR_INVALID_DATATYPE;
    default:
        // %n would have the formatter write through the insert; narrow texts
        // and characters, and anything unknown, have no insert kind here.
        return ERROR_INVALID_DATATYPE;
    }
}

bool IsFloating(wchar_t c)
{
    return c == L'e' || c == L'E' || c == L'f' || c == L'g' || c == L'G';
}

// A double formatted as printf formats it, by the format with its '*'
// taken from nWidth and nPrecision.
std::wstring FormatDouble(const InsertFormat& insertFormat, int nWidth, int nPrecision, double value)
{
    std::wstring format = L"%" + insertFormat.flags;
    if (insertFormat.width == L"*")
        format += std::to_wstring(nWidth);
    else
        format += insertFormat.width;
    // A negative '*' precision counts as none, as in printf.
    if (insertFormat.bPrecision && !(insertFormat.precision == L"*" && nPrecision < 0)) {
        format += L'.';
        format += insertFormat.precision == L"*" ? std::to_wstring(nPrecision) : insertFormat.precision;
    }
    format += insertFormat.conversion;
    // The C99 formatting of the toolchain's own runtime: the system's
    // writes three exponent digits (1.234568e+004), printf two at least.
    const int nLength = __mingw_snwprintf(nullptr, 0, format.c_str(), value);
    if (nLength < 0)
        return std::wstring();
    std::wstring text(static_cast<size_t>(nLength) + 1, L'\0');
    __mingw_snwprintf(&text[0], text.size(), format.c_str(), value);
    text.resize(static_cast<size_t>(nLength));
    // Into the format text: a '%' of it must stay a character.
    std::wstring escaped;
    for (wchar_t ch : text) {
        if (ch == L'%')
            escaped += L'%';
        escaped += ch;
    }
    return escaped;
}

// Frees a FormatMessageW buffer on every path.
struct LocalFreeDeleter
{
    void operator()(wchar_t* p) const { LocalFree(p); }
};

}  // namespace

DWORD KelRmCFormatText(const wchar_t* pszFormat, const KelRmC_Insert* pInserts, int nInserts, std::wstring& strResult)
{
    if (pszFormat == nullptr || nInserts < 0 || (nInserts > 0 && pInserts == nullptr))
        return ERROR_INVALID_PARAMETER;

    // The format as the system gets it: the same text, with each
    // floating-point insert replaced by its formatted value, after one
    // character of its own. The system gives no text at all for a message
    // that formats to nothing, as for one it rejects; with the character in
    // front, every message it accepts has a text.
    std::wstring rewritten(1, L'|');
    const wchar_t* pCopied = pszFormat;

    // The insert of a number, or null when the caller gave none.
    auto insertAt = [&](int nIndex) -> const KelRmC_Insert* {
        return nIndex >= 1 && nIndex <= nInserts ? &pInserts[nIndex - 1] : nullptr;
    };

    const wchar_t* p = pszFormat;
    while (*p != L'\0') {
        if (*p != L'%') {
            ++p;
            continue;
        }
        const wchar_t next = p[1];
        if (next == L'\0')
            return ERROR_INVALID_PARAMETER;  // the system rejects a trailing '%'
        if (next == L'0')
            break;  // the end of the message: nothing after it is formatted
        if (!IsDigit(next)) {
            p += 2;  // an escape
            continue;
        }
        const wchar_t* pInsert = p;
        int nNumber = next - L'0';
        p += 2;
        if (IsDigit(*p))
            nNumber = nNumber * 10 + (*p++ - L'0');

        InsertFormat insertFormat;
        if (*p == L'!') {
            const wchar_t* pEnd = std::wcschr(p + 1, L'!');
            if (pEnd == nullptr)
                return ERROR_INVALID_PARAMETER;
            if (!ParseInsertFormat(p + 1, pEnd, insertFormat))
                return ERROR_INVALID_DATATYPE;
            p = pEnd + 1;
        } else {
            insertFormat.conversion = L's';
        }

        // A '*' reads the next insert as an int, before the value.
        int nValue = nNumber;
        int nStars[2] = {0, 0};
        int nStarCount = 0;
        for (const std::wstring* pPart : {&insertFormat.width, &insertFormat.precision}) {
            if (*pPart != L"*")
                continue;
            const KelRmC_Insert* pStar = insertAt(nValue);
            if (pStar == nullptr)
                return ERROR_INVALID_PARAMETER;
            if (!IntegerFits(*pStar, true, 32))
                return ERROR_INVALID_DATATYPE;
            nStars[nStarCount++] = static_cast<int>(
                pStar->type == KELRMC_INSERT_INT64 ? pStar->value.i64 : static_cast<int64_t>(pStar->value.u64));
            ++nValue;
        }
        const KelRmC_Insert* pValue = insertAt(nValue);
        if (pValue == nullptr)
            return ERROR_INVALID_PARAMETER;
        const DWORD dwCheck = CheckValue(insertFormat, *pValue);
        if (dwCheck != ERROR_SUCCESS)
            return dwCheck;

        if (IsFloating(insertFormat.conversion)) {
            const int nWidth = insertFormat.width == L"*" ? nStars[0] : 0;
            const int nPrecision = insertFormat.precision == L"*" ? nStars[insertFormat.width == L"*" ? 1 : 0] : 0;
            rewritten.append(pCopied, pInsert);
            rewritten += FormatDouble(insertFormat, nWidth, nPrecision, pValue->value.f64);
            pCopied = p;
        }
    }
    rewritten += pCopied;

    // One slot per insert number the text can name; the system reads each
    // as its format says, and every one it reads was checked above.
    std::vector<DWORD_PTR> slots(static_cast<size_t>(nInserts < kMaxInsertIndex ? nInserts : kMaxInsertIndex) + 1, 0);
    for (size_t i = 0; i + 1 < slots.size(); ++i) {
        const KelRmC_Insert& insert = pInserts[i];
        switch (insert.type) {
        case KELRMC_INSERT_TEXT:
            slots[i] = reinterpret_cast<DWORD_PTR>(insert.value.text);
            break;
        case KELRMC_INSERT_INT64:
            slots[i] = static_cast<DWORD_PTR>(insert.value.i64);
            break;
        case KELRMC_INSERT_UINT64:
            slots[i] = static_cast<DWORD_PTR>(insert.value.u64);
            break;
        default:
            break;  // doubles were formatted above
        }
    }

    wchar_t* pszBuffer = nullptr;
    const DWORD nLength = ::FormatMessageW(
        FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_STRING | FORMAT_MESSAGE_ARGUMENT_ARRAY, rewritten.c_str(),
        0, 0, reinterpret_cast<LPWSTR>(&pszBuffer), 0, reinterpret_cast<va_list*>(slots.data()));
    const std::unique_ptr<wchar_t, LocalFreeDeleter> buffer(pszBuffer);
    if (buffer == nullptr || nLength == 0) {
        const DWORD dwError = GetLastError();
        return dwError == ERROR_NOT_ENOUGH_MEMORY || dwError == ERROR_OUTOFMEMORY ? ERROR_NOT_ENOUGH_MEMORY
                                                                                  : ERROR_INVALID_PARAMETER;
    }
    strResult.assign(buffer.get() + 1, nLength - 1);
    return ERROR_SUCCESS;
}

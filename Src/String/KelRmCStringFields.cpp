// Fields, tokens and path separators of KelRmCString.
#include "KelRmCStringCollections.h"

#include <KelFrameworkTextSearch.h>
#include <KelSupportLib.h>

#include <climits>
#include <cwchar>

namespace {

// The source path the checks of this file report: fixed for the check
// reporter's readers, whatever folder the file is in.
const wchar_t kCheckSource[] = L"Src\\Extension\\KelRmCString";

}  // namespace

BOOL KelRmCString::ExtractField(const wchar_t* pszSource, UINT nField, wchar_t chSeparator)
{
    if (pszSource == nullptr)
        return FALSE;

    // A NUL separator is never found inside the text: wcschr would answer the
    // terminator, and stepping past it would leave the source.
    const wchar_t* pStart = pszSource;
    for (UINT i = 0; i < nField; ++i) {
        const wchar_t* pSep = chSeparator != 0 ? wcschr(pStart, chSeparator) : nullptr;
        if (pSep == nullptr) {
            Empty();
            return FALSE;
        }
        pStart = pSep + 1;
    }
    const wchar_t* pEnd = chSeparator != 0 ? wcschr(pStart, chSeparator) : nullptr;
    const size_t nFieldLength = pEnd != nullptr ? static_cast<size_t>(pEnd - pStart) : wcslen(pStart);

    const int nLen = nFieldLength > static_cast<size_t>(INT_MAX) ? -1 : static_cast<int>(nFieldLength);
    if (!(nLen >= 0)) {
        if (KelAssertReport(kCheckSource, __LINE__, L"nLen >= 0", nullptr, 0))
            DebugBreak();
        // No string can hold such a field.
        Empty();
        return FALSE;
    }
    // SetString copies with an overlapping move when the field lies in this
    // string's own buffer (GetField on itself, or a source taken from this
    // text), so the result is that of a separate copy of the source.
    SetString(pStart, nLen);
    return TRUE;
}

BOOL KelRmCString::GetField(KelRmCString& strField, UINT nField, wchar_t chSeparator) const
{
    return strField.ExtractField(GetString(), nField, chSeparator);
}

BOOL KelRmCString::GetToken(KelRmCString& strToken, int nField, const wchar_t* pszSeparator) const
{
    // A negative token is never reached; with an empty separator the search
    // would not even move on.
    if (nField < 0) {
        strToken.Empty();
        return FALSE;
    }
    // An empty separator is found at the front of every rest: every token is
    // empty, and every one exists.
    if (pszSeparator != nullptr && *pszSeparator == 0) {
        strToken.Empty();
        return TRUE;
    }
    if (pszSeparator == nullptr) {
        // Nothing is ever found: the whole string is token 0.
        if (nField == 0 && GetCharLength() >= 1) {
            strToken = *this;
            return TRUE;
        }
        strToken.Empty();
        return FALSE;
    }
    // One pass instead of copying the rest after every separator, with the
    // same tokens: the search stops at the first NUL, the last token keeps
    // what follows the NUL, and a separator that ends at the NUL leaves
    // nothing to find.
    const int nSeparator = static_cast<int>(wcslen(pszSeparator));
    const wchar_t* const pText = GetString();
    const int nCharLength = static_cast<int>(wcslen(pText));
    int nRest = 0;
    for (int nCounter = 0;; ++nCounter) {
        const int nFoundAt = KelFwText::Find(pText, nRest, nCharLength, pszSeparator, nSeparator);
        const wchar_t* pFound = nFoundAt < 0 ? nullptr : pText + nFoundAt;
        if (pFound == nullptr) {
            if (nCounter == nField && nRest < nCharLength) {
                // Copy before assigning: strToken may be this very string.
                const KelRmCString token(nRest == 0 ? CString(*this) : CString(pText + nRest, GetLength() - nRest));
                strToken = token;
                return TRUE;
            }
            strToken.Empty();
            return FALSE;
        }
        const int nEnd = static_cast<int>(pFound - pText);
        if (nCounter == nField) {
            const KelRmCString token(CString(pText + nRest, nEnd - nRest));
            strToken = token;
            return TRUE;
        }
        if (nEnd + nSeparator >= nCharLength) {
            strToken.Empty();
            return FALSE;
        }
        nRest = nEnd + nSeparator;
    }
}

void KelRmCString::Join(const KelRmCStringVector& items, const wchar_t* pszSeparator)
{
    // Built aside: this string may itself be one of the items.
    CString joined;
    if (!items.empty()) {
        const int nSeparator = pszSeparator != nullptr ? static_cast<int>(wcslen(pszSeparator)) : 0;
        long long nTotal = static_cast<long long>(nSeparator) * static_cast<long long>(items.size() - 1);
        for (const KelRmCString& item : items)
            nTotal += item.GetLength();
        if (nTotal > 0 && nTotal < INT_MAX)
            joined.Preallocate(static_cast<int>(nTotal));
        joined.Append(items.front());
        for (auto it = items.begin() + 1; it != items.end(); ++it) {
            joined.Append(pszSeparator, nSeparator);
            joined.Append(*it);
        }
    }
    CString::operator=(joined);
}

void KelRmCString::AddTrailingBackslash()
{
    const int nLast = ReverseFind(L'\\');
    if (nLast >= 0 && nLast == GetCharLength() - 1)
        return;
    AppendChar(L'\\');
}

void KelRmCString::RemoveTrailingBackslash()
{
    const int nLast = ReverseFind(L'\\');
    if (nLast < 0 || nLast != GetCharLength() - 1)
        return;
    wchar_t* p = GetBuffer();
    p[nLast] = 0;
    ReleaseBuffer(-1);
}

int KelRmCString::CompareChars(const wchar_t* psz1, const wchar_t* psz2) const
{
    // A null text counts as an empty one.
    const unsigned short ch1 = psz1 != nullptr ? static_cast<unsigned short>(*psz1) : 0;
    const unsigned short ch2 = psz2 != nullptr ? static_cast<unsigned short>(*psz2) : 0;
    return static_cast<int>(ch1) - static_cast<int>(ch2);
}

BOOL KelRmCString::IsCharAt(int nPos, const wchar_t* pch) const
{
    if (nPos < 0 || nPos > GetCharLength())
        return FALSE;
    // A null text counts as an empty one; at the C length the terminator is
    // compared.
    const wchar_t ch = pch != nullptr ? *pch : 0;
    return GetString()[nPos] == ch ? TRUE : FALSE;
}

BOOL KelRmCString::AlwaysTrue() const
{
    return TRUE;
}

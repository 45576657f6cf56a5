// The text-result rule and the errors that exceptions stand for.
#include "KelRmCInternal.h"

#include <climits>
#include <cstring>

// With the text "Hello" (5 characters), a buffer of 6 gives 5, a buffer of 4 receives "Hel" and
// gives -6, and a null buffer gives -6 with nothing written.
int KelRmCPutText(const wchar_t* pszText, size_t nLength, wchar_t* buffer, int bufferChars)
{
    if (bufferChars < 0) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    // The size needed must itself be a result.
    if (nLength >= static_cast<size_t>(INT_MAX)) {
        return KelRmCNoText(buffer, bufferChars, ERROR_BUFFER_OVERFLOW);
    }
    // The check above keeps nLength at INT_MAX - 1 or less, so neither this addition nor the
    // negation at the end can overflow.
    const int nNeeded = static_cast<int>(nLength) + 1;
    if (buffer != nullptr && bufferChars >= nNeeded) {
        // An empty text may come with a null pszText, which must not reach memcpy.
        if (nLength > 0)
            std::memcpy(buffer, pszText, nLength * sizeof(wchar_t));
        buffer[nLength] = L'\0';
        SetLastError(ERROR_SUCCESS);
        return static_cast<int>(nLength);
    }
    if (buffer != nullptr && bufferChars > 0) {
        // The text did not fit, so nCopy is below nLength and the reads of pszText stay within the
        // text.
        size_t nCopy = static_cast<size_t>(bufferChars) - 1;
        // A high surrogate without its low one is no character.
        if (nCopy > 0 && pszText[nCopy - 1] >= 0xD800 && pszText[nCopy - 1] <= 0xDBFF)
            --nCopy;
        if (nCopy > 0)
            std::memcpy(buffer, pszText, nCopy * sizeof(wchar_t));
        buffer[nCopy] = L'\0';
    }
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return -nNeeded;
}

int KelRmCNoText(wchar_t* buffer, int bufferChars, DWORD dwError)
{
    if (buffer != nullptr && bufferChars > 0)
        buffer[0] = L'\0';
    SetLastError(dwError);
    return 0;
}

// Only inspects the exception; deleting it stays with KelRmCShield.
DWORD KelRmCErrorOf(CException* pException)
{
    if (dynamic_cast<CMemoryException*>(pException) != nullptr)
        return ERROR_NOT_ENOUGH_MEMORY;
    if (dynamic_cast<CInvalidArgException*>(pException) != nullptr)
        return ERROR_INVALID_PARAMETER;
    return ERROR_INTERNAL_ERROR;
}

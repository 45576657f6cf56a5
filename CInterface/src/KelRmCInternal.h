// What the C interface's functions share: the text-result rule and the shield
// that keeps C++ exceptions inside the DLL.
#pragma once

#include "KelResMgrC.h"

#include <KelFramework.h>

#include <cstddef>
#include <exception>
#include <new>
#include <string>

// Copies a text result to a client's buffer by the interface's one rule:
// the length when it fits with its NUL, else minus the size needed (with as
// much as fits, never half a surrogate pair, and a NUL); nothing written at
// or past bufferChars. Sets the last error: 0, or ERROR_INSUFFICIENT_BUFFER.
// A negative bufferChars is an invalid argument (0).
int KelRmCPutText(const wchar_t* pszText, size_t nLength, wchar_t* buffer, int bufferChars);

// The 0 result of a text function: "" in the buffer where there is room, and
// dwError as the last error.
int KelRmCNoText(wchar_t* buffer, int bufferChars, DWORD dwError);

// The last error that an exception escaping into the interface stands for.
DWORD KelRmCErrorOf(CException* pException);

// Runs body and gives its result; an exception thrown in it gives onError
// instead, with the last error saying why (out of memory:
// ERROR_NOT_ENOUGH_MEMORY). Whatever the library, the framework or the
// standard library throw ends here.
template <class Result, class Body>
Result KelRmCShield(Result onError, Body body) noexcept
{
    // The runtime keeps its exception state per thread in storage it
    // allocates on first use, and aborts when that allocation fails: made
    // here, before anything can run out of memory, so that an exception
    // for running out of memory can still be thrown and caught.
    (void)std::uncaught_exceptions();
    DWORD dwError = ERROR_INTERNAL_ERROR;
    try {
        return body();
    } catch (CException* pException) {
        dwError = KelRmCErrorOf(pException);
        pException->Delete();
    } catch (std::bad_alloc* pException) {
        // The library's formatting members throw this one by pointer.
        delete pException;
        dwError = ERROR_NOT_ENOUGH_MEMORY;
    } catch (const std::bad_alloc&) {
        dwError = ERROR_NOT_ENOUGH_MEMORY;
    } catch (...) {
        // Anything else must not cross into a C caller either.
        dwError = ERROR_INTERNAL_ERROR;
    }
    SetLastError(dwError);
    return onError;
}

// KelRmCShield for a text result: the buffer holds "" from the start, so
// that it is NUL-terminated whichever way the body ends.
template <class Body>
int KelRmCTextShield(wchar_t* buffer, int bufferChars, Body body) noexcept
{
    if (buffer != nullptr && bufferChars > 0)
        buffer[0] = L'\0';
    return KelRmCShield(0, body);
}

// Formats pszFormat with the system's message formatting and the tagged
// inserts, each checked against the format that reads it. ERROR_SUCCESS
// with the text in strResult, or the error (the interface's last-error
// values). May throw std::bad_alloc.
DWORD KelRmCFormatText(const wchar_t* pszFormat, const KelRmC_Insert* pInserts, int nInserts, std::wstring& strResult);

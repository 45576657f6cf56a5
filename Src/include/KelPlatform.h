// Platform helpers for client modules: a procedure lookup by wide-character
// name, and the conversion of a string into an OLE Automation VARIANT.
#pragma once

#include <KelFrameworkString.h>

#include <oleauto.h>

// The address of the procedure pszProcName exports from hModule, or null when
// there is none (the last error as GetProcAddress leaves it). An ordinal
// (MAKEINTRESOURCEW(n)) goes to GetProcAddress as an ordinal. An ASCII name of
// up to 127 characters is narrowed on the stack, with no code-page conversion
// and no heap (its bytes are the same in every ANSI code page); any other name
// is converted to the ANSI code page. A conversion that fails raises the
// framework's exception for its error: CMemoryException* for E_OUTOFMEMORY and
// for a heap block that cannot be allocated, COleException* otherwise.
FARPROC KelGetProcAddress(HMODULE hModule, const wchar_t* pszProcName);

// Sets *pvarResult to a VT_BSTR holding all of str (embedded NULs kept), which
// the caller releases with VariantClear. What *pvarResult held before is
// overwritten, never released: pass an empty or uninitialised variant.
// S_OK; E_OUTOFMEMORY when the BSTR cannot be allocated (the variant is then
// VT_EMPTY); the HRESULT of a COM error otherwise; E_POINTER, touching
// nothing, for a null pvarResult.
HRESULT KelStringToVariant(const CString& str, VARIANT* pvarResult);
// As above for the text of psz up to its first NUL; E_POINTER for a null psz
// or a null pvarResult, and the variant is then left exactly as it was.
HRESULT KelStringToVariant(const wchar_t* psz, VARIANT* pvarResult);

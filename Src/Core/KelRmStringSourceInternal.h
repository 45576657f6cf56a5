// What the by-key string members (String) ask of the manager (Main): the
// string nID of the module under a key. Declared at this level so that the
// string class needs none of the manager's insides.
#pragma once

#include <KelFrameworkString.h>

// Loads string nID of the module under the key of nLength characters at
// pszKey into str (as CString::LoadStringW). *phInst is the module's handle
// (null when not registered or without a DLL), *pbAlive whether there is a
// manager at all. bCStringText: the text is a CString's, which may share the
// registered key's text. *pbFound tells whether a module is registered under
// the key. Reports "hInst != NULL" when there is a manager and no handle.
int KelRmLoadStringByKey(const wchar_t* pszKey, int nLength, bool bCStringText, UINT nID, CString& str,
                         HINSTANCE* phInst, bool* pbAlive, bool* pbFound);
// The same in the fewest steps (by the text's address when it is the
// registered key's own, else by the text), for a string the served DLL has,
// without a report: 0 when this way cannot tell, and KelRmLoadStringByKey
// then decides. bMayBeShared: the text may be another string's too, and so
// the registered key's (false for a CString's text that only it holds: it is
// not looked up by address).
int KelRmLoadStringBySharedKey(const wchar_t* pszKey, int nLength, bool bMayBeShared, UINT nID, CString& str);

// KelRegistryAccess: one registry key opened for reading, its values read and
// its subkeys and values enumerated.
//
// The object owns the key handle it opened and closes it in Close, at the
// start of every Open and in the destructor, unless Detach gave it up. A
// failed Open leaves the object closed, never on the key it had before.
//
// Results: BOOL is exactly 1 or 0; Win32 error codes are not passed on. A
// failing registry call gives 0, an empty string or a 0 value.
//
// Operations that need an open key report the failed check "IsOpen()" when
// the object is closed, then carry on: the registry refuses the null handle
// and the operation returns its failure result. GetStringValue and
// GetDwordValue report once themselves and once more through GetValueType.
// Open, the constructors, QueryValue, GetHandle, Detach, Close and IsOpen
// report nothing.
//
// The empty value name addresses the key's default value everywhere.
#pragma once

#include "KelRmCString.h"

class KelRmCStringVector;

class KelRegistryAccess
{
public:
    // Closed: no key.
    KelRegistryAccess();
    // Opens hParent\strSubKey for reading; see IsOpen for the outcome.
    KelRegistryAccess(HKEY hParent, const CString& strSubKey);
    // Closes the key unless it was detached.
    virtual ~KelRegistryAccess();

    KelRegistryAccess(const KelRegistryAccess&) = delete;
    KelRegistryAccess& operator=(const KelRegistryAccess&) = delete;

    // Closes whatever is open, then opens hParent\strSubKey (several levels
    // allowed; empty: hParent itself once more) with read rights. Never
    // creates a key. 1 when the key is open, 0 when it does not exist or
    // cannot be opened.
    virtual BOOL Open(HKEY hParent, const CString& strSubKey);
    // Closes the key (nothing when closed or detached).
    virtual void Close();

    // 1 while a key is open.
    BOOL IsOpen() const;
    // The open key's handle, owned by this object; null when closed.
    HKEY GetHandle() const;
    // Gives the handle up without closing it: whoever took it with GetHandle
    // must close it.
    void Detach();

    // The value's type code, 0 when the query fails: a REG_NONE value cannot
    // be told from a missing one. pdwSize (may be null) receives the data
    // size in bytes.
    DWORD GetValueType(const CString& strName, DWORD* pdwSize) const;
    // The text of a REG_SZ or REG_EXPAND_SZ value up to its first NUL (all
    // of the stored characters when it has none); REG_EXPAND_SZ is returned
    // with its environment-variable references expanded, whole at any length
    // (long texts are expanded in pieces that end outside every reference).
    // Values of any size are read; empty for any other type, when the value
    // cannot be read, and when there is no memory for the text.
    KelRmCString GetStringValue(const CString& strName) const;
    // A REG_DWORD value; 0 when absent, of another type, longer than 4 bytes
    // or unreadable.
    DWORD GetDwordValue(const CString& strName) const;
    // RegQueryValueExW with the caller's pointers as they are: the operation
    // for values of any type. 1 on success; 0 on any failure, a buffer too
    // small for the data included (*pdwSize then holds the size needed).
    BOOL QueryValue(const CString& strName, DWORD* pdwType, BYTE* pData, DWORD* pdwSize) const;

    // The name of subkey / value number dwIndex (from 0). 0 at the end of the
    // list, and for a name of 1024 characters or more, so an enumeration
    // stops there. The value's data is not read.
    BOOL EnumKey(DWORD dwIndex, CString& strName) const;
    BOOL EnumValue(DWORD dwIndex, CString& strName, DWORD* pdwType) const;

    // Merges this key's tree into hDestParent\strDestPath, creating it when
    // missing. Existing destination values are kept when bOverwrite is 0, and
    // when bOverwrite is non-zero those whose relative path is in pPreserve
    // (may be null) are kept too; an existing destination subkey whose
    // relative path is in pPreserve is left alone with its whole tree.
    // Relative paths, case ignored as the registry ignores it (over the whole
    // of Unicode): "A\" for subkey A, "A\B\" for its subkey B, "\V" for value
    // V of this key, "A\\V" for value V of subkey A. Trees of any depth are
    // copied whole; a destination inside the source (or the source itself)
    // gets the source as it stood before the copy, never the keys the copy
    // creates. Nothing is ever removed from the destination. 0 when the
    // destination key can be neither created nor opened, or when memory runs
    // out; 1 means the whole tree was copied.
    BOOL CopyTo(HKEY hDestParent, const CString& strDestPath, BOOL bOverwrite,
                const KelRmCStringVector* pPreserve) const;

protected:
    // Reports "IsOpen()" when no key is open; the caller carries on either way.
    void TestOpen(int nLine) const;
    // Reports a failed check of this source.
    static void ReportCheck(int nLine, const wchar_t* pszCheck);

    HKEY m_hKey;
    KelRmCString m_reserved;
};

static_assert(sizeof(KelRegistryAccess) == 3 * sizeof(void*), "vtable, handle, string");

// KelRegistryWriteAccess: a registry key opened for reading and writing,
// created (with every missing level, persistent) when it does not exist yet.
// Everything of KelRegistryAccess applies; this class adds setting values and
// creating keys below the open one.
#pragma once

#include "KelRegistryAccess.h"

class KelRmCStringVector;

class KelRegistryWriteAccess : public KelRegistryAccess
{
public:
    // Closed: no key.
    KelRegistryWriteAccess();
    // Creates or opens hParent\strSubKey; see IsOpen for the outcome.
    KelRegistryWriteAccess(HKEY hParent, const CString& strSubKey);
    ~KelRegistryWriteAccess() override;

    // Closes whatever is open, then creates or opens hParent\strSubKey with
    // read and write rights. 1 when the key is open; 0 when it can be
    // neither created nor opened (no rights, a parent that is not open).
    BOOL Open(HKEY hParent, const CString& strSubKey) override;

    // The setters answer 1 when the value was stored, 0 when the registry
    // refused; SetStringValue and SetDwordValue report "IsOpen()" first on
    // a closed object.

    // Stores strText with its terminating NUL. A value that already has type
    // REG_EXPAND_SZ keeps it; anything else becomes REG_SZ.
    BOOL SetStringValue(const CString& strName, const CString& strText);
    // Stores a REG_DWORD of 4 bytes, whatever the value was before.
    BOOL SetDwordValue(const CString& strName, DWORD dwValue);
    // RegSetValueExW with the caller's arguments as they are; no check.
    BOOL SetValue(const CString& strName, DWORD dwType, const BYTE* pData, DWORD dwSize);

    // Creates strKeyPath below this key, then each entry of vecSubKeys
    // directly below strKeyPath (side by side, not nested in one another).
    // Failures go unnoticed; on a closed object nothing is created.
    void CreateKey(const CString& strKeyPath);
    void CreateKey(const CString& strKeyPath, const CString& strSubKeyPath);
    void CreateKey(const CString& strKeyPath, const KelRmCStringVector& vecSubKeys);

private:
    void CreateKeys(const CString& strKeyPath, const CString* pSubKeys, size_t nSubKeys);
};

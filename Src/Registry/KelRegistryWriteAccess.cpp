#include "KelRegistryWriteAccess.h"

#include "KelOwnedHandle.h"
#include "KelRmCStringCollections.h"

KelRegistryWriteAccess::KelRegistryWriteAccess() {}

KelRegistryWriteAccess::KelRegistryWriteAccess(HKEY hParent, const CString& strSubKey)
{
    KelRegistryWriteAccess::Open(hParent, strSubKey);
}

KelRegistryWriteAccess::~KelRegistryWriteAccess() {}

BOOL KelRegistryWriteAccess::Open(HKEY hParent, const CString& strSubKey)
{
    Close();
    // Taken by an owner first: m_hKey never holds what a failed call left.
    KelOwnedKey hKey;
    DWORD dwDisposition = 0;
    if (RegCreateKeyExW(hParent, strSubKey, 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_READ | KEY_WRITE, nullptr,
                        hKey.Receive(), &dwDisposition) != ERROR_SUCCESS) {
        hKey.ReceiveFailed();
    }
    m_hKey = hKey.Release();
    return m_hKey != nullptr;
}

BOOL KelRegistryWriteAccess::SetStringValue(const CString& strName, const CString& strText)
{
    TestOpen(__LINE__);
    DWORD dwSize = 0;
    // Only the type of what is stored matters: an expandable string stays
    // expandable when it is rewritten.
    const DWORD dwType = GetValueType(strName, &dwSize) == REG_EXPAND_SZ ? REG_EXPAND_SZ : REG_SZ;
    const DWORD dwBytes = static_cast<DWORD>((strText.GetLength() + 1) * sizeof(wchar_t));
    return RegSetValueExW(m_hKey, strName, 0, dwType, reinterpret_cast<const BYTE*>(strText.GetString()), dwBytes) ==
           ERROR_SUCCESS;
}

BOOL KelRegistryWriteAccess::SetDwordValue(const CString& strName, DWORD dwValue)
{
    TestOpen(__LINE__);
    return RegSetValueExW(m_hKey, strName, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&dwValue), sizeof(dwValue)) ==
           ERROR_SUCCESS;
}

BOOL KelRegistryWriteAccess::SetValue(const CString& strName, DWORD dwType, const BYTE* pData, DWORD dwSize)
{
    return RegSetValueExW(m_hKey, strName, 0, dwType, pData, dwSize) == ERROR_SUCCESS;
}

void KelRegistryWriteAccess::CreateKey(const CString& strKeyPath)
{
    CreateKeys(strKeyPath, nullptr, 0);
}

void KelRegistryWriteAccess::CreateKey(const CString& strKeyPath, const CString& strSubKeyPath)
{
    const CString strEntry(strSubKeyPath);
    CreateKeys(strKeyPath, &strEntry, 1);
}

void KelRegistryWriteAccess::CreateKey(const CString& strKeyPath, const KelRmCStringVector& vecSubKeys)
{
    CreateKeys(strKeyPath, vecSubKeys.data(), vecSubKeys.size());
}

void KelRegistryWriteAccess::CreateKeys(const CString& strKeyPath, const CString* pSubKeys, size_t nSubKeys)
{
    KelRegistryWriteAccess key(m_hKey, strKeyPath);
    if (!key.IsOpen()) {
        return;
    }
    // One object for all entries: each Open closes the key the previous
    // entry left open.
    KelRegistryWriteAccess subKey;
    for (size_t i = 0; i < nSubKeys; ++i) {
        subKey.Open(key.GetHandle(), pSubKeys[i]);
    }
}

#include "KelRegistryDeleteAccess.h"

KelRegistryDeleteAccess::KelRegistryDeleteAccess() {}

KelRegistryDeleteAccess::KelRegistryDeleteAccess(HKEY hParent, const CString& strSubKey)
{
    KelRegistryWriteAccess::Open(hParent, strSubKey);
}

KelRegistryDeleteAccess::~KelRegistryDeleteAccess() {}

BOOL KelRegistryDeleteAccess::DeleteValue(const CString& strName)
{
    TestOpen(__LINE__);
    return RegDeleteValueW(m_hKey, strName) == ERROR_SUCCESS;
}

BOOL KelRegistryDeleteAccess::DeleteKey(const CString& strSubKey)
{
    TestOpen(__LINE__);
    return RegDeleteKeyW(m_hKey, strSubKey) == ERROR_SUCCESS;
}

BOOL KelRegistryDeleteAccess::DeleteAllValues()
{
    return DeleteAll(NameKind::Values);
}

BOOL KelRegistryDeleteAccess::DeleteAllSubKeys()
{
    return DeleteAll(NameKind::SubKeys);
}

BOOL KelRegistryDeleteAccess::DeleteAll(NameKind kind)
{
    TestOpen(__LINE__);

    // Every name is collected before the first deletion: deleting while
    // enumerating by index would skip entries. Each name ends with a line
    // feed (a name holding one is taken as two).
    KelRmCString strList;
    KelRmCString strName;
    for (DWORD dwIndex = 0;; ++dwIndex) {
        const BOOL bFound = kind == NameKind::Values ? EnumValue(dwIndex, strName, nullptr) : EnumKey(dwIndex, strName);
        if (!bFound) {
            break;
        }
        strList += strName;
        strList += L'\n';
    }
    if (strList.IsEmpty()) {
        return 1;
    }

    // The names are taken off the front of the list; walking an offset
    // instead of cutting the list each time keeps this linear.
    const CString& strNames = strList;
    int nStart = 0;
    for (;;) {
        int iPos = strNames.Find(L"\n", nStart);
        if (!(iPos >= 0)) {
            ReportCheck(__LINE__, L"iPos >= 0");
            // Cannot happen for the list built above; should it, the rest
            // is the last name rather than a position before the start.
            iPos = strNames.GetLength();
        }
        strName.SetString(strNames.GetString() + nStart, iPos - nStart);
        nStart = iPos + 1;
        const BOOL bDeleted = kind == NameKind::Values ? DeleteValue(strName) : DeleteKeyTree(strName);
        if (!bDeleted) {
            return 0;
        }
        if (nStart >= strNames.GetLength()) {
            return 1;
        }
    }
}

BOOL KelRegistryDeleteAccess::DeleteKeyTree(const CString& strSubKey)
{
    if (DeleteKey(strSubKey)) {
        return 1;
    }
    BOOL bEmptied;
    {
        // Opened with write rights, so a missing subkey is created here and
        // removed again by the final deletion.
        KelRegistryDeleteAccess subKey(m_hKey, strSubKey);
        bEmptied = subKey.DeleteAllSubKeys();
    }
    if (!bEmptied) {
        return 0;
    }
    return DeleteKey(strSubKey);
}

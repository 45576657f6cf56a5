// The key class: opening, closing, reading and enumerating one key. The
// environment-variable expansion of its string reads is in
// KelRegistryExpand.cpp, the tree copy in KelRegistryCopy.cpp.
#include "KelRegistryAccess.h"

#include "KelOwnedHandle.h"
#include "KelRegistryInternal.h"
#include "KelSupportLib.h"

#include <KelFrameworkException.h>

#include <climits>
#include <cwchar>
#include <new>

namespace {

// The source path the checks of this file report: fixed for the check
// reporter's readers, whatever folder the file is in.
const wchar_t kCheckSource[] = L"Src\\Utils\\KelRegistryAccess";

}  // namespace

void KelRegistryReportCheck(int nLine, const wchar_t* pszCheck)
{
    if (KelAssertReport(kCheckSource, nLine, pszCheck, nullptr, 0)) {
        DebugBreak();
    }
}

KelRegistryAccess::KelRegistryAccess() : m_hKey(nullptr) {}

KelRegistryAccess::KelRegistryAccess(HKEY hParent, const CString& strSubKey) : m_hKey(nullptr)
{
    KelRegistryAccess::Open(hParent, strSubKey);
}

KelRegistryAccess::~KelRegistryAccess()
{
    KelRegistryAccess::Close();
}

void KelRegistryAccess::ReportCheck(int nLine, const wchar_t* pszCheck)
{
    KelRegistryReportCheck(nLine, pszCheck);
}

void KelRegistryAccess::TestOpen(int nLine) const
{
    if (!IsOpen()) {
        ReportCheck(nLine, L"IsOpen()");
    }
}

BOOL KelRegistryAccess::Open(HKEY hParent, const CString& strSubKey)
{
    Close();
    // Taken by an owner first: m_hKey never holds what a failed call left.
    KelOwnedKey hKey;
    if (RegOpenKeyExW(hParent, strSubKey, 0, KEY_READ, hKey.Receive()) != ERROR_SUCCESS) {
        hKey.ReceiveFailed();
    }
    m_hKey = hKey.Release();
    return m_hKey != nullptr;
}

void KelRegistryAccess::Close()
{
    // The owner gives the key back; m_hKey is null before it does.
    KelOwnedKey hKey(m_hKey);
    m_hKey = nullptr;
}

BOOL KelRegistryAccess::IsOpen() const
{
    return m_hKey != nullptr;
}

HKEY KelRegistryAccess::GetHandle() const
{
    return m_hKey;
}

void KelRegistryAccess::Detach()
{
    m_hKey = nullptr;
}

DWORD KelRegistryAccess::GetValueType(const CString& strName, DWORD* pdwSize) const
{
    TestOpen(__LINE__);
    DWORD dwType = 0;
    if (RegQueryValueExW(m_hKey, strName, nullptr, &dwType, nullptr, pdwSize) != ERROR_SUCCESS) {
        return 0;
    }
    return dwType;
}

KelRmCString KelRegistryAccess::GetStringValue(const CString& strName) const
{
    TestOpen(__LINE__);

    DWORD dwSize = 0;
    const DWORD dwType = GetValueType(strName, &dwSize);
    if (dwType != REG_SZ && dwType != REG_EXPAND_SZ) {
        return KelRmCString();
    }
    try {
        KelRmCString strResult;
        LONG lRead = ERROR_MORE_DATA;
        // A value that grew since its size was asked is read again at the
        // size it has now.
        for (int nTry = 0; nTry < 8 && lRead == ERROR_MORE_DATA; ++nTry) {
            // The registry is told of room for the data alone; a terminator
            // and the tail that Wine may write past string data follow.
            const size_t nChars = static_cast<size_t>(dwSize) / sizeof(wchar_t) + 3;
            if (nChars > static_cast<size_t>(INT_MAX) - 16) {
                return KelRmCString();
            }
            wchar_t* pBuffer = strResult.GetBuffer(static_cast<int>(nChars));
            DWORD dwRead = dwSize;
            lRead = RegQueryValueExW(m_hKey, strName, nullptr, nullptr, reinterpret_cast<BYTE*>(pBuffer), &dwRead);
            // Only the bytes the read reported hold data: the text ends at its
            // first NUL or with the last whole character stored, never in the
            // uninitialised rest of the buffer. A trailing odd byte is not a
            // character.
            int nLength = 0;
            if (lRead == ERROR_SUCCESS) {
                nLength = static_cast<int>(wcsnlen(pBuffer, dwRead / sizeof(wchar_t)));
            } else if (lRead == ERROR_MORE_DATA) {
                dwSize = dwRead;
            }
            strResult.ReleaseBuffer(nLength);
        }
        if (lRead != ERROR_SUCCESS) {
            return KelRmCString();
        }
        if (dwType == REG_EXPAND_SZ) {
            // A text that cannot be expanded is returned as it is stored.
            KelRmCString strExpanded(strResult);
            if (KelRegistryExpandText(strExpanded)) {
                return strExpanded;
            }
        }
        return strResult;
    } catch (CMemoryException* e) {
        // Out of memory for the text: nothing, as for any failed read.
        e->Delete();
    } catch (const std::bad_alloc&) {
    }
    return KelRmCString();
}

DWORD KelRegistryAccess::GetDwordValue(const CString& strName) const
{
    DWORD dwResult = 0;
    TestOpen(__LINE__);

    DWORD dwSize = 0;
    if (GetValueType(strName, &dwSize) != REG_DWORD) {
        return 0;
    }
    DWORD dwRead = sizeof(dwResult);
    if (RegQueryValueExW(m_hKey, strName, nullptr, nullptr, reinterpret_cast<BYTE*>(&dwResult), &dwRead) !=
        ERROR_SUCCESS) {
        return 0;
    }
    return dwResult;
}

BOOL KelRegistryAccess::QueryValue(const CString& strName, DWORD* pdwType, BYTE* pData, DWORD* pdwSize) const
{
    return RegQueryValueExW(m_hKey, strName, nullptr, pdwType, pData, pdwSize) == ERROR_SUCCESS;
}

BOOL KelRegistryAccess::EnumKey(DWORD dwIndex, CString& strName) const
{
    TestOpen(__LINE__);
    DWORD dwLength = kKelRegistryNameLength;
    FILETIME ftLastWrite;
    wchar_t* pBuffer = strName.GetBuffer(static_cast<int>(kKelRegistryNameLength));
    // A failed call need not write the buffer; start it empty so the name
    // is never left holding whatever the buffer held before.
    pBuffer[0] = 0;
    const LONG lResult = RegEnumKeyExW(m_hKey, dwIndex, pBuffer, &dwLength, nullptr, nullptr, nullptr, &ftLastWrite);
    strName.ReleaseBuffer(-1);
    return lResult == ERROR_SUCCESS;
}

BOOL KelRegistryAccess::EnumValue(DWORD dwIndex, CString& strName, DWORD* pdwType) const
{
    TestOpen(__LINE__);
    DWORD dwLength = kKelRegistryNameLength;
    wchar_t* pBuffer = strName.GetBuffer(static_cast<int>(kKelRegistryNameLength));
    pBuffer[0] = 0;
    const LONG lResult = RegEnumValueW(m_hKey, dwIndex, pBuffer, &dwLength, nullptr, pdwType, nullptr, nullptr);
    strName.ReleaseBuffer(-1);
    return lResult == ERROR_SUCCESS;
}

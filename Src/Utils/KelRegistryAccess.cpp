#include "KelRegistryAccess.h"

#include "KelRegistryWriteAccess.h"
#include "KelRmCStringCollections.h"
#include "KelSupportLib.h"

#include <cstring>
#include <memory>

namespace {

const wchar_t kCheckSource[] = L"Src\\Utils\\KelRegistryAccess";

// Room for an enumerated key or value name, terminating NUL included.
const DWORD kNameBufferLength = 1024;

// The registry's limit on the nesting of keys.
const int kMaxKeyDepth = 512;

// The largest string value read: its buffer of twice as many characters
// stays far below what a string can hold.
const DWORD kMaxStringBytes = 0x08000000;

// Bytes kept behind the data of a copied value: a whole character even when
// the data ends in the middle of one.
const size_t kCopyTail = sizeof(wchar_t) + 1;

}  // namespace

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
    if (KelAssertReport(kCheckSource, nLine, pszCheck, nullptr, 0)) {
        DebugBreak();
    }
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
    if (RegOpenKeyExW(hParent, strSubKey, 0, KEY_READ, &m_hKey) != ERROR_SUCCESS) {
        m_hKey = nullptr;
    }
    return m_hKey != nullptr;
}

void KelRegistryAccess::Close()
{
    if (m_hKey != nullptr) {
        RegCloseKey(m_hKey);
        m_hKey = nullptr;
    }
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
    KelRmCString strResult;
    TestOpen(__LINE__);

    DWORD dwSize = 0;
    const DWORD dwType = GetValueType(strName, &dwSize);
    if (dwType != REG_SZ && dwType != REG_EXPAND_SZ) {
        return strResult;
    }
    // The buffer has twice as many characters as the data has bytes; the
    // registry is told half of that room. A size whose buffer no string
    // could hold is no string value the registry can return.
    if (dwSize > kMaxStringBytes) {
        return strResult;
    }

    DWORD dwRead = dwSize * 2;
    wchar_t* pBuffer = strResult.GetBuffer(static_cast<int>(dwSize * 2));
    const LONG lRead = RegQueryValueExW(m_hKey, strName, nullptr, nullptr, reinterpret_cast<BYTE*>(pBuffer), &dwRead);
    // Only the bytes the read reported hold data: the text ends at its first
    // NUL or with the last whole character stored, never in the uninitialised
    // rest of the buffer. A trailing odd byte is not a character.
    int nLength = 0;
    if (lRead == ERROR_SUCCESS) {
        nLength = static_cast<int>(wcsnlen(pBuffer, dwRead / sizeof(wchar_t)));
    }
    strResult.ReleaseBuffer(nLength);

    if (dwType == REG_EXPAND_SZ && lRead == ERROR_SUCCESS) {
        const DWORD nNeeded = ExpandEnvironmentStringsW(strResult, nullptr, 0);
        if (nNeeded != 0) {
            // Expand from the unexpanded text into a separate string: the
            // source must stay intact while it is read.
            KelRmCString strExpanded;
            wchar_t* pExpanded = strExpanded.GetBuffer(static_cast<int>(nNeeded));
            const DWORD nWritten = ExpandEnvironmentStringsW(strResult, pExpanded, nNeeded);
            // The environment may have grown between the two calls: then the
            // buffer holds no complete expansion and the text stays as it is.
            if (nWritten != 0 && nWritten <= nNeeded) {
                strExpanded.ReleaseBuffer(-1);
                strResult = strExpanded;
            } else {
                strExpanded.ReleaseBuffer(0);
            }
        }
    }

    if (lRead != ERROR_SUCCESS) {
        strResult.Empty();
    }
    return strResult;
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
    DWORD dwLength = kNameBufferLength;
    FILETIME ftLastWrite;
    wchar_t* pBuffer = strName.GetBuffer(static_cast<int>(kNameBufferLength));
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
    DWORD dwLength = kNameBufferLength;
    wchar_t* pBuffer = strName.GetBuffer(static_cast<int>(kNameBufferLength));
    pBuffer[0] = 0;
    const LONG lResult = RegEnumValueW(m_hKey, dwIndex, pBuffer, &dwLength, nullptr, pdwType, nullptr, nullptr);
    strName.ReleaseBuffer(-1);
    return lResult == ERROR_SUCCESS;
}

BOOL KelRegistryAccess::CopyTo(HKEY hDestParent, const CString& strDestPath, BOOL bOverwrite,
                               const KelRmCStringVector* pPreserve) const
{
    return CopyTree(hDestParent, strDestPath, bOverwrite, pPreserve, KelRmCString(), 0);
}

BOOL KelRegistryAccess::CopyTree(HKEY hDestParent, const CString& strDestPath, BOOL bOverwrite,
                                 const KelRmCStringVector* pPreserve, const KelRmCString& strRelPath, int nDepth) const
{
    // Keys nest at most kMaxKeyDepth levels deep. A deeper tree can only be
    // a copy into the source's own tree, which grows as fast as it is
    // copied: the level beyond is not created, as the registry would refuse.
    if (nDepth > kMaxKeyDepth) {
        return 0;
    }
    KelRegistryWriteAccess dest(hDestParent, strDestPath);
    if (!dest.IsOpen()) {
        return 0;
    }

    KelRmCString strName;
    KelRmCString strItemPath;

    // Values first, in the order of enumeration.
    for (DWORD dwIndex = 0; EnumValue(dwIndex, strName, nullptr); ++dwIndex) {
        const DWORD dwExisting = dest.GetValueType(strName, nullptr);
        if (dwExisting != 0) {
            if (!bOverwrite) {
                continue;
            }
            if (pPreserve != nullptr) {
                strItemPath.Format(L"%s\\%s", strRelPath.GetString(), strName.GetString());
                if (KelRmCString::Contains(*pPreserve, strItemPath, false)) {
                    continue;
                }
            }
        }

        DWORD dwSize = 0;
        DWORD dwType = GetValueType(strName, &dwSize);
        // The registry is told exactly the value's size. The buffer has a
        // few bytes more: RegSetValueExW looks at the character just behind
        // string data that lacks its terminator and, when that is NUL, stores
        // one more character than it was given. A mark there keeps the copy
        // byte for byte the source's, and keeps that look inside the buffer.
        std::unique_ptr<BYTE[]> pData(new BYTE[static_cast<size_t>(dwSize) + kCopyTail]);
        // A value removed, or grown past the size just queried, is skipped:
        // the buffer then holds nothing of it and must not be stored.
        if (QueryValue(strName, &dwType, pData.get(), &dwSize)) {
            memset(pData.get() + dwSize, 0xFF, kCopyTail);
            dest.SetValue(strName, dwType, pData.get(), dwSize);
        }
    }

    // Then each subkey with its whole tree before the next one.
    KelRegistryAccess source;
    for (DWORD dwIndex = 0; EnumKey(dwIndex, strName); ++dwIndex) {
        strItemPath.Format(L"%s%s\\", strRelPath.GetString(), strName.GetString());
        if (pPreserve != nullptr && KelRmCString::Contains(*pPreserve, strItemPath, false)) {
            KelRegistryAccess existing;
            if (existing.Open(dest.GetHandle(), strName)) {
                continue;
            }
        }
        source.Open(m_hKey, strName);
        source.CopyTree(dest.GetHandle(), strName, bOverwrite, pPreserve, strItemPath, nDepth + 1);
        source.Close();
    }

    dest.Close();
    return 1;
}

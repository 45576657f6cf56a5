#include "KelRegistryAccess.h"

#include "KelRegistryWriteAccess.h"
#include "KelRmCStringCollections.h"
#include "KelSupportLib.h"

#include <KelFrameworkException.h>

#include <climits>
#include <cstring>
#include <deque>
#include <memory>
#include <new>
#include <string>
#include <vector>

namespace {

const wchar_t kCheckSource[] = L"Src\\Utils\\KelRegistryAccess";

// Room for an enumerated key or value name, terminating NUL included.
const DWORD kNameBufferLength = 1024;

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

namespace {

// ExpandEnvironmentStringsW takes at most this many characters of text and
// gives at most this many of result, terminator included; beyond that it
// quietly works on the front alone. Text is handed to it in pieces well
// below the limit, each ending where no reference is cut.
const DWORD kExpandLimit = 32767;
const size_t kExpandPiece = 8192;

bool IsDefinedVariable(const wchar_t* pName, size_t nName)
{
    if (nName == 0 || nName >= kExpandLimit) {
        return false;
    }
    const std::wstring strName(pName, nName);
    SetLastError(ERROR_SUCCESS);
    return GetEnvironmentVariableW(strName.c_str(), nullptr, 0) != 0 || GetLastError() != ERROR_ENVVAR_NOT_FOUND;
}

// How the platform goes on after a '%'-enclosed name that is not defined:
// past its closing '%' (every pair of '%' is a unit), or from that '%', which
// may then open the next reference. Asked once, with a name known to be
// defined: "%undefined%defined%" comes back unchanged only in the first way.
bool ClosingPercentReopens(const std::wstring& strDefined)
{
    static LONG s_nKnown = 0;  // 0: not asked yet, 1: no, 2: yes
    const LONG nKnown = InterlockedCompareExchange(&s_nKnown, 0, 0);
    if (nKnown != 0) {
        return nKnown == 2;
    }
    std::wstring strUndefined(L"KelRm\x7F");
    while (IsDefinedVariable(strUndefined.data(), strUndefined.size())) {
        strUndefined += L'\x7F';
    }
    const std::wstring strProbe = L"%" + strUndefined + L"%" + strDefined + L"%";
    std::vector<wchar_t> buffer(strProbe.size() + 1);
    const DWORD nNeeded = ExpandEnvironmentStringsW(strProbe.c_str(), buffer.data(), static_cast<DWORD>(buffer.size()));
    const bool bReopens = !(nNeeded == buffer.size() && strProbe == buffer.data());
    InterlockedExchange(&s_nKnown, bReopens ? 2 : 1);
    return bReopens;
}

// The stretches of psz[0, n) that must not be cut, from a '%' to the one that
// closes it; empty when no name between two '%' is defined, so that the
// text expands to itself. *pbNothing tells that case apart.
std::vector<std::pair<size_t, size_t>> References(const wchar_t* psz, size_t n, bool* pbNothing)
{
    std::vector<std::pair<size_t, size_t>> spans;
    // Any reference names the text between two neighbouring '%'.
    std::wstring strDefined;
    for (const wchar_t* p = static_cast<const wchar_t*>(wmemchr(psz, L'%', n)); p != nullptr;) {
        const size_t j = static_cast<size_t>(p - psz);
        const wchar_t* pNext = static_cast<const wchar_t*>(wmemchr(p + 1, L'%', n - j - 1));
        if (pNext == nullptr) {
            break;
        }
        if (IsDefinedVariable(p + 1, static_cast<size_t>(pNext - p - 1))) {
            strDefined.assign(p + 1, static_cast<size_t>(pNext - p - 1));
            break;
        }
        p = pNext;
    }
    *pbNothing = strDefined.empty();
    if (*pbNothing) {
        return spans;
    }
    const bool bReopens = ClosingPercentReopens(strDefined);
    size_t i = 0;
    for (;;) {
        const wchar_t* pOpen = static_cast<const wchar_t*>(wmemchr(psz + i, L'%', n - i));
        if (pOpen == nullptr) {
            break;
        }
        const size_t j = static_cast<size_t>(pOpen - psz);
        const wchar_t* pClose = static_cast<const wchar_t*>(wmemchr(psz + j + 1, L'%', n - j - 1));
        if (pClose == nullptr) {
            break;
        }
        const size_t k = static_cast<size_t>(pClose - psz);
        if (!bReopens || IsDefinedVariable(psz + j + 1, k - j - 1)) {
            spans.emplace_back(j, k);
            i = k + 1;
        } else {
            i = k;
        }
    }
    return spans;
}

enum class ExpandResult
{
    Done,
    TooLong,
    Failed
};

// Appends the expansion of psz[0, n) (no NUL inside) to strOut.
ExpandResult ExpandPiece(const wchar_t* psz, size_t n, std::vector<wchar_t>& buffer, std::wstring& strOut)
{
    const std::wstring strPiece(psz, n);
    DWORD nRoom = static_cast<DWORD>(n * 2 + 64 < kExpandLimit ? n * 2 + 64 : kExpandLimit);
    for (int nTry = 0; nTry < 3; ++nTry) {
        buffer.resize(nRoom);
        const DWORD nNeeded = ExpandEnvironmentStringsW(strPiece.c_str(), buffer.data(), nRoom);
        if (nNeeded == 0) {
            return ExpandResult::Failed;
        }
        if (nNeeded > kExpandLimit) {
            return ExpandResult::TooLong;
        }
        if (nNeeded <= nRoom) {
            strOut.append(buffer.data(), nNeeded - 1);
            return ExpandResult::Done;
        }
        nRoom = nNeeded;
    }
    return ExpandResult::Failed;
}

}  // namespace

BOOL KelRegistryAccess::ExpandText(KelRmCString& strText)
{
    const wchar_t* psz = strText.GetString();
    const size_t n = wcslen(psz);
    bool bNothing = false;
    const std::vector<std::pair<size_t, size_t>> spans = References(psz, n, &bNothing);
    if (bNothing) {
        return TRUE;
    }
    std::wstring strResult;
    std::vector<wchar_t> buffer;
    size_t nSpan = 0;  // the first reference that does not end before the piece
    size_t nStart = 0;
    size_t nPiece = kExpandPiece;
    while (nStart < n) {
        while (nSpan < spans.size() && spans[nSpan].second < nStart) {
            ++nSpan;
        }
        size_t nEnd = n - nStart <= nPiece ? n : nStart + nPiece;
        // A reference the end would cut: the piece stops before it, or, when
        // it starts the piece, takes it whole.
        for (size_t i = nSpan; i < spans.size() && spans[i].first < nEnd; ++i) {
            if (spans[i].second >= nEnd) {
                nEnd = spans[i].first > nStart ? spans[i].first : spans[i].second + 1;
                break;
            }
        }
        const ExpandResult result = ExpandPiece(psz + nStart, nEnd - nStart, buffer, strResult);
        if (result == ExpandResult::Failed) {
            return FALSE;
        }
        if (result == ExpandResult::TooLong) {
            // Expansions that grow past the limit: smaller pieces, down to a
            // single reference, whose expansion no variable makes that long.
            if (nEnd - nStart <= 1 || nPiece <= 1) {
                ReportCheck(__LINE__, L"nNeeded <= kExpandLimit");
                return FALSE;
            }
            nPiece = (nEnd - nStart) / 2;
            continue;
        }
        nStart = nEnd;
        nPiece = kExpandPiece;
    }
    strText = KelRmCString(CString(strResult.data(), static_cast<int>(strResult.size())));
    return TRUE;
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
            if (ExpandText(strExpanded)) {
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

// --- CopyTo ----------------------------------------------------------------
//
// Every registry call is a round trip to the registry's keeper, so the copy
// makes as few as it can: one RegQueryInfoKeyW per source key sizes the
// buffers, one RegEnumValueW reads each value's name, type and data, and the
// destination is asked about a value only when its answer matters. Keys are
// walked with a list instead of recursion, so any depth is copied whole.
//
// A destination inside the source (or the source inside the destination)
// would see the copy's own keys while it reads: the source is then read whole
// first and copied as it stood.

namespace {

// One source key: its values (data in one block, each followed by the mark
// behind it) and the names of its subkeys. In a snapshot the subkeys' own
// contents hang below it; bOpen is false for a key that could not be read.
struct CopySource
{
    struct Value
    {
        KelRmCString strName;
        DWORD dwType;
        size_t nOffset;
        DWORD dwSize;
    };
    std::vector<Value> values;
    std::vector<BYTE> data;
    std::vector<KelRmCString> subKeys;
    std::vector<CopySource> children;
    bool bOpen = false;
};

// The registry's own name of a key ("\REGISTRY\USER\..."); false when the
// platform cannot say. A predefined root is asked through a handle of its own.
bool FullKeyName(HKEY hKey, std::wstring& strName)
{
    typedef LONG(WINAPI * NtQueryKeyFn)(HANDLE, int, void*, ULONG, ULONG*);
    static const NtQueryKeyFn s_pfnQuery = reinterpret_cast<NtQueryKeyFn>(
        reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"ntdll.dll"), "NtQueryKey")));
    const int kKeyNameInformation = 3;
    if (s_pfnQuery == nullptr || hKey == nullptr) {
        return false;
    }
    std::vector<ULONG> buffer(256);
    HKEY hOwn = nullptr;
    bool bDone = false;
    for (int nTry = 0; nTry < 5 && !bDone; ++nTry) {
        ULONG nNeeded = 0;
        const ULONG nBytes = static_cast<ULONG>(buffer.size() * sizeof(ULONG));
        const LONG lStatus = s_pfnQuery(hKey, kKeyNameInformation, buffer.data(), nBytes, &nNeeded);
        if (lStatus >= 0) {
            const ULONG nNameBytes = buffer[0];
            if (nNameBytes <= nBytes - sizeof(ULONG)) {
                strName.assign(reinterpret_cast<const wchar_t*>(&buffer[1]), nNameBytes / sizeof(wchar_t));
                bDone = true;
            }
        } else if (nNeeded > nBytes) {
            buffer.resize(nNeeded / sizeof(ULONG) + 2);
        } else if (hOwn == nullptr) {
            // A predefined root is no handle of its own: ask through one.
            if (RegOpenKeyExW(hKey, nullptr, 0, KEY_QUERY_VALUE, &hOwn) != ERROR_SUCCESS) {
                break;
            }
            hKey = hOwn;
        } else {
            break;
        }
    }
    if (hOwn != nullptr) {
        RegCloseKey(hOwn);
    }
    return bDone;
}

bool SameName(const wchar_t* pA, size_t nA, const wchar_t* pB, size_t nB)
{
    return nA <= INT_MAX && nB <= INT_MAX &&
           CompareStringOrdinal(pA, static_cast<int>(nA), pB, static_cast<int>(nB), TRUE) == CSTR_EQUAL;
}

// True when one of the two keys lies in the other's tree (or they are one),
// and when that cannot be ruled out.
bool TreesOverlap(HKEY hSource, HKEY hDestParent, const CString& strDestPath)
{
    std::wstring strSource;
    std::wstring strDest;
    if (!FullKeyName(hSource, strSource) || !FullKeyName(hDestParent, strDest)) {
        return true;
    }
    // The destination's name as the registry will give it: its path's parts
    // below the parent, empty parts dropped.
    const wchar_t* p = strDestPath.GetString();
    while (*p != 0) {
        const wchar_t* pEnd = p;
        while (*pEnd != 0 && *pEnd != L'\\') {
            ++pEnd;
        }
        if (pEnd != p) {
            strDest += L'\\';
            strDest.append(p, static_cast<size_t>(pEnd - p));
        }
        p = *pEnd == 0 ? pEnd : pEnd + 1;
    }
    const std::wstring& strShort = strSource.size() <= strDest.size() ? strSource : strDest;
    const std::wstring& strLong = strSource.size() <= strDest.size() ? strDest : strSource;
    if (!SameName(strShort.data(), strShort.size(), strLong.data(), strShort.size())) {
        return false;
    }
    return strShort.size() == strLong.size() || strLong[strShort.size()] == L'\\';
}

// Reads the values and subkey names of hKey (null: a key that could not be
// opened) into *pKey, reporting for a closed key as the enumerations do.
// Names of kNameBufferLength characters or more end an enumeration there; a
// value that grew past the size the key announced is skipped.
void ReadSourceKey(HKEY hKey, CopySource* pKey, void (*pfnReportClosed)())
{
    pKey->bOpen = hKey != nullptr;
    if (hKey == nullptr) {
        pfnReportClosed();
        pfnReportClosed();
        return;
    }
    DWORD nSubKeys = 0;
    DWORD nValues = 0;
    DWORD nMaxData = 0;
    if (RegQueryInfoKeyW(hKey, nullptr, nullptr, nullptr, &nSubKeys, nullptr, nullptr, &nValues, nullptr, &nMaxData,
                         nullptr, nullptr) != ERROR_SUCCESS) {
        return;
    }
    wchar_t szName[kNameBufferLength];
    // Room for the largest value and the tail behind it; the registry is
    // told only of the room for the data. Each value then takes its own
    // size in the key's block.
    std::unique_ptr<BYTE[]> pRead(new BYTE[static_cast<size_t>(nMaxData) + kCopyTail]);
    pKey->values.reserve(nValues);
    for (DWORD dwIndex = 0; dwIndex < nValues; ++dwIndex) {
        DWORD dwLength = kNameBufferLength;
        DWORD dwType = 0;
        DWORD dwSize = nMaxData;
        const LONG lRead = RegEnumValueW(hKey, dwIndex, szName, &dwLength, nullptr, &dwType, pRead.get(), &dwSize);
        if (lRead == ERROR_MORE_DATA) {
            // A name too long for the buffer ends the enumeration; data that
            // grew since the key was asked is skipped.
            dwLength = kNameBufferLength;
            if (RegEnumValueW(hKey, dwIndex, szName, &dwLength, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS) {
                break;
            }
            continue;
        }
        if (lRead != ERROR_SUCCESS) {
            break;
        }
        // RegSetValueExW looks at the character just behind string data that
        // lacks its terminator and, when that is NUL, stores one more
        // character than it was given. A mark there keeps the copy byte for
        // byte the source's.
        const size_t nOffset = pKey->data.size();
        pKey->data.insert(pKey->data.end(), pRead.get(), pRead.get() + dwSize);
        pKey->data.insert(pKey->data.end(), kCopyTail, 0xFF);
        pKey->values.push_back(
            CopySource::Value{KelRmCString(CString(szName, static_cast<int>(dwLength))), dwType, nOffset, dwSize});
    }
    pKey->subKeys.reserve(nSubKeys);
    for (DWORD dwIndex = 0; dwIndex < nSubKeys; ++dwIndex) {
        DWORD dwLength = kNameBufferLength;
        if (RegEnumKeyExW(hKey, dwIndex, szName, &dwLength, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS) {
            break;
        }
        pKey->subKeys.push_back(KelRmCString(CString(szName, static_cast<int>(dwLength))));
    }
}

HKEY OpenForRead(HKEY hParent, const wchar_t* pszName)
{
    HKEY hKey = nullptr;
    if (RegOpenKeyExW(hParent, pszName, 0, KEY_READ, &hKey) != ERROR_SUCCESS) {
        return nullptr;
    }
    return hKey;
}

HKEY OpenForWrite(HKEY hParent, const wchar_t* pszName)
{
    HKEY hKey = nullptr;
    DWORD dwDisposition = 0;
    if (RegCreateKeyExW(hParent, pszName, 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_READ | KEY_WRITE, nullptr, &hKey,
                        &dwDisposition) != ERROR_SUCCESS) {
        return nullptr;
    }
    return hKey;
}

void CloseKey(HKEY hKey)
{
    if (hKey != nullptr) {
        RegCloseKey(hKey);
    }
}

// Reads the whole tree below hKey into *pRoot, level by level on a list.
void ReadSnapshot(HKEY hKey, CopySource* pRoot, void (*pfnReportClosed)())
{
    ReadSourceKey(hKey, pRoot, pfnReportClosed);
    struct Level
    {
        HKEY hKey;
        CopySource* pKey;
        size_t nNext;
    };
    std::vector<Level> path;
    path.push_back(Level{nullptr, pRoot, 0});
    pRoot->children.resize(pRoot->subKeys.size());
    HKEY hCurrent = hKey;
    while (!path.empty()) {
        Level& level = path.back();
        HKEY hLevel = path.size() == 1 ? hCurrent : level.hKey;
        if (level.nNext == level.pKey->subKeys.size()) {
            if (path.size() > 1) {
                CloseKey(level.hKey);
            }
            path.pop_back();
            continue;
        }
        const size_t n = level.nNext++;
        CopySource* pChild = &level.pKey->children[n];
        HKEY hChild = hLevel != nullptr ? OpenForRead(hLevel, level.pKey->subKeys[n]) : nullptr;
        ReadSourceKey(hChild, pChild, pfnReportClosed);
        pChild->children.resize(pChild->subKeys.size());
        path.push_back(Level{hChild, pChild, 0});
    }
}

}  // namespace

BOOL KelRegistryAccess::CopyTo(HKEY hDestParent, const CString& strDestPath, BOOL bOverwrite,
                               const KelRmCStringVector* pPreserve) const
{
    void (*const pfnReportClosed)() = [] { ReportCheck(__LINE__, L"IsOpen()"); };
    const auto listed = [pPreserve](const KelRmCString& strPath) {
        for (const KelRmCString& strEntry : *pPreserve) {
            if (CompareStringOrdinal(strEntry.GetString(), -1, strPath.GetString(), -1, TRUE) == CSTR_EQUAL) {
                return true;
            }
        }
        return false;
    };

    try {
        // The snapshot, when the trees overlap, is taken before the copy
        // creates anything.
        CopySource snapshot;
        const bool bSnapshot = m_hKey != nullptr && TreesOverlap(m_hKey, hDestParent, strDestPath);
        if (bSnapshot) {
            ReadSnapshot(m_hKey, &snapshot, pfnReportClosed);
        }

        // One level of the walk: the source key (read live, or a snapshot
        // node), the destination key and the relative path ("" or "A\B\").
        struct Level
        {
            HKEY hSource;
            HKEY hDest;
            const CopySource* pKey;
            CopySource live;
            KelRmCString strRelPath;
            size_t nNext;
        };
        // A deque: entering a level leaves the levels below it where they are.
        std::deque<Level> path;
        const auto closeLevel = [](Level& level, bool bOwnSource) {
            if (bOwnSource) {
                CloseKey(level.hSource);
            }
            CloseKey(level.hDest);
        };

        KelRmCString strItemPath;
        // Enters one key: creates its destination, writes its values and
        // leaves it on the path for its subkeys. False when the destination
        // cannot be had.
        const auto enter = [&](HKEY hSource, const CopySource* pSnapshot, HKEY hParent, const wchar_t* pszName,
                               const KelRmCString& strRelPath) {
            HKEY hDest = OpenForWrite(hParent, pszName);
            if (hDest == nullptr) {
                return false;
            }
            path.emplace_back();
            Level& level = path.back();
            level.hSource = hSource;
            level.hDest = hDest;
            level.strRelPath = strRelPath;
            level.nNext = 0;
            if (pSnapshot != nullptr) {
                level.pKey = pSnapshot;
            } else {
                ReadSourceKey(hSource, &level.live, pfnReportClosed);
                level.pKey = &level.live;
            }
            for (const CopySource::Value& value : level.pKey->values) {
                bool bAsk = !bOverwrite;
                if (!bAsk && pPreserve != nullptr) {
                    strItemPath.Format(L"%s\\%s", strRelPath.GetString(), value.strName.GetString());
                    bAsk = listed(strItemPath);
                }
                if (bAsk) {
                    // REG_NONE (0) counts as absent, as does a failed query.
                    DWORD dwExisting = 0;
                    if (RegQueryValueExW(hDest, value.strName, nullptr, &dwExisting, nullptr, nullptr) ==
                            ERROR_SUCCESS &&
                        dwExisting != 0) {
                        continue;
                    }
                }
                RegSetValueExW(hDest, value.strName, 0, value.dwType, level.pKey->data.data() + value.nOffset,
                               value.dwSize);
            }
            if (pSnapshot == nullptr) {
                level.live.values.clear();
                level.live.data.clear();
                level.live.data.shrink_to_fit();
            }
            return true;
        };

        if (!enter(m_hKey, bSnapshot ? &snapshot : nullptr, hDestParent, strDestPath, KelRmCString())) {
            return 0;
        }
        // Then each subkey with its whole tree before the next one.
        while (!path.empty()) {
            Level& level = path.back();
            const bool bOwnSource = path.size() > 1;
            if (level.nNext == level.pKey->subKeys.size()) {
                closeLevel(level, bOwnSource);
                path.pop_back();
                continue;
            }
            const size_t n = level.nNext++;
            const KelRmCString& strName = level.pKey->subKeys[n];
            const KelRmCString strChildPath(level.strRelPath + strName + L"\\");
            if (pPreserve != nullptr && listed(strChildPath)) {
                HKEY hExisting = OpenForRead(level.hDest, strName);
                if (hExisting != nullptr) {
                    CloseKey(hExisting);
                    continue;
                }
            }
            const HKEY hParentDest = level.hDest;
            if (bSnapshot) {
                const CopySource* pChild = &level.pKey->children[n];
                enter(nullptr, pChild, hParentDest, strName, strChildPath);
            } else {
                HKEY hChild = level.hSource != nullptr ? OpenForRead(level.hSource, strName) : nullptr;
                if (!enter(hChild, nullptr, hParentDest, strName, strChildPath)) {
                    CloseKey(hChild);
                }
            }
        }
        return 1;
    } catch (CMemoryException* e) {
        e->Delete();
    } catch (const std::bad_alloc&) {
    }
    return 0;
}

// The tree copy: KelRegistryAccess::CopyTo and what it reads the source into.
#include "KelRegistryAccess.h"

#include "KelOwnedHandle.h"
#include "KelRegistryInternal.h"
#include "KelRmCStringCollections.h"

#include <KelFrameworkException.h>

#include <climits>
#include <deque>
#include <memory>
#include <new>
#include <string>
#include <utility>
#include <vector>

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

const DWORD kNameBufferLength = kKelRegistryNameLength;

// Bytes kept behind the data of a copied value: a whole character even when
// the data ends in the middle of one.
const size_t kCopyTail = sizeof(wchar_t) + 1;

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
    KelOwnedKey hOwn;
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
        } else if (!hOwn) {
            // A predefined root is no handle of its own: ask through one.
            if (RegOpenKeyExW(hKey, nullptr, 0, KEY_QUERY_VALUE, hOwn.Receive()) != ERROR_SUCCESS) {
                hOwn.ReceiveFailed();
                break;
            }
            hKey = hOwn.Get();
        } else {
            break;
        }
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

KelOwnedKey OpenForRead(HKEY hParent, const wchar_t* pszName)
{
    KelOwnedKey hKey;
    if (RegOpenKeyExW(hParent, pszName, 0, KEY_READ, hKey.Receive()) != ERROR_SUCCESS) {
        hKey.ReceiveFailed();
    }
    return hKey;
}

KelOwnedKey OpenForWrite(HKEY hParent, const wchar_t* pszName)
{
    KelOwnedKey hKey;
    DWORD dwDisposition = 0;
    if (RegCreateKeyExW(hParent, pszName, 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_READ | KEY_WRITE, nullptr,
                        hKey.Receive(), &dwDisposition) != ERROR_SUCCESS) {
        hKey.ReceiveFailed();
    }
    return hKey;
}

// Reads the whole tree below hKey into *pRoot, level by level on a list. The
// keys it opens are owned by the list, so none outlives the walk, however it
// ends.
void ReadSnapshot(HKEY hKey, CopySource* pRoot, void (*pfnReportClosed)())
{
    ReadSourceKey(hKey, pRoot, pfnReportClosed);
    struct Level
    {
        KelOwnedKey hOwned;  // null for the top: the caller's key
        HKEY hKey;
        CopySource* pKey;
        size_t nNext;
    };
    std::vector<Level> path;
    path.push_back(Level{KelOwnedKey(), hKey, pRoot, 0});
    pRoot->children.resize(pRoot->subKeys.size());
    while (!path.empty()) {
        Level& level = path.back();
        if (level.nNext == level.pKey->subKeys.size()) {
            path.pop_back();
            continue;
        }
        const size_t n = level.nNext++;
        CopySource* pChild = &level.pKey->children[n];
        KelOwnedKey hChild = level.hKey != nullptr ? OpenForRead(level.hKey, level.pKey->subKeys[n]) : KelOwnedKey();
        ReadSourceKey(hChild.Get(), pChild, pfnReportClosed);
        pChild->children.resize(pChild->subKeys.size());
        const HKEY hChildKey = hChild.Get();
        path.push_back(Level{std::move(hChild), hChildKey, pChild, 0});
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
            KelOwnedKey hOwnedSource;  // null for the top: this object's key
            HKEY hSource;
            KelOwnedKey hDest;
            const CopySource* pKey;
            CopySource live;
            KelRmCString strRelPath;
            size_t nNext;
        };
        // A deque: entering a level leaves the levels below it where they are.
        // Its levels own their keys: whatever ends the walk, the keys still
        // open on it are closed as it goes.
        std::deque<Level> path;

        KelRmCString strItemPath;
        // Enters one key: creates its destination, writes its values and
        // leaves it on the path for its subkeys. False when the destination
        // cannot be had.
        const auto enter = [&](KelOwnedKey hOwnedSource, HKEY hSource, const CopySource* pSnapshot, HKEY hParent,
                               const wchar_t* pszName, const KelRmCString& strRelPath) {
            KelOwnedKey hDest = OpenForWrite(hParent, pszName);
            if (!hDest) {
                return false;
            }
            path.emplace_back();
            Level& level = path.back();
            level.hOwnedSource = std::move(hOwnedSource);
            level.hSource = hSource;
            level.hDest = std::move(hDest);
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
                    if (RegQueryValueExW(level.hDest.Get(), value.strName, nullptr, &dwExisting, nullptr, nullptr) ==
                            ERROR_SUCCESS &&
                        dwExisting != 0) {
                        continue;
                    }
                }
                RegSetValueExW(level.hDest.Get(), value.strName, 0, value.dwType,
                               level.pKey->data.data() + value.nOffset, value.dwSize);
            }
            if (pSnapshot == nullptr) {
                level.live.values.clear();
                level.live.data.clear();
                level.live.data.shrink_to_fit();
            }
            return true;
        };

        if (!enter(KelOwnedKey(), m_hKey, bSnapshot ? &snapshot : nullptr, hDestParent, strDestPath, KelRmCString())) {
            return 0;
        }
        // Then each subkey with its whole tree before the next one.
        while (!path.empty()) {
            Level& level = path.back();
            if (level.nNext == level.pKey->subKeys.size()) {
                path.pop_back();
                continue;
            }
            const size_t n = level.nNext++;
            const KelRmCString& strName = level.pKey->subKeys[n];
            const KelRmCString strChildPath(level.strRelPath + strName + L"\\");
            if (pPreserve != nullptr && listed(strChildPath) && OpenForRead(level.hDest.Get(), strName)) {
                continue;
            }
            const HKEY hParentDest = level.hDest.Get();
            if (bSnapshot) {
                const CopySource* pChild = &level.pKey->children[n];
                enter(KelOwnedKey(), nullptr, pChild, hParentDest, strName, strChildPath);
            } else {
                KelOwnedKey hChild = level.hSource != nullptr ? OpenForRead(level.hSource, strName) : KelOwnedKey();
                const HKEY hChildKey = hChild.Get();
                enter(std::move(hChild), hChildKey, nullptr, hParentDest, strName, strChildPath);
            }
        }
        return 1;
    } catch (CMemoryException* e) {
        e->Delete();
    } catch (const std::bad_alloc&) {
    }
    return 0;
}

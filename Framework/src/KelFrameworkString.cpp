// The string manager of the framework DLL: blocks on the C runtime heap.
#include "KelFrameworkString.h"
#include "KelFrameworkException.h"

#include <cstdlib>
#include <cstring>
#include <new>

namespace {

constexpr int kMaxAllocLength =
    (0x7FFFFFFF - static_cast<int>(sizeof(CStringData))) / static_cast<int>(sizeof(wchar_t)) - 1;

// Blocks up to this room are never grown in place (see KelFwReallocStringData).
constexpr int kSmallBlockLength = 4096;

size_t BlockBytes(int nAllocLength)
{
    return sizeof(CStringData) + (static_cast<size_t>(nAllocLength) + 1) * sizeof(wchar_t);
}

// Whether cbSize bytes at p lie inside the mapping of module hInst (null: the
// executable). A damaged resource DLL can point a data entry anywhere; its
// string must then be absent, not read from wherever the entry points.
// Handles of modules mapped as data files or image resources carry the
// mapping's address with low bits set. An image mapping spans SizeOfImage; a
// data-file mapping is the file as it is, whose extent the memory manager
// knows.
bool LiesInModule(HINSTANCE hInst, const void* p, DWORD cbSize)
{
    ULONG_PTR nHandle = reinterpret_cast<ULONG_PTR>(hInst != nullptr ? hInst : GetModuleHandleW(nullptr));
    const bool bDataFile = (nHandle & 3) == 1;
    const auto* pBase = reinterpret_cast<const BYTE*>(nHandle & ~static_cast<ULONG_PTR>(3));
    if (pBase == nullptr) {
        return false;
    }
    size_t cbModule = 0;
    if (bDataFile) {
        MEMORY_BASIC_INFORMATION info;
        if (VirtualQuery(pBase, &info, sizeof(info)) == 0) {
            return false;
        }
        cbModule = info.RegionSize - static_cast<size_t>(pBase - static_cast<const BYTE*>(info.BaseAddress));
    } else {
        // The loader checked these headers when it mapped the image.
        const auto* pDos = reinterpret_cast<const IMAGE_DOS_HEADER*>(pBase);
        const auto* pNt = reinterpret_cast<const IMAGE_NT_HEADERS*>(pBase + pDos->e_lfanew);
        cbModule = pNt->OptionalHeader.SizeOfImage;
    }
    const auto* pData = static_cast<const BYTE*>(p);
    if (pData < pBase) {
        return false;
    }
    const size_t nOffset = static_cast<size_t>(pData - pBase);
    return nOffset <= cbModule && cbSize <= cbModule - nOffset;
}

}  // namespace

// The shared empty string: locked, so nobody ever writes or frees it. The
// second header's zeros are its text (the NUL and room for one more).
CStringData g_kelFwNilString[2] = {{0, 0, -1, 0}, {0, 0, 0, 0}};

extern "C" {

CStringData* KelFwGetNilStringData()
{
    return &g_kelFwNilString[0];
}

CStringData* KelFwAllocStringData(int nAllocLength)
{
    if (nAllocLength < 0 || nAllocLength > kMaxAllocLength)
        AfxThrowMemoryException();
    auto* pData = static_cast<CStringData*>(malloc(BlockBytes(nAllocLength)));
    if (pData == nullptr)
        AfxThrowMemoryException();
    pData->nDataLength = 0;
    pData->nAllocLength = nAllocLength;
    pData->nRefs = 1;
    pData->nReserved = 0;
    pData->data()[0] = 0;
    return pData;
}

CStringData* KelFwReallocStringData(CStringData* pData, int nAllocLength)
{
    if (nAllocLength < 0 || nAllocLength > kMaxAllocLength)
        AfxThrowMemoryException();
    CStringData* pNew;
    if (nAllocLength <= kSmallBlockLength) {
        // Small blocks move: a fresh block and a copy cost less on the C
        // runtime's heap than its realloc, which looks for room in place first.
        pNew = static_cast<CStringData*>(malloc(BlockBytes(nAllocLength)));
        if (pNew == nullptr)
            AfxThrowMemoryException();
        // The header and the text with its NUL; the room behind is not text.
        const int nKeep = pData->nDataLength < nAllocLength ? pData->nDataLength : nAllocLength;
        memcpy(pNew, pData, BlockBytes(nKeep));
        free(pData);
    } else {
        pNew = static_cast<CStringData*>(realloc(pData, BlockBytes(nAllocLength)));
        if (pNew == nullptr)
            AfxThrowMemoryException();
    }
    pNew->nAllocLength = nAllocLength;
    if (pNew->nDataLength > nAllocLength) {
        pNew->nDataLength = nAllocLength;
        pNew->data()[nAllocLength] = 0;
    }
    return pNew;
}

void KelFwFreeStringData(CStringData* pData)
{
    if (pData != nullptr && !pData->IsLocked())
        free(pData);
}

BOOL KelFwFindResourceString(HINSTANCE hInst, UINT nID, const wchar_t** ppText, int* pnLength)
{
    // A string table is stored in blocks of 16 counted strings; block n holds
    // the ids 16(n-1) .. 16(n-1)+15. Ids are 16-bit: the system's loader
    // takes the low word of a larger one, and so does this one.
    nID &= 0xFFFF;
    HRSRC hRes = FindResourceW(hInst, MAKEINTRESOURCEW((nID >> 4) + 1), MAKEINTRESOURCEW(6) /* RT_STRING */);
    if (hRes == nullptr)
        return FALSE;
    HGLOBAL hGlobal = LoadResource(hInst, hRes);
    if (hGlobal == nullptr)
        return FALSE;
    const auto* p = static_cast<const WCHAR*>(LockResource(hGlobal));
    DWORD cbSize = SizeofResource(hInst, hRes);
    if (p == nullptr || !LiesInModule(hInst, p, cbSize))
        return FALSE;
    const WCHAR* pEnd = p + cbSize / sizeof(WCHAR);
    for (UINT i = 0; i < (nID & 15); ++i) {
        if (p >= pEnd)
            return FALSE;
        p += 1 + *p;
    }
    if (p >= pEnd || *p == 0 || p + 1 + *p > pEnd)
        return FALSE;
    *ppText = p + 1;
    *pnLength = *p;
    return TRUE;
}

int KelFwAnsiToWide(const char* psz, int nLength, wchar_t* pszDest, int nDestLength)
{
    if (psz == nullptr || nLength <= 0)
        return 0;
    return MultiByteToWideChar(CP_ACP, 0, psz, nLength, pszDest, nDestLength);
}

BSTR KelFwAllocSysString(const wchar_t* pch, int nLength)
{
    BSTR bstr = SysAllocStringLen(pch, static_cast<UINT>(nLength));
    if (bstr == nullptr)
        AfxThrowMemoryException();
    return bstr;
}

}  // extern "C"

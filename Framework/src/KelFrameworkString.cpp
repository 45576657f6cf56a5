// The string manager of the framework DLL: blocks on the C runtime heap.
#include "KelFrameworkString.h"
#include "KelFrameworkException.h"

#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <new>

#include <winternl.h>
#if !defined(__GNUC__)
#include <intrin.h>
#endif

namespace {

constexpr int kMaxAllocLength =
    (0x7FFFFFFF - static_cast<int>(sizeof(CStringData))) / static_cast<int>(sizeof(wchar_t)) - 1;

size_t BlockBytes(int nAllocLength)
{
    return sizeof(CStringData) + (static_cast<size_t>(nAllocLength) + 1) * sizeof(wchar_t);
}

// --- Small blocks ----------------------------------------------------------
//
// Most strings are short. Their blocks come in nine sizes from 32 to 2,048
// bytes, and each thread keeps up to 16 freed blocks of each size (about
// 70 KB at most) and hands them out again, so the common short string takes neither
// a call to the heap nor its lock. Any thread may free any block: a block is
// only ever a heap allocation, whichever thread's list it rests in.
//
// Blocks of 128 bytes and more (texts of 40 characters and more) are whole
// cache lines, each starting on a line of its own: two such strings, on two
// threads, never write to one line (a block of 142 bytes from the heap would
// share its first and last line with its neighbours, and threads loading
// texts into strings of their own would take those lines from each other on
// every write). Smaller blocks are taken from the heap as they are: there
// the room a line would waste is more than the text.

constexpr size_t kLine = 64;
constexpr int kSizes = 9;
constexpr size_t kSizeBytes[kSizes] = {32, 48, 64, 96, 128, 256, 512, 1024, 2048};
constexpr size_t kFirstAlignedBytes = 128;
constexpr int kCacheDepth = 16;

constexpr int SizeLength(int nSize)
{
    return static_cast<int>((kSizeBytes[nSize] - sizeof(CStringData)) / sizeof(wchar_t)) - 1;
}

// The size for a block of nAllocLength characters, or -1 for a large block.
int SizeFor(int nAllocLength)
{
    for (int i = 0; i < kSizes; ++i) {
        if (nAllocLength <= SizeLength(i)) {
            return i;
        }
    }
    return -1;
}

struct ThreadCache
{
    int nBlocks[kSizes];
    CStringData* blocks[kSizes][kCacheDepth];
};

// The slot of each thread's cache: null until the thread frees its first
// small block, kGone once the thread is ending (it then caches nothing).
DWORD g_dwCacheSlot = TLS_OUT_OF_INDEXES;
ThreadCache* const kGone = reinterpret_cast<ThreadCache*>(static_cast<ULONG_PTR>(1));
// Whether the slot can be read from the thread's TEB directly: TlsGetValue
// would also reset the thread's last error, which a string must not touch.
bool g_bDirectSlot = false;

void** DirectSlot()
{
    // The TEB's own address is at gs:0x30 (what NtCurrentTeb reads). GCC's
    // and clang's mingw intrinsic trips their array-bounds check, so they
    // read the segment themselves; another compiler takes the intrinsic.
#if defined(__GNUC__)
    BYTE* pTeb;
    __asm__("movq %%gs:0x30, %0" : "=r"(pTeb));
#else
    BYTE* pTeb = reinterpret_cast<BYTE*>(__readgsqword(0x30));
#endif
    return &reinterpret_cast<void**>(pTeb + offsetof(TEB, TlsSlots))[g_dwCacheSlot];
}

ThreadCache* CurrentCache()
{
    if (g_bDirectSlot) {
        return static_cast<ThreadCache*>(*DirectSlot());
    }
    if (g_dwCacheSlot == TLS_OUT_OF_INDEXES) {
        return kGone;
    }
    const DWORD dwError = GetLastError();
    void* p = TlsGetValue(g_dwCacheSlot);
    SetLastError(dwError);
    return static_cast<ThreadCache*>(p);
}

void SetCurrentCache(ThreadCache* pCache)
{
    const DWORD dwError = GetLastError();
    TlsSetValue(g_dwCacheSlot, pCache);
    SetLastError(dwError);
}

// A small block of size nSize, from 128 bytes aligned to a line; its offset
// from the start of the heap allocation is kept in nReserved.
CStringData* NewSmallBlock(int nSize)
{
    if (kSizeBytes[nSize] < kFirstAlignedBytes) {
        auto* pData = static_cast<CStringData*>(malloc(kSizeBytes[nSize]));
        if (pData != nullptr) {
            pData->nReserved = 0;
        }
        return pData;
    }
    // The heap's blocks start on 16 bytes: 48 more reach the next line.
    BYTE* pRaw = static_cast<BYTE*>(malloc(kSizeBytes[nSize] + kLine - 16));
    if (pRaw != nullptr && reinterpret_cast<ULONG_PTR>(pRaw) % 16 != 0) {
        free(pRaw);
        pRaw = static_cast<BYTE*>(malloc(kSizeBytes[nSize] + kLine - 1));
    }
    if (pRaw == nullptr) {
        return nullptr;
    }
    const size_t nShift = (kLine - reinterpret_cast<ULONG_PTR>(pRaw) % kLine) % kLine;
    auto* pData = reinterpret_cast<CStringData*>(pRaw + nShift);
    pData->nReserved = static_cast<int>(nShift);
    return pData;
}

void FreeBlock(CStringData* pData)
{
    free(reinterpret_cast<BYTE*>(pData) - pData->nReserved);
}

CStringData* AllocBlock(int nAllocLength)
{
    if (nAllocLength < 0 || nAllocLength > kMaxAllocLength)
        AfxThrowMemoryException();
    const int nSize = SizeFor(nAllocLength);
    CStringData* pData = nullptr;
    if (nSize >= 0) {
        ThreadCache* pCache = CurrentCache();
        if (pCache != nullptr && pCache != kGone && pCache->nBlocks[nSize] > 0) {
            pData = pCache->blocks[nSize][--pCache->nBlocks[nSize]];
        } else {
            pData = NewSmallBlock(nSize);
        }
        nAllocLength = SizeLength(nSize);
    } else {
        pData = static_cast<CStringData*>(malloc(BlockBytes(nAllocLength)));
        if (pData != nullptr) {
            pData->nReserved = 0;
        }
    }
    if (pData == nullptr)
        AfxThrowMemoryException();
    pData->nDataLength = 0;
    pData->nAllocLength = nAllocLength;
    pData->nRefs = 1;
    pData->data()[0] = 0;
    return pData;
}

void ReleaseBlock(CStringData* pData)
{
    const int nSize = SizeFor(pData->nAllocLength);
    if (nSize >= 0 && SizeLength(nSize) == pData->nAllocLength) {
        ThreadCache* pCache = CurrentCache();
        if (pCache == nullptr) {
            pCache = static_cast<ThreadCache*>(calloc(1, sizeof(ThreadCache)));
            if (pCache != nullptr) {
                SetCurrentCache(pCache);
            }
        }
        if (pCache != nullptr && pCache != kGone && pCache->nBlocks[nSize] < kCacheDepth) {
            pCache->blocks[nSize][pCache->nBlocks[nSize]++] = pData;
            return;
        }
    }
    FreeBlock(pData);
}

// Gives the ending thread's blocks back to the heap.
void EndThreadCache()
{
    if (g_dwCacheSlot == TLS_OUT_OF_INDEXES) {
        return;
    }
    ThreadCache* pCache = CurrentCache();
    SetCurrentCache(kGone);
    if (pCache == nullptr || pCache == kGone) {
        return;
    }
    for (int i = 0; i < kSizes; ++i) {
        for (int j = 0; j < pCache->nBlocks[i]; ++j) {
            FreeBlock(pCache->blocks[i][j]);
        }
    }
    free(pCache);
}

void StartThreadCaches()
{
    g_dwCacheSlot = TlsAlloc();
    if (g_dwCacheSlot == TLS_OUT_OF_INDEXES || g_dwCacheSlot >= 64) {
        return;
    }
    // The direct read must see what the system's call sees.
    void* const pProbe = &g_dwCacheSlot;
    TlsSetValue(g_dwCacheSlot, pProbe);
    g_bDirectSlot = *DirectSlot() == pProbe;
    TlsSetValue(g_dwCacheSlot, nullptr);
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
    return AllocBlock(nAllocLength);
}

CStringData* KelFwReallocStringData(CStringData* pData, int nAllocLength)
{
    if (nAllocLength < 0 || nAllocLength > kMaxAllocLength)
        AfxThrowMemoryException();
    if (SizeFor(nAllocLength) >= 0 || pData->nReserved != 0 || SizeFor(pData->nAllocLength) >= 0) {
        // A small block on either side: a new block and a copy of the text
        // (with its NUL; the room behind is not text).
        CStringData* pNew = AllocBlock(nAllocLength);
        const int nKeep = pData->nDataLength < pNew->nAllocLength ? pData->nDataLength : pNew->nAllocLength;
        memcpy(pNew->data(), pData->data(), static_cast<size_t>(nKeep) * sizeof(wchar_t));
        pNew->data()[nKeep] = 0;
        pNew->nDataLength = nKeep;
        ReleaseBlock(pData);
        return pNew;
    }
    auto* pNew = static_cast<CStringData*>(realloc(pData, BlockBytes(nAllocLength)));
    if (pNew == nullptr)
        AfxThrowMemoryException();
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
        ReleaseBlock(pData);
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

int KelFwFormatShort(wchar_t* pOut, int nRoom, const wchar_t* pszFormat, va_list args)
{
    int n = 0;
    const auto put = [&](wchar_t ch) {
        if (n >= nRoom)
            return false;
        pOut[n++] = ch;
        return true;
    };
    const auto putText = [&](const wchar_t* psz) {
        // As the runtime prints a null text.
        for (psz = psz != nullptr ? psz : L"(null)"; *psz != 0; ++psz) {
            if (!put(*psz))
                return false;
        }
        return true;
    };
    const auto putNumber = [&](unsigned long long nValue, bool bNegative) {
        wchar_t szDigits[24];
        int nDigits = 0;
        do {
            szDigits[nDigits++] = static_cast<wchar_t>(L'0' + nValue % 10);
            nValue /= 10;
        } while (nValue != 0);
        if (bNegative && !put(L'-'))
            return false;
        while (nDigits > 0) {
            if (!put(szDigits[--nDigits]))
                return false;
        }
        return true;
    };
    for (const wchar_t* p = pszFormat; *p != 0; ++p) {
        bool bDone;
        if (*p != L'%') {
            bDone = put(*p);
        } else {
            ++p;
            // "l" changes nothing for these on this platform: long is int.
            const bool bLong = *p == L'l' && (p[1] == L's' || p[1] == L'd' || p[1] == L'i' || p[1] == L'u');
            if (bLong)
                ++p;
            switch (*p) {
            case L'%':
                if (bLong)
                    return -1;
                bDone = put(L'%');
                break;
            case L'd':
            case L'i': {
                const int nValue = va_arg(args, int);
                bDone = putNumber(nValue < 0 ? 0ULL - static_cast<unsigned long long>(nValue)
                                             : static_cast<unsigned long long>(nValue),
                                  nValue < 0);
                break;
            }
            case L'u':
                bDone = putNumber(va_arg(args, unsigned int), false);
                break;
            case L's':
                bDone = putText(va_arg(args, const wchar_t*));
                break;
            default:
                // Flags, widths, precisions and every other conversion.
                return -1;
            }
        }
        if (!bDone)
            return -1;
    }
    if (n >= nRoom)
        return -1;
    pOut[n] = 0;
    return n;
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

// The framework DLL's entry point: each thread's cache of string blocks.
extern "C" BOOL WINAPI DllMain(HINSTANCE, DWORD dwReason, LPVOID)
{
    switch (dwReason) {
    case DLL_PROCESS_ATTACH:
        StartThreadCaches();
        break;
    case DLL_THREAD_DETACH:
        EndThreadCache();
        break;
    default:
        break;
    }
    return TRUE;
}

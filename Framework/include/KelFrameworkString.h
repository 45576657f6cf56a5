// The framework's wide-character string: CSimpleStringT / CStringT over wchar_t,
// used as CString.
//
// Layout: one pointer-sized member that points at the NUL-terminated UTF-16
// text; the bookkeeping (CStringData: length, capacity, reference count) lies
// just before the text. Copies share one buffer until one of them is changed
// (copy on write, reference count changed atomically); every in-place edit
// first gets a buffer of its own. The empty string is one shared, locked block
// that is never written or freed. NUL characters inside the length are kept;
// ReleaseBuffer(-1) recomputes the length as the offset of the first NUL.
//
// Blocks come from the framework DLL's string manager (the C runtime heap;
// each thread keeps a few freed short blocks for its next strings), so a
// string built in one module or thread may be changed or freed in another.
//
// Errors: a string that cannot get its block (out of memory, or a length past
// INT_MAX) raises CMemoryException* (KelFrameworkException.h; the catcher
// calls Delete()); SetAt outside the length raises CInvalidArgException*.
// Positions and counts of the extraction and search members are clamped:
// out of range gives a shorter or empty result, or -1 for "not found".
#pragma once

#include "KelFrameworkConfig.h"
#include "KelFrameworkTextSearch.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <cwchar>
#include <cwctype>
#include <oleauto.h>
#include <type_traits>

struct CStringData
{
    int nDataLength;      // characters in use, NUL excluded
    int nAllocLength;     // characters of room, NUL excluded
    volatile long nRefs;  // < 0: locked (the shared empty block)
    int nReserved;        // the block's offset in its heap allocation (0 unless aligned)

    wchar_t* data() { return reinterpret_cast<wchar_t*>(this + 1); }
    bool IsShared() const { return nRefs > 1; }
    bool IsLocked() const { return nRefs < 0; }
    // Neither shared nor locked: the one string holding it may write it.
    bool IsExclusive() const { return nRefs == 1; }
};
static_assert(sizeof(CStringData) == 16, "string header size");

// thread_local objects under g++ for Windows: their storage is emulated, and
// at a thread's end the runtime frees each thread's storage, then runs the
// destructors of its thread_local objects -- on freed memory -- because it
// keeps the two in per-thread keys and calls the keys' clean-ups in the order
// the keys were made: the storage's key first, made by the first access of a
// thread_local, then the destructors' key, made by the first registration of
// a destructor. A string (or any object) held in a thread_local then reads a
// heap block's free-list links as its own data and corrupts the heap. Making
// the destructors' key first, while the program starts and before any
// thread_local is touched, runs every thread_local destructor of every thread
// of the program before its storage goes. Every program that uses these
// strings does it once (an inline variable); it registers nothing else than
// one destructor that does nothing, for the starting thread.
#if defined(__MINGW32__) && defined(__GNUC__) && !defined(__clang__) && defined(__GLIBCXX__)
#include <cxxabi.h>
namespace KelFwThreadExit {
inline void Nothing(void*) noexcept {}
inline const int g_nDestructorsFirst = __cxxabiv1::__cxa_thread_atexit(&Nothing, nullptr, nullptr);
}  // namespace KelFwThreadExit
#endif

// The string manager: allocation of string blocks.
// KelFwAllocStringData: a block with room for nAllocLength characters plus NUL,
//   nRefs 1, length 0, text empty. Throws CMemoryException* when out of memory.
// KelFwReallocStringData: grows an unshared block in place or by moving it; the
//   old pointer is invalid afterwards. Throws CMemoryException* when out of memory
//   (the old block is then still valid).
// KelFwFreeStringData: frees a block whose count dropped to 0.
extern "C" {
KELFW_API CStringData* KelFwAllocStringData(int nAllocLength);
KELFW_API CStringData* KelFwReallocStringData(CStringData* pData, int nAllocLength);
KELFW_API void KelFwFreeStringData(CStringData* pData);
// The shared, locked block of the empty string; never freed.
KELFW_API CStringData* KelFwGetNilStringData();
// The same block as data: a string made empty reads its address from the
// import table instead of calling into the DLL.
// (Declared without a bound: its text lies behind the header, in the block.)
KELFW_API extern CStringData g_kelFwNilString[];
// String-table lookup of one string: *ppText points into the resource (not
// NUL-terminated), *pnLength is its length. FALSE when the string is absent
// (a string of length 0 counts as absent, as for the system's loader).
KELFW_API BOOL KelFwFindResourceString(HINSTANCE hInst, UINT nID, const wchar_t** ppText, int* pnLength);
// Formats the plainest formats (text, %%, %d, %i, %u, %s, each also with l)
// as the runtime's _vsnwprintf does, into nRoom characters with the NUL.
// Returns the length, or -1 when the result does not fit or the format asks
// for anything else: the runtime then formats it.
KELFW_API int KelFwFormatShort(wchar_t* pOut, int nRoom, const wchar_t* pszFormat, va_list args);
// Converts nLength bytes of narrow text in the ANSI code page; returns the
// number of wide characters written (pszDest may be null to measure).
KELFW_API int KelFwAnsiToWide(const char* psz, int nLength, wchar_t* pszDest, int nDestLength);
}

namespace KelFwText {

// Moves n characters from src to dst as memmove does (the two may overlap).
// Up to 64 characters are read whole, in a few overlapping pieces, before any
// is written, without a call into the runtime: the texts of a string table
// are mostly that short.
inline void MoveChars(wchar_t* dst, const wchar_t* src, size_t n) noexcept
{
    const size_t nBytes = n * sizeof(wchar_t);
#if KELFW_TEXT_SSE2
    char* d = reinterpret_cast<char*>(dst);
    const char* s = reinterpret_cast<const char*>(src);
#if defined(__GNUC__)
    // Inlined where the text is a short array and n a constant, g++ would
    // check the pieces of the sizes n rules out against the array: it is
    // told nothing of where the pointers point.
    __asm__("" : "+r"(d), "+r"(s));
#endif
    auto load = [](const char* p) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p)); };
    auto store = [](char* p, __m128i v) { _mm_storeu_si128(reinterpret_cast<__m128i*>(p), v); };
    if (nBytes >= 16 && nBytes <= 128) {
        const __m128i a = load(s);
        const __m128i z = load(s + nBytes - 16);
        if (nBytes <= 32) {
            store(d, a);
            store(d + nBytes - 16, z);
            return;
        }
        const __m128i b = load(s + 16);
        const __m128i y = load(s + nBytes - 32);
        if (nBytes <= 64) {
            store(d, a);
            store(d + 16, b);
            store(d + nBytes - 32, y);
            store(d + nBytes - 16, z);
            return;
        }
        const __m128i c = load(s + 32);
        const __m128i e = load(s + 48);
        const __m128i x = load(s + nBytes - 48);
        const __m128i w = load(s + nBytes - 64);
        store(d, a);
        store(d + 16, b);
        store(d + 32, c);
        store(d + 48, e);
        store(d + nBytes - 64, w);
        store(d + nBytes - 48, x);
        store(d + nBytes - 32, y);
        store(d + nBytes - 16, z);
        return;
    }
    if (nBytes >= 4 && nBytes < 16) {
        // Two pieces of 8 bytes, or of 4 under 8 bytes, one from each end.
        if (nBytes >= 8) {
            const __m128i a = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(s));
            const __m128i z = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(s + nBytes - 8));
            _mm_storel_epi64(reinterpret_cast<__m128i*>(d), a);
            _mm_storel_epi64(reinterpret_cast<__m128i*>(d + nBytes - 8), z);
        } else {
            const int a = _mm_cvtsi128_si32(_mm_loadu_si32(s));
            const int z = _mm_cvtsi128_si32(_mm_loadu_si32(s + nBytes - 4));
            _mm_storeu_si32(d, _mm_cvtsi32_si128(a));
            _mm_storeu_si32(d + nBytes - 4, _mm_cvtsi32_si128(z));
        }
        return;
    }
    if (nBytes == 2) {
        dst[0] = src[0];
        return;
    }
#endif
    memmove(dst, src, nBytes);
}

}  // namespace KelFwText

// Throw a new CMemoryException* / CInvalidArgException*; the catcher calls
// Delete() on it.
[[noreturn]] KELFW_API void AfxThrowMemoryException();
[[noreturn]] KELFW_API void AfxThrowInvalidArgException();

template <typename BaseType>
class CSimpleStringT
{
    static_assert(std::is_same<BaseType, wchar_t>::value, "only wide strings are supported");

public:
    typedef wchar_t XCHAR;
    typedef wchar_t* PXSTR;
    typedef const wchar_t* PCXSTR;

    CSimpleStringT() noexcept : m_pszData(NilText()) {}
    CSimpleStringT(const CSimpleStringT& src) noexcept : m_pszData(CloneData(src.GetData())->data()) {}
    // Takes the block over; src is left empty.
    CSimpleStringT(CSimpleStringT&& src) noexcept : m_pszData(src.m_pszData) { src.m_pszData = NilText(); }
    CSimpleStringT(PCXSTR psz) : CSimpleStringT() { SetString(psz); }
    CSimpleStringT(PCXSTR pch, int nLength) : CSimpleStringT() { SetString(pch, nLength); }
    ~CSimpleStringT() noexcept { Release(GetData()); }

    CSimpleStringT& operator=(const CSimpleStringT& src)
    {
        CStringData* pOld = GetData();
        CStringData* pNew = src.GetData();
        if (pOld != pNew) {
            m_pszData = CloneData(pNew)->data();
            Release(pOld);
        }
        return *this;
    }
    CSimpleStringT& operator=(CSimpleStringT&& src) noexcept
    {
        if (this != &src) {
            CStringData* pOld = GetData();
            m_pszData = src.m_pszData;
            src.m_pszData = NilText();
            Release(pOld);
        }
        return *this;
    }
    CSimpleStringT& operator=(PCXSTR psz)
    {
        SetString(psz);
        return *this;
    }
    CSimpleStringT& operator+=(const CSimpleStringT& str)
    {
        Append(str);
        return *this;
    }
    CSimpleStringT& operator+=(PCXSTR psz)
    {
        Append(psz);
        return *this;
    }
    CSimpleStringT& operator+=(wchar_t ch)
    {
        AppendChar(ch);
        return *this;
    }

    int GetLength() const noexcept { return GetData()->nDataLength; }
    int GetAllocLength() const noexcept { return GetData()->nAllocLength; }
    bool IsEmpty() const noexcept { return GetLength() == 0; }
    PCXSTR GetString() const noexcept { return m_pszData; }
    operator PCXSTR() const noexcept { return m_pszData; }

    // The character at a position inside the length.
    wchar_t GetAt(int iChar) const noexcept { return m_pszData[iChar]; }
    wchar_t operator[](int iChar) const noexcept { return m_pszData[iChar]; }
    // Sets one character inside the length (the buffer becomes the string's
    // own); a position outside raises CInvalidArgException*.
    void SetAt(int iChar, wchar_t ch)
    {
        int nLength = GetLength();
        if (iChar < 0 || iChar >= nLength)
            AfxThrowInvalidArgException();
        PXSTR p = GetBuffer();
        p[iChar] = ch;
        ReleaseBufferSetLength(nLength);
    }

    void Empty() noexcept
    {
        CStringData* pOld = GetData();
        if (pOld->nDataLength == 0)
            return;
        if (!pOld->IsExclusive()) {
            m_pszData = NilText();
            Release(pOld);
        } else {
            // Keep the block: the string is likely to be filled again.
            pOld->nDataLength = 0;
            m_pszData[0] = 0;
        }
    }

    // A writable buffer of the string's own with room for the current length
    // plus NUL (GetBuffer()) or for at least nMinBufferLength plus NUL; the
    // text is kept. Finish with ReleaseBuffer.
    PXSTR GetBuffer() { return PrepareWrite(GetLength()); }
    PXSTR GetBuffer(int nMinBufferLength)
    {
        return PrepareWrite(nMinBufferLength > GetLength() ? nMinBufferLength : GetLength());
    }
    // A buffer whose length is set to exactly nLength (negative counts as 0):
    // the first nLength characters kept where they existed, the characters
    // beyond the old length set to NUL, a NUL written after them.
    PXSTR GetBufferSetLength(int nLength)
    {
        if (nLength < 0)
            nLength = 0;
        int nOldLength = GetLength();
        PXSTR p = PrepareWrite(nLength);
        if (nLength > nOldLength)
            wmemset(p + nOldLength, 0, static_cast<size_t>(nLength - nOldLength));
        SetLengthRaw(nLength);
        return p;
    }
    // Ends writing into a buffer: nNewLength -1 sets the length to the offset
    // of the first NUL within the buffer's room. A length beyond the room is
    // cut to the room.
    void ReleaseBuffer(int nNewLength = -1)
    {
        CStringData* pData = GetData();
        if (pData->IsLocked())
            return;
        // Without a GetBuffer before, the block may still be shared: the other
        // copies must not see the new length.
        if (pData->IsShared()) {
            Fork(pData->nDataLength);
            pData = GetData();
        }
        if (nNewLength < 0) {
            nNewLength = static_cast<int>(wcsnlen(m_pszData, static_cast<size_t>(pData->nAllocLength)));
        } else if (nNewLength > pData->nAllocLength) {
            nNewLength = pData->nAllocLength;
        }
        SetLengthRaw(nNewLength);
    }
    void ReleaseBufferSetLength(int nNewLength) { ReleaseBuffer(nNewLength < 0 ? 0 : nNewLength); }
    void Preallocate(int nLength) { PrepareWrite(nLength); }
    // Shortens the string to nNewLength characters (0 <= nNewLength <= length).
    void Truncate(int nNewLength)
    {
        if (nNewLength >= GetLength())
            return;
        GetBuffer();
        SetLengthRaw(nNewLength < 0 ? 0 : nNewLength);
    }

    // Replaces the text by a NUL-terminated text (null: empty) or by nLength
    // characters of pszSrc (NULs kept). pszSrc may point into this string.
    void SetString(PCXSTR pszSrc) { SetString(pszSrc, pszSrc ? static_cast<int>(wcslen(pszSrc)) : 0); }
    void SetString(PCXSTR pszSrc, int nLength)
    {
        if (nLength <= 0 || pszSrc == nullptr) {
            Empty();
            return;
        }
        CStringData* pOld = GetData();
        if (pOld->IsExclusive() && nLength <= pOld->nAllocLength) {
            // Moved: the source may be a part of this very text.
            KelFwText::MoveChars(m_pszData, pszSrc, static_cast<size_t>(nLength));
            SetLengthRaw(nLength);
            return;
        }
        CStringData* pNew = KelFwAllocStringData(nLength);
        memcpy(pNew->data(), pszSrc, static_cast<size_t>(nLength) * sizeof(wchar_t));
        pNew->nDataLength = nLength;
        pNew->data()[nLength] = 0;
        m_pszData = pNew->data();
        Release(pOld);
    }

    void Append(PCXSTR pszSrc)
    {
        if (pszSrc)
            Append(pszSrc, static_cast<int>(wcslen(pszSrc)));
    }
    void Append(const CSimpleStringT& str) { Append(str.GetString(), str.GetLength()); }
    // Appends nLength characters; pszSrc may point into this string.
    void Append(PCXSTR pszSrc, int nLength)
    {
        if (nLength <= 0 || pszSrc == nullptr)
            return;
        CStringData* pData = GetData();
        const int nOldLength = pData->nDataLength;
        PXSTR p = m_pszData;
        if (!pData->IsExclusive() || nLength > pData->nAllocLength - nOldLength) {
            if (nLength > 0x7FFFFFFF - nOldLength)
                AfxThrowMemoryException();
            // Remember an offset, not a pointer: the buffer may move while growing.
            const PCXSTR pOldText = m_pszData;
            bool bSelf = pszSrc >= pOldText && pszSrc <= pOldText + nOldLength;
            ptrdiff_t nOffset = pszSrc - pOldText;
            p = GrowTo(nOldLength + nLength);
            if (bSelf)
                pszSrc = p + nOffset;
            pData = GetData();
        }
        memmove(p + nOldLength, pszSrc, static_cast<size_t>(nLength) * sizeof(wchar_t));
        pData->nDataLength = nOldLength + nLength;
        p[nOldLength + nLength] = 0;
    }
    void AppendChar(wchar_t ch)
    {
        CStringData* pData = GetData();
        const int nOldLength = pData->nDataLength;
        // A text built a character at a time mostly finds room in its block.
        if (!pData->IsExclusive() || pData->nAllocLength <= nOldLength) {
            if (nOldLength == 0x7FFFFFFF)
                AfxThrowMemoryException();
            GrowTo(nOldLength + 1);
            pData = GetData();
        }
        m_pszData[nOldLength] = ch;
        m_pszData[nOldLength + 1] = 0;
        pData->nDataLength = nOldLength + 1;
    }

    friend bool operator==(const CSimpleStringT& a, const CSimpleStringT& b) noexcept
    {
        return wcscmp(a.m_pszData, b.m_pszData) == 0;
    }

protected:
    CStringData* GetData() const noexcept { return reinterpret_cast<CStringData*>(m_pszData) - 1; }

    // Sets the length of an unshared block and writes the NUL after it.
    void SetLengthRaw(int nLength) noexcept
    {
        CStringData* pData = GetData();
        if (pData->IsLocked())
            return;
        pData->nDataLength = nLength;
        m_pszData[nLength] = 0;
    }

    // Makes the block the string's own with room for nLength characters plus
    // NUL, keeping min(length, nLength) characters. The length is unchanged
    // unless it exceeds the new room.
    PXSTR PrepareWrite(int nLength)
    {
        CStringData* pOld = GetData();
        if (!pOld->IsExclusive() || pOld->nAllocLength < nLength) {
            if (pOld->IsExclusive()) {
                Reallocate(GrowLength(pOld->nAllocLength, nLength));
            } else {
                Fork(nLength);
            }
        }
        return m_pszData;
    }
    // Room for nLength characters, growing geometrically so that repeated
    // appends cost amortised linear time; a text that leaves the empty or a
    // shared block starts with room for more than it needs at once.
    PXSTR GrowTo(int nLength)
    {
        CStringData* pOld = GetData();
        if (!pOld->IsExclusive()) {
            Fork(GrowLength(0, nLength));
        } else if (pOld->nAllocLength < nLength) {
            Reallocate(GrowLength(pOld->nAllocLength, nLength));
        }
        return m_pszData;
    }

private:
    // Small blocks double (and none is smaller than 64 bytes: a text built a
    // character at a time does not move at each of its first characters);
    // large ones grow by half.
    static int GrowLength(int nOldAlloc, int nNeeded) noexcept
    {
        const int kSmallest = 23;  // 16 bytes of header, 24 characters with the NUL
        long long n = nOldAlloc < 4096 ? 2LL * nOldAlloc + 9 : static_cast<long long>(nOldAlloc) + nOldAlloc / 2;
        if (n < kSmallest)
            n = kSmallest;
        if (n < nNeeded)
            n = nNeeded;
        if (n > 0x3FFFFFF0)
            n = nNeeded;
        return static_cast<int>(n);
    }
    static PXSTR NilText() noexcept { return g_kelFwNilString[0].data(); }
    void Fork(int nLength)
    {
        CStringData* pOld = GetData();
        int nOldLength = pOld->nDataLength;
        int nAlloc = nLength > nOldLength ? nLength : nOldLength;
        CStringData* pNew = KelFwAllocStringData(nAlloc);
        int nCopy = nOldLength < nAlloc ? nOldLength : nAlloc;
        memcpy(pNew->data(), m_pszData, static_cast<size_t>(nCopy) * sizeof(wchar_t));
        pNew->nDataLength = nCopy;
        pNew->data()[nCopy] = 0;
        m_pszData = pNew->data();
        Release(pOld);
    }
    void Reallocate(int nLength)
    {
        CStringData* pNew = KelFwReallocStringData(GetData(), nLength);
        m_pszData = pNew->data();
    }
    static CStringData* CloneData(CStringData* pData) noexcept
    {
        if (!pData->IsLocked())
            InterlockedIncrement(&pData->nRefs);
        return pData;
    }
    static void Release(CStringData* pData) noexcept
    {
        const long nRefs = pData->nRefs;
        if (nRefs < 0)
            return;
        // The only holder: no other string can reach the block to change its
        // count, so it is freed without the locked decrement.
        if (nRefs == 1 || InterlockedDecrement(&pData->nRefs) <= 0)
            KelFwFreeStringData(pData);
    }

    PXSTR m_pszData;
};

template <typename BaseType>
class CStringT : public CSimpleStringT<BaseType>
{
    typedef CSimpleStringT<BaseType> Base;

public:
    using Base::GetLength;
    using Base::GetString;
    using typename Base::PCXSTR;
    using typename Base::PXSTR;

    CStringT() noexcept {}
    CStringT(const CStringT& src) noexcept : Base(src) {}
    CStringT(const Base& src) noexcept : Base(src) {}
    CStringT(CStringT&& src) noexcept : Base(static_cast<Base&&>(src)) {}
    CStringT(Base&& src) noexcept : Base(static_cast<Base&&>(src)) {}
    CStringT(PCXSTR psz) : Base(psz) {}
    CStringT(PCXSTR pch, int nLength) : Base(pch, nLength) {}
    // nRepeat copies of ch (none when nRepeat < 1).
    CStringT(wchar_t ch, int nRepeat = 1)
    {
        if (nRepeat > 0) {
            PXSTR p = this->GetBuffer(nRepeat);
            for (int i = 0; i < nRepeat; ++i)
                p[i] = ch;
            this->ReleaseBufferSetLength(nRepeat);
        }
    }
    // Narrow text in the ANSI code page: up to its NUL, or nLength bytes.
    explicit CStringT(const char* psz) { AssignAnsi(psz, psz ? static_cast<int>(strlen(psz)) : 0); }
    CStringT(const char* pch, int nLength) { AssignAnsi(pch, nLength); }

    CStringT& operator=(const CStringT& src)
    {
        Base::operator=(src);
        return *this;
    }
    CStringT& operator=(const Base& src)
    {
        Base::operator=(src);
        return *this;
    }
    CStringT& operator=(CStringT&& src) noexcept
    {
        Base::operator=(static_cast<Base&&>(src));
        return *this;
    }
    CStringT& operator=(Base&& src) noexcept
    {
        Base::operator=(static_cast<Base&&>(src));
        return *this;
    }
    CStringT& operator=(PCXSTR psz)
    {
        this->SetString(psz);
        return *this;
    }
    CStringT& operator=(wchar_t ch)
    {
        this->SetString(&ch, 1);
        return *this;
    }
    CStringT& operator+=(const Base& str)
    {
        this->Append(str);
        return *this;
    }
    CStringT& operator+=(PCXSTR psz)
    {
        this->Append(psz);
        return *this;
    }
    CStringT& operator+=(wchar_t ch)
    {
        this->AppendChar(ch);
        return *this;
    }

    // Extraction, clamped: negative positions and counts count as 0, counts are
    // cut at the end.
    CStringT Left(int nCount) const
    {
        if (nCount < 0)
            nCount = 0;
        if (nCount >= GetLength())
            return *this;
        return CStringT(GetString(), nCount);
    }
    CStringT Right(int nCount) const
    {
        if (nCount < 0)
            nCount = 0;
        int nLength = GetLength();
        if (nCount >= nLength)
            return *this;
        return CStringT(GetString() + nLength - nCount, nCount);
    }
    CStringT Mid(int iFirst) const { return Mid(iFirst, GetLength()); }
    CStringT Mid(int iFirst, int nCount) const
    {
        if (iFirst < 0)
            iFirst = 0;
        if (nCount < 0)
            nCount = 0;
        int nLength = GetLength();
        if (iFirst > nLength)
            return CStringT();
        if (static_cast<long long>(iFirst) + nCount > nLength)
            nCount = nLength - iFirst;
        if (iFirst == 0 && nCount == nLength)
            return *this;
        return CStringT(GetString() + iFirst, nCount);
    }

    // First position >= iStart of ch, or -1 (also when iStart >= length).
    int Find(wchar_t ch, int iStart = 0) const noexcept
    {
        int nLength = GetLength();
        if (iStart < 0)
            iStart = 0;
        if (iStart >= nLength)
            return -1;
        const int nFound = KelFwText::ScanFor(GetString(), iStart, nLength, ch);
        return nFound < nLength ? nFound : -1;
    }
    // First position >= iStart of pszSub, or -1; -1 for a null text or iStart
    // beyond the length; an empty text is found at iStart. The search stops at
    // the first NUL, as a C-string search does.
    int Find(PCXSTR pszSub, int iStart = 0) const noexcept
    {
        if (pszSub == nullptr)
            return -1;
        int nLength = GetLength();
        if (iStart < 0)
            iStart = 0;
        if (iStart > nLength)
            return -1;
        if (*pszSub == 0)
            return iStart;  // not every runtime's wcsstr says so
        // Searched up to the length; a match counts only when no NUL lies
        // between the start and it (the pattern holds none). Looking for the
        // NUL first would read to the end on every call of a loop.
        const wchar_t* p = GetString();
        // Patterns are short: measured here rather than by a call.
        int nSub = 1;
        while (pszSub[nSub] != 0)
            ++nSub;
        if (nLength - iStart <= 32) {
            // A short text: one pass that stops at a NUL, without the setup
            // of the search for long texts.
            const int nLast = nLength - nSub;
            for (int i = iStart; i <= nLast; ++i) {
                i = KelFwText::ScanForEither(p, i, nLast + 1, pszSub[0], 0);
                if (i > nLast || p[i] == 0)
                    return -1;
                int k = 1;
                while (k < nSub && p[i + k] == pszSub[k])
                    ++k;
                if (k == nSub)
                    return i;
            }
            return -1;
        }
        const int nFound = KelFwText::Find(p, iStart, nLength, pszSub, nSub);
        if (nFound < 0 || KelFwText::ScanFor(p, iStart, nFound, 0) != nFound)
            return -1;
        return nFound;
    }
    // Last position of ch before the first NUL, or -1.
    int ReverseFind(wchar_t ch) const noexcept
    {
        const wchar_t* p = wcsrchr(GetString(), ch);
        return p && ch != 0 ? static_cast<int>(p - GetString()) : -1;
    }
    int FindOneOf(PCXSTR pszCharSet) const noexcept
    {
        if (pszCharSet == nullptr)
            return -1;
        const wchar_t* p = wcspbrk(GetString(), pszCharSet);
        return p ? static_cast<int>(p - GetString()) : -1;
    }

    // As the C runtime's wcscmp / _wcsicmp: up to the first NUL.
    int Compare(PCXSTR psz) const noexcept { return wcscmp(GetString(), psz); }
    int CompareNoCase(PCXSTR psz) const noexcept { return _wcsicmp(GetString(), psz); }

    CStringT& MakeUpper()
    {
        int nLength = GetLength();
        if (nLength > 0) {
            CharUpperBuffW(this->GetBuffer(), static_cast<DWORD>(nLength));
            this->ReleaseBufferSetLength(nLength);
        }
        return *this;
    }
    CStringT& MakeLower()
    {
        int nLength = GetLength();
        if (nLength > 0) {
            CharLowerBuffW(this->GetBuffer(), static_cast<DWORD>(nLength));
            this->ReleaseBufferSetLength(nLength);
        }
        return *this;
    }

    // Removes trailing white space, or trailing characters of pszTargets.
    CStringT& TrimRight()
    {
        int nLength = GetLength();
        int n = nLength;
        while (n > 0 && iswspace(GetString()[n - 1]))
            --n;
        if (n != nLength)
            this->Truncate(n);
        return *this;
    }
    CStringT& TrimRight(PCXSTR pszTargets)
    {
        if (pszTargets == nullptr || *pszTargets == 0)
            return *this;
        int nLength = GetLength();
        int n = nLength;
        while (n > 0 && wcschr(pszTargets, GetString()[n - 1]) != nullptr && GetString()[n - 1] != 0)
            --n;
        if (n != nLength)
            this->Truncate(n);
        return *this;
    }
    CStringT& TrimLeft()
    {
        int n = 0, nLength = GetLength();
        while (n < nLength && iswspace(GetString()[n]))
            ++n;
        if (n > 0)
            this->SetString(GetString() + n, nLength - n);
        return *this;
    }
    CStringT& Trim() { return TrimRight().TrimLeft(); }
    CStringT& TrimRight(wchar_t chTarget)
    {
        int n = GetLength();
        while (n > 0 && GetString()[n - 1] == chTarget)
            --n;
        if (n != GetLength())
            this->Truncate(n);
        return *this;
    }
    CStringT& TrimLeft(wchar_t chTarget)
    {
        int n = 0, nLength = GetLength();
        while (n < nLength && GetString()[n] == chTarget)
            ++n;
        if (n > 0)
            this->SetString(GetString() + n, nLength - n);
        return *this;
    }
    CStringT& TrimLeft(PCXSTR pszTargets)
    {
        if (pszTargets == nullptr || *pszTargets == 0)
            return *this;
        int n = 0, nLength = GetLength();
        while (n < nLength && GetString()[n] != 0 && wcschr(pszTargets, GetString()[n]) != nullptr)
            ++n;
        if (n > 0)
            this->SetString(GetString() + n, nLength - n);
        return *this;
    }
    CStringT& Trim(PCXSTR pszTargets) { return TrimRight(pszTargets).TrimLeft(pszTargets); }
    CStringT& Trim(wchar_t chTarget) { return TrimRight(chTarget).TrimLeft(chTarget); }

    // Inserts before position iIndex (clamped to 0..length); returns the new
    // length. The text may be a part of this string.
    int Insert(int iIndex, PCXSTR psz)
    {
        int nLength = GetLength();
        if (iIndex < 0)
            iIndex = 0;
        if (iIndex > nLength)
            iIndex = nLength;
        int nInsert = psz ? static_cast<int>(wcslen(psz)) : 0;
        if (nInsert == 0)
            return nLength;
        // Take a copy first: the text may lie in this string's own buffer.
        CStringT strInsert(psz, nInsert);
        if (nInsert > 0x7FFFFFFF - nLength)
            AfxThrowMemoryException();
        PXSTR p = this->GetBuffer(nLength + nInsert);
        wmemmove(p + iIndex + nInsert, p + iIndex, static_cast<size_t>(nLength - iIndex));
        wmemcpy(p + iIndex, strInsert.GetString(), static_cast<size_t>(nInsert));
        this->ReleaseBufferSetLength(nLength + nInsert);
        return nLength + nInsert;
    }
    int Insert(int iIndex, wchar_t ch)
    {
        wchar_t sz[2] = {ch, 0};
        if (ch == 0)
            return GetLength();
        return Insert(iIndex, sz);
    }
    // Removes up to nCount characters from iIndex; returns the new length.
    int Delete(int iIndex, int nCount = 1)
    {
        int nLength = GetLength();
        if (iIndex < 0)
            iIndex = 0;
        if (nCount <= 0 || iIndex >= nLength)
            return nLength;
        if (nCount > nLength - iIndex)
            nCount = nLength - iIndex;
        PXSTR p = this->GetBuffer();
        wmemmove(p + iIndex, p + iIndex + nCount, static_cast<size_t>(nLength - iIndex - nCount));
        this->ReleaseBufferSetLength(nLength - nCount);
        return nLength - nCount;
    }
    // Replaces every chOld by chNew; returns the number replaced.
    int Replace(wchar_t chOld, wchar_t chNew)
    {
        if (chOld == chNew)
            return 0;
        int nLength = GetLength();
        int nCount = 0;
        if (Find(chOld) < 0)
            return 0;
        PXSTR p = this->GetBuffer();
        for (int i = 0; i < nLength; ++i) {
            if (p[i] == chOld) {
                p[i] = chNew;
                ++nCount;
            }
        }
        this->ReleaseBufferSetLength(nLength);
        return nCount;
    }
    // Replaces every occurrence of pszOld (not empty) by pszNew (null: empty);
    // the replaced text is not searched again. Returns the number replaced.
    int Replace(PCXSTR pszOld, PCXSTR pszNew)
    {
        if (pszOld == nullptr || *pszOld == 0)
            return 0;
        int nOld = static_cast<int>(wcslen(pszOld));
        int nLength = GetLength();
        int nCount = 0;
        for (int i = Find(pszOld); i >= 0; i = Find(pszOld, i + nOld))
            ++nCount;
        if (nCount == 0)
            return 0;
        CStringT strResult;
        strResult.Preallocate(nLength);
        int nPos = 0;
        for (int i = Find(pszOld); i >= 0; i = Find(pszOld, nPos)) {
            strResult.Append(GetString() + nPos, i - nPos);
            strResult.Append(pszNew);
            nPos = i + nOld;
        }
        strResult.Append(GetString() + nPos, nLength - nPos);
        *this = strResult;
        return nCount;
    }
    // Removes every chRemove; returns the number removed.
    int Remove(wchar_t chRemove)
    {
        int nLength = GetLength();
        if (Find(chRemove) < 0)
            return 0;
        PXSTR p = this->GetBuffer();
        int n = 0;
        for (int i = 0; i < nLength; ++i) {
            if (p[i] != chRemove)
                p[n++] = p[i];
        }
        this->ReleaseBufferSetLength(n);
        return nLength - n;
    }
    CStringT& MakeReverse()
    {
        int nLength = GetLength();
        if (nLength > 1) {
            PXSTR p = this->GetBuffer();
            for (int i = 0, j = nLength - 1; i < j; ++i, --j) {
                wchar_t t = p[i];
                p[i] = p[j];
                p[j] = t;
            }
            this->ReleaseBufferSetLength(nLength);
        }
        return *this;
    }
    // The leading characters that are (SpanIncluding) or are not
    // (SpanExcluding) in pszCharSet.
    CStringT SpanIncluding(PCXSTR pszCharSet) const
    {
        return pszCharSet ? Left(static_cast<int>(wcsspn(GetString(), pszCharSet))) : CStringT();
    }
    CStringT SpanExcluding(PCXSTR pszCharSet) const
    {
        return pszCharSet ? Left(static_cast<int>(wcscspn(GetString(), pszCharSet))) : *this;
    }
    // The next token from iStart, skipping leading delimiters; iStart moves
    // past it, or becomes -1 (with an empty result) when no token is left.
    CStringT Tokenize(PCXSTR pszTokens, int& iStart) const
    {
        int nLength = GetLength();
        if (iStart < 0 || iStart >= nLength) {
            iStart = -1;
            return CStringT();
        }
        if (pszTokens == nullptr || *pszTokens == 0) {
            CStringT strRest = Mid(iStart);
            iStart = nLength;
            return strRest;
        }
        PCXSTR p = GetString() + iStart;
        int nSkip = static_cast<int>(wcsspn(p, pszTokens));
        if (iStart + nSkip >= nLength || p[nSkip] == 0) {
            iStart = -1;
            return CStringT();
        }
        int nToken = static_cast<int>(wcscspn(p + nSkip, pszTokens));
        CStringT strToken(p + nSkip, nToken);
        iStart += nSkip + nToken + 1;
        return strToken;
    }
    // Gives back room beyond the length.
    void FreeExtra()
    {
        if (this->GetAllocLength() > GetLength()) {
            CStringT strCopy(GetString(), GetLength());
            *this = strCopy;
        }
    }

    // printf-style formatting with the Windows runtime's wide conventions
    // (%s is a wide string).
    void __cdecl Format(PCXSTR pszFormat, ...)
    {
        va_list args;
        va_start(args, pszFormat);
        FormatV(pszFormat, args);
        va_end(args);
    }
    void FormatV(PCXSTR pszFormat, va_list args)
    {
        if (pszFormat == nullptr) {
            this->Empty();
            return;
        }
        {
            // Most results are short: one pass into a buffer on the stack and
            // one copy, instead of a pass to measure and another to write. The
            // plainest formats the framework writes itself, the rest the
            // runtime; a result that fits neither way is measured.
            wchar_t szShort[256];
            va_list argsShort;
            va_copy(argsShort, args);
            int nShort = KelFwFormatShort(szShort, 256, pszFormat, argsShort);
            va_end(argsShort);
            if (nShort < 0) {
                va_copy(argsShort, args);
                nShort = _vsnwprintf(szShort, 256, pszFormat, argsShort);
                va_end(argsShort);
            }
            if (nShort >= 0 && nShort < 256) {
                this->SetString(szShort, nShort);
                return;
            }
        }
        va_list argsCount;
        va_copy(argsCount, args);
        int nLength = _vscwprintf(pszFormat, argsCount);
        va_end(argsCount);
        // A result the runtime cannot count (a width or precision beyond what
        // an int holds) is one over the size limit: the string stays as it is.
        if (nLength < 0)
            AfxThrowMemoryException();
        if (nLength == 0) {
            this->Empty();
            return;
        }
        // Format into a new block, not into this string's own: an argument may
        // be this very text (s.Format(L"%s!", s.GetString())).
        CStringT strResult;
        PXSTR p = strResult.GetBuffer(nLength);
        _vsnwprintf(p, static_cast<size_t>(nLength) + 1, pszFormat, args);
        strResult.ReleaseBufferSetLength(nLength);
        *this = static_cast<CStringT&&>(strResult);
    }

    // Loads string nID of the module's string table; non-zero when found.
    BOOL LoadStringW(HINSTANCE hInstance, UINT nID)
    {
        const wchar_t* pText = nullptr;
        int nLength = 0;
        if (!KelFwFindResourceString(hInstance, nID, &pText, &nLength))
            return FALSE;
        this->SetString(pText, nLength);
        return TRUE;
    }

    // A BSTR of the whole length (embedded NULs kept); the caller frees it.
    BSTR AllocSysString() const;

    friend CStringT operator+(const CStringT& a, const CStringT& b)
    {
        CStringT s(a);
        s += b;
        return s;
    }
    friend CStringT operator+(const CStringT& a, PCXSTR b)
    {
        CStringT s(a);
        s += b;
        return s;
    }
    friend CStringT operator+(PCXSTR a, const CStringT& b)
    {
        CStringT s(a);
        s += b;
        return s;
    }
    friend CStringT operator+(const CStringT& a, wchar_t b)
    {
        CStringT s(a);
        s += b;
        return s;
    }
    friend bool operator==(const CStringT& a, const CStringT& b) noexcept { return a.Compare(b) == 0; }
    friend bool operator==(const CStringT& a, PCXSTR b) noexcept { return a.Compare(b) == 0; }
    friend bool operator==(PCXSTR a, const CStringT& b) noexcept { return b.Compare(a) == 0; }
    friend bool operator!=(const CStringT& a, const CStringT& b) noexcept { return a.Compare(b) != 0; }
    friend bool operator!=(const CStringT& a, PCXSTR b) noexcept { return a.Compare(b) != 0; }
    friend bool operator!=(PCXSTR a, const CStringT& b) noexcept { return b.Compare(a) != 0; }
    friend bool operator<(const CStringT& a, const CStringT& b) noexcept { return a.Compare(b) < 0; }

private:
    void AssignAnsi(const char* pch, int nLength)
    {
        if (pch == nullptr || nLength <= 0)
            return;
        int nWide = KelFwAnsiToWide(pch, nLength, nullptr, 0);
        if (nWide <= 0)
            return;
        PXSTR p = this->GetBuffer(nWide);
        KelFwAnsiToWide(pch, nLength, p, nWide);
        this->ReleaseBufferSetLength(nWide);
    }
};

extern "C" KELFW_API BSTR KelFwAllocSysString(const wchar_t* pch, int nLength);

template <typename BaseType>
inline BSTR CStringT<BaseType>::AllocSysString() const
{
    return KelFwAllocSysString(GetString(), GetLength());
}

typedef CStringT<wchar_t> CString;
typedef CStringT<wchar_t> CStringW;
static_assert(sizeof(CString) == sizeof(void*), "a CString is one pointer");

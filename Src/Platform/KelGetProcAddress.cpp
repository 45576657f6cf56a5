#include "KelPlatform.h"

#include <KelFrameworkException.h>

#include <KelFrameworkTextSearch.h>

#include <climits>
#include <cstdint>
#include <cstdlib>

namespace {

// The converted name: in the frame while it fits, else in a zero-filled heap
// block that is freed on every way out.
class NarrowName
{
public:
    NarrowName() = default;
    ~NarrowName() { std::free(m_pHeap); }
    NarrowName(const NarrowName&) = delete;
    NarrowName& operator=(const NarrowName&) = delete;

    // Room for nBytes; the previous contents are not kept.
    char* Reserve(int nBytes)
    {
        if (nBytes <= static_cast<int>(sizeof(m_frame))) {
            m_nSize = nBytes;
            return m_frame;
        }
        void* pNew = std::calloc(static_cast<size_t>(nBytes), 1);
        if (pNew == nullptr)
            AfxThrowMemoryException();
        std::free(m_pHeap);
        m_pHeap = static_cast<char*>(pNew);
        m_nSize = nBytes;
        return m_pHeap;
    }
    int Size() const { return m_nSize; }

private:
    char m_frame[128];
    char* m_pHeap = nullptr;
    int m_nSize = 0;
};

const size_t kAsciiFrame = 128;

// Copies one character of a name: 1 when it was the terminator, -1 when it
// is no ASCII (and nothing was copied), 0 otherwise.
inline int NarrowChar(wchar_t ch, char* pOut)
{
    if (ch >= 0x80)
        return -1;
    *pOut = static_cast<char>(ch);
    return ch == 0 ? 1 : 0;
}

// Copies an ASCII name of fewer than kAsciiFrame characters, terminator
// included, into szOut; false for a longer name or one with another
// character. Eight characters at a time where the name is 16-byte aligned:
// an aligned load never reaches into a page the name does not touch.
bool NarrowAscii(const wchar_t* psz, char* szOut)
{
    size_t i = 0;
#if KELFW_TEXT_SSE2
    for (; i < kAsciiFrame && (reinterpret_cast<uintptr_t>(psz + i) & 15) != 0; ++i) {
        const int nEnd = NarrowChar(psz[i], szOut + i);
        if (nEnd != 0)
            return nEnd > 0;
    }
    const __m128i zero = _mm_setzero_si128();
    const __m128i high = _mm_set1_epi16(static_cast<short>(0xFF80));
    for (; i + 8 <= kAsciiFrame; i += 8) {
        const __m128i v = _mm_load_si128(reinterpret_cast<const __m128i*>(psz + i));
        // Two mask bits per character.
        const unsigned nNul = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi16(v, zero)));
        const unsigned nWide =
            ~static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi16(_mm_and_si128(v, high), zero))) & 0xFFFFu;
        // Only the characters up to the first NUL count.
        const unsigned nUpTo = nNul != 0 ? (nNul ^ (nNul - 1)) : 0xFFFFu;
        if ((nWide & nUpTo) != 0)
            return false;
        _mm_storel_epi64(reinterpret_cast<__m128i*>(szOut + i), _mm_packus_epi16(v, zero));
        if (nNul != 0)
            return true;
    }
#endif
    for (; i < kAsciiFrame; ++i) {
        const int nEnd = NarrowChar(psz[i], szOut + i);
        if (nEnd != 0)
            return nEnd > 0;
    }
    return false;
}

[[noreturn]] void ThrowLastError()
{
    const HRESULT hr = HRESULT_FROM_WIN32(GetLastError());
    if (hr == E_OUTOFMEMORY)
        AfxThrowMemoryException();
    AfxThrowOleException(hr);
}

}  // namespace

FARPROC KelGetProcAddress(HMODULE hModule, const wchar_t* pszProcName)
{
    // An ordinal (null included) is no text: it goes through as it is.
    if (IS_INTRESOURCE(pszProcName))
        return GetProcAddress(hModule, reinterpret_cast<LPCSTR>(pszProcName));

    // An ASCII name has the same bytes in every ANSI code page: narrowing it
    // needs no conversion. Exported names nearly always are ASCII.
    char szAscii[kAsciiFrame];
    if (NarrowAscii(pszProcName, szAscii))
        return GetProcAddress(hModule, szAscii);

    // lstrlenW is at most INT_MAX, so the unit count cannot overflow in 64 bits;
    // the byte count is capped at what WideCharToMultiByte can be offered.
    const long long nUnits = static_cast<long long>(lstrlenW(pszProcName)) + 1;
    const long long nOffer = nUnits * 4;
    NarrowName name;
    char* pszName = name.Reserve(nOffer > INT_MAX ? INT_MAX : static_cast<int>(nOffer));
    int nWritten =
        WideCharToMultiByte(CP_ACP, 0, pszProcName, static_cast<int>(nUnits), pszName, name.Size(), nullptr, nullptr);
    if (nWritten == 0 && GetLastError() == ERROR_INSUFFICIENT_BUFFER) {
        const int nNeeded =
            WideCharToMultiByte(CP_ACP, 0, pszProcName, static_cast<int>(nUnits), nullptr, 0, nullptr, nullptr);
        if (nNeeded > 0) {
            pszName = name.Reserve(nNeeded);
            nWritten = WideCharToMultiByte(CP_ACP, 0, pszProcName, static_cast<int>(nUnits), pszName, name.Size(),
                                           nullptr, nullptr);
        }
    }
    if (nWritten == 0)
        ThrowLastError();
    return GetProcAddress(hModule, pszName);
}

// Text search in time linear in the text and pattern lengths, shared by the
// framework's string and every string class built on it.
//
// The ordinary search looks for the pattern's first character eight at a
// time and compares from there: fastest on ordinary text, but text length x
// pattern length on contrived input (a^1023 b in a run of a's). It counts the
// characters it compares, and once that count runs ahead of the text it has
// passed, it goes on with a prefix-function (Knuth-Morris-Pratt) search from
// where it stands, which never compares a text character more than twice.
// The results are those of the plain search: the first position of the
// pattern at or after the start.
#pragma once

#include <cwchar>
#include <new>

#if defined(__SSE2__) || defined(_M_X64)
#include <emmintrin.h>
#define KELFW_TEXT_SSE2 1
#else
#define KELFW_TEXT_SSE2 0
#endif

namespace KelFwText {

static_assert(sizeof(wchar_t) == 2, "the text is UTF-16 code units");

#if KELFW_TEXT_SSE2
// The index of the lowest set bit of each byte value (0 for 0, unused).
struct FirstBitTable
{
    unsigned char v[256];
    constexpr FirstBitTable() : v()
    {
        for (int i = 1; i < 256; ++i) {
            int n = 0;
            while (((i >> n) & 1) == 0) {
                ++n;
            }
            v[i] = static_cast<unsigned char>(n);
        }
    }
    constexpr int operator[](int i) const { return v[i]; }
};
inline constexpr FirstBitTable kFirstBit;
#endif

// First position in [nFrom, nEnd) holding ch, or nEnd. The runtime's wmemchr
// goes one character at a time; eight at a time matters on long texts.
inline int ScanFor(const wchar_t* p, int nFrom, int nEnd, wchar_t ch)
{
    int i = nFrom;
#if KELFW_TEXT_SSE2
    const __m128i needle = _mm_set1_epi16(static_cast<short>(ch));
    for (; i + 8 <= nEnd; i += 8) {
        const __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i));
        const int mask = _mm_movemask_epi8(_mm_cmpeq_epi16(block, needle));
        if (mask != 0) {
            // Two mask bits per character; the lowest set one is the first hit.
            const int nLow = mask & 0xFF;
            return i + (nLow != 0 ? kFirstBit[nLow] : 8 + kFirstBit[mask >> 8]) / 2;
        }
    }
#endif
    for (; i < nEnd; ++i) {
        if (p[i] == ch) {
            return i;
        }
    }
    return nEnd;
}

// First position in [nFrom, nEnd) holding ch1 or ch2, or nEnd.
inline int ScanForEither(const wchar_t* p, int nFrom, int nEnd, wchar_t ch1, wchar_t ch2)
{
    int i = nFrom;
#if KELFW_TEXT_SSE2
    const __m128i needle1 = _mm_set1_epi16(static_cast<short>(ch1));
    const __m128i needle2 = _mm_set1_epi16(static_cast<short>(ch2));
    for (; i + 8 <= nEnd; i += 8) {
        const __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i));
        const __m128i hits = _mm_or_si128(_mm_cmpeq_epi16(block, needle1), _mm_cmpeq_epi16(block, needle2));
        const int mask = _mm_movemask_epi8(hits);
        if (mask != 0) {
            const int nLow = mask & 0xFF;
            return i + (nLow != 0 ? kFirstBit[nLow] : 8 + kFirstBit[mask >> 8]) / 2;
        }
    }
#endif
    for (; i < nEnd; ++i) {
        if (p[i] == ch1 || p[i] == ch2) {
            return i;
        }
    }
    return nEnd;
}

// The prefix function of a pattern: Border(i) is the length of the longest
// proper prefix of pat[0, i] that is also its suffix. Short patterns keep the
// table in the object; a long one's table is on the heap, and Ok() is false
// when that could not be had.
class Matcher
{
public:
    Matcher(const wchar_t* pat, int m) : m_pat(pat), m_m(m), m_border(m <= kInline ? m_inline : nullptr)
    {
        if (m_border == nullptr) {
            m_heap = new (std::nothrow) int[static_cast<size_t>(m)];
            m_border = m_heap;
            if (m_border == nullptr) {
                return;
            }
        }
        if (m <= 0) {
            return;
        }
        m_border[0] = 0;
        int q = 0;
        for (int i = 1; i < m; ++i) {
            while (q > 0 && pat[i] != pat[q]) {
                q = m_border[q - 1];
            }
            if (pat[i] == pat[q]) {
                ++q;
            }
            m_border[i] = q;
        }
    }
    ~Matcher() { delete[] m_heap; }
    Matcher(const Matcher&) = delete;
    Matcher& operator=(const Matcher&) = delete;

    bool Ok() const { return m_border != nullptr; }
    int Length() const { return m_m; }
    const wchar_t* Pattern() const { return m_pat; }

    // The state after ch when the last q characters matched the pattern's
    // first q (0 <= q < m): how many of its first characters match now.
    int Step(int q, wchar_t ch) const
    {
        while (q > 0 && m_pat[q] != ch) {
            q = m_border[q - 1];
        }
        return m_pat[q] == ch ? q + 1 : 0;
    }

    // The state after reading p[nFrom, nEnd) from state q, stopping at the
    // first full match: *pnStop is one past its last character, or nEnd.
    int Run(const wchar_t* p, int nFrom, int nEnd, int q, int* pnStop) const
    {
        int i = nFrom;
        while (i < nEnd) {
            if (q == 0) {
                // Nothing matched: skip to the next first character fast.
                i = ScanFor(p, i, nEnd, m_pat[0]);
                if (i == nEnd) {
                    break;
                }
            }
            q = Step(q, p[i]);
            ++i;
            if (q == m_m) {
                break;
            }
        }
        *pnStop = i;
        return q;
    }

    // First position >= nFrom of the pattern in p[0, nEnd), or -1.
    int Find(const wchar_t* p, int nFrom, int nEnd) const
    {
        int nStop = 0;
        return Run(p, nFrom, nEnd, 0, &nStop) == m_m ? nStop - m_m : -1;
    }

private:
    static constexpr int kInline = 64;

    const wchar_t* m_pat;
    int m_m;
    int m_inline[kInline];
    int* m_heap = nullptr;
    int* m_border;
};

// First position >= nFrom of the m-character pattern (m >= 1) in p[0, nEnd),
// or -1. Allocates only for a long pattern on contrived text; when that
// allocation fails, the ordinary search goes on: slower, same result.
inline int Find(const wchar_t* p, int nFrom, int nEnd, const wchar_t* pat, int m)
{
    const wchar_t first = pat[0];
    const int nLast = nEnd - m;  // last start that still fits
    // Characters compared beyond the first of each candidate, against what
    // the prefix-function search would need for the text passed so far.
    long long nWork = 0;
    const long long nAllowance = 2LL * m + 64;
    for (int i = nFrom; i <= nLast; ++i) {
        i = ScanFor(p, i, nLast + 1, first);
        if (i > nLast) {
            return -1;
        }
        int k = 1;
        while (k < m && p[i + k] == pat[k]) {
            ++k;
        }
        if (k == m) {
            return i;
        }
        nWork += k;
        if (nWork > nAllowance + 4LL * (i - nFrom)) {
            // No match starts at or before i.
            const Matcher matcher(pat, m);
            if (matcher.Ok()) {
                return matcher.Find(p, i + 1, nEnd);
            }
            nWork = -(1LL << 62);
        }
    }
    return -1;
}

}  // namespace KelFwText

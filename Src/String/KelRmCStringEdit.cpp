// KelRmCString: editing at a position, search, and removing or replacing by
// content.
//
// The content operations are defined as "repeat: find the first occurrence,
// edit it". Done that way they are quadratic, so each is built here as one
// pass over the text with exactly the same results:
//  - Replace of a character: the replaced places no longer hold the character,
//    so searching again from 0 finds the next one to the right.
//  - Replace of a text: the search goes on after the inserted text, i.e. at the
//    end of the old occurrence in the original text: an ordinary left-to-right,
//    non-overlapping replacement.
//  - Remove of a text: removing an occurrence can only create a new one that
//    spans the join, starting within the last len-1 characters kept. Checking
//    the join after each removal, before looking further right, removes the
//    same occurrences in the same order as restarting from 0. The check
//    follows the pattern's prefix function, so it costs the characters it
//    reads, never len x len.
// Edits that move a tail end, like the rest of the class, by recomputing the
// length up to the first NUL, so an embedded NUL cuts the string as soon as an
// occurrence is removed or replaced in front of it.
#include "KelRmCString.h"

#include <KelFrameworkTextSearch.h>

#include <KelFrameworkException.h>

#include <climits>
#include <cwchar>
#include <functional>
#include <new>
#include <vector>

namespace {

static_assert(sizeof(wchar_t) == 2, "the text is UTF-16 code units");

int TextLength(const wchar_t* psz)
{
    size_t n = psz ? wcslen(psz) : 0;
    if (n > static_cast<size_t>(INT_MAX)) {
        AfxThrowMemoryException();
    }
    return static_cast<int>(n);
}

// A text argument that stays valid and unchanged while the string is edited:
// a text that lies inside the string's own block is copied first, so that an
// edit gives the result it gives for a separate copy of the text.
class KelStableText
{
public:
    KelStableText(const CString& owner, const wchar_t* psz) : m_psz(psz ? psz : L"")
    {
        const wchar_t* pBegin = owner.GetString();
        const wchar_t* pEnd = pBegin + owner.GetAllocLength() + 1;
        std::less_equal<const wchar_t*> le;
        if (psz != nullptr && le(pBegin, psz) && !le(pEnd, psz)) {
            m_copy = psz;
            m_psz = m_copy.GetString();
        }
        m_nLength = TextLength(m_psz);
    }
    KelStableText(const KelStableText&) = delete;
    KelStableText& operator=(const KelStableText&) = delete;

    const wchar_t* Get() const { return m_psz; }
    int Length() const { return m_nLength; }

private:
    CString m_copy;
    const wchar_t* m_psz;
    int m_nLength;
};

// Room check for a string that grows: the framework counts in int.
int GrownLength(long long nLength)
{
    if (nLength > INT_MAX - 16) {
        AfxThrowMemoryException();
    }
    return static_cast<int>(nLength);
}

using KelFwText::ScanFor;

// Copies n characters to a lower address or to a separate block; the ranges
// may overlap when dst < src. The content operations move many short pieces,
// where a call into the runtime's memmove costs more than the copy.
inline void MoveDown(wchar_t* dst, const wchar_t* src, int n)
{
    if (dst == src || n <= 0) {
        return;
    }
    if (n >= 256) {
        wmemmove(dst, src, static_cast<size_t>(n));
        return;
    }
    int i = 0;
#if KELFW_TEXT_SSE2
    // Every store ends before the next load starts, since dst < src.
    for (; i + 8 <= n; i += 8) {
        _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + i),
                         _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + i)));
    }
#endif
    for (; i < n; ++i) {
        dst[i] = src[i];
    }
}

// Moves src[r, nTo) down behind the text written so far, p[0, w); returns
// the new end of the written text. src is p itself when compacting in place.
inline int KeepRun(wchar_t* p, int w, const wchar_t* src, int r, int nTo)
{
    MoveDown(p + w, src + r, nTo - r);
    return w + nTo - r;
}

// Ends an in-place compaction: the unexamined rest p[r, nEnd) follows the
// kept text p[0, w), and the string ends behind it.
void EndCompaction(CString& str, wchar_t* p, int w, int r, int nEnd)
{
    p[KeepRun(p, w, p, r, nEnd)] = L'\0';
    str.ReleaseBuffer(-1);
}

// First position >= nFrom of the m-character pattern in p[0, nEnd), or -1.
inline int FindIn(const wchar_t* p, int nFrom, int nEnd, const wchar_t* pszPat, int m)
{
    return KelFwText::Find(p, nFrom, nEnd, pszPat, m);
}

bool Unbounded(int nMaxCount)
{
    // The running count is compared for equality: a negative bound is never met.
    return nMaxCount < 0;
}

}  // namespace

// --- Editing at a position (buffer positions) --------------------------------

void KelRmCString::SetAt(int nPos, wchar_t ch)
{
    if (nPos >= 0 && nPos < GetLength()) {
        CString::SetAt(nPos, ch);
    }
}

void KelRmCString::SetAt(int nPos, const wchar_t* pszText)
{
    if (nPos >= 0 && nPos < GetLength()) {
        KelStableText text(*this, pszText);
        Delete(nPos);
        Insert(nPos, text.Get());
    }
}

void KelRmCString::MakeLowerAt(int nPos)
{
    if (nPos >= 0 && nPos < GetLength()) {
        wchar_t* p = GetBuffer();
        CharLowerBuffW(p + nPos, 1);
        ReleaseBuffer(-1);
    }
}

void KelRmCString::MakeUpperAt(int nPos)
{
    if (nPos >= 0 && nPos < GetLength()) {
        wchar_t* p = GetBuffer();
        CharUpperBuffW(p + nPos, 1);
        ReleaseBuffer(-1);
    }
}

int KelRmCString::CompareAt(int nPos, wchar_t ch) const
{
    if (nPos < 0 || nPos >= GetLength()) {
        return 255;
    }
    return static_cast<int>(static_cast<unsigned short>(GetAt(nPos))) -
           static_cast<int>(static_cast<unsigned short>(ch));
}

int KelRmCString::CompareAt(int nPos, const wchar_t* pszText) const
{
    if (nPos < 0 || nPos >= GetLength()) {
        return 255;
    }
    if (pszText == nullptr) {
        return 0;
    }
    return wcsncmp(GetString() + nPos, pszText, wcslen(pszText));
}

void KelRmCString::Insert(int nPos, wchar_t ch)
{
    int nLength = GetLength();
    if (nPos < 0 || nPos > nLength) {
        return;
    }
    wchar_t* p = GetBuffer(GrownLength(static_cast<long long>(nLength) + 1));
    // The tail runs up to the first NUL after nPos, that NUL included.
    size_t nTail = wcslen(p + nPos) + 1;
    wmemmove(p + nPos + 1, p + nPos, nTail);
    p[nPos] = ch;
    ReleaseBuffer(-1);
}

void KelRmCString::Insert(int nPos, const wchar_t* pszText)
{
    int nLength = GetLength();
    if (nPos < 0 || nPos > nLength) {
        return;
    }
    KelStableText text(*this, pszText);
    const int n = text.Length();
    wchar_t* p = GetBuffer(GrownLength(static_cast<long long>(nLength) + n));
    size_t nTail = wcslen(p + nPos) + 1;
    wmemmove(p + nPos + n, p + nPos, nTail);
    wmemcpy(p + nPos, text.Get(), static_cast<size_t>(n));
    ReleaseBuffer(-1);
}

int KelRmCString::Delete(int nPos, int nCount)
{
    int nLength = GetLength();
    if (nPos < 0 || nPos >= nLength || nCount <= 0) {
        return nCount;
    }
    if (nCount > nLength - nPos) {
        nCount = nLength - nPos;
    }
    wchar_t* p = GetBuffer();
    size_t nTail = wcslen(p + nPos + nCount) + 1;
    wmemmove(p + nPos, p + nPos + nCount, nTail);
    ReleaseBuffer(-1);
    return nCount;
}

int KelRmCString::Delete(int nPos)
{
    Delete(nPos, 1);
    return 1;
}

int KelRmCString::Find(wchar_t ch, int nStart) const
{
    return CString::Find(ch, nStart);
}

void KelRmCString::Truncate(int nCount)
{
    if (nCount <= 0) {
        Empty();
        return;
    }
    // Lengthening would expose undefined characters: a count at or above the
    // length keeps the string as it is.
    if (nCount < GetLength()) {
        GetBufferSetLength(nCount);
    }
}

// --- Editing at a position (character positions) ------------------------------

void KelRmCString::CharSetAt(int nPos, wchar_t ch)
{
    SetAt(CharPosToBufferPos(nPos), ch);
}

void KelRmCString::CharSetAt(int nPos, const wchar_t* pszText)
{
    SetAt(CharPosToBufferPos(nPos), pszText);
}

void KelRmCString::CharMakeLowerAt(int nPos)
{
    MakeLowerAt(CharPosToBufferPos(nPos));
}

void KelRmCString::CharMakeUpperAt(int nPos)
{
    MakeUpperAt(CharPosToBufferPos(nPos));
}

int KelRmCString::CharCompareAt(int nPos, wchar_t ch) const
{
    return CompareAt(CharPosToBufferPos(nPos), ch);
}

int KelRmCString::CharCompareAt(int nPos, const wchar_t* pszText) const
{
    return CompareAt(CharPosToBufferPos(nPos), pszText);
}

void KelRmCString::CharInsert(int nPos, wchar_t ch)
{
    Insert(CharPosToBufferPos(nPos), ch);
}

void KelRmCString::CharInsert(int nPos, const wchar_t* pszText)
{
    Insert(CharPosToBufferPos(nPos), pszText);
}

int KelRmCString::CharDelete(int nPos, int nCount)
{
    const int nBufferPos = CharPosToBufferPos(nPos);
    // The count is measured against the tail Mid(nBufferPos): its length and
    // the characters before its first NUL.
    const int nLength = GetLength();
    const int nFirst = nBufferPos < 0 ? 0 : nBufferPos;
    const int nTailLength = nLength - nFirst;
    const int nTailCharLength = static_cast<int>(wcsnlen(GetString() + nFirst, static_cast<size_t>(nTailLength)));
    int nBufferCount;
    if (nCount <= 0) {
        nBufferCount = 0;
    } else if (nCount >= nTailCharLength) {
        nBufferCount = nTailLength;
    } else {
        nBufferCount = nCount;
    }
    return Delete(nBufferPos, nBufferCount);
}

int KelRmCString::CharDelete(int nPos)
{
    return CharDelete(nPos, 1);
}

void KelRmCString::CharTruncate(int nCount)
{
    Truncate(CharPosToBufferPos(nCount));
}

int KelRmCString::CharFind(const wchar_t* pszText, int nStart) const
{
    // The position normalised as CharPosToBufferPos does, without the calls:
    // on a short text they cost as much as the search itself.
    int nFrom = 0;
    if (nStart > 0) {
        const int nLength = GetLength();
        nFrom = nLength;
        if (nStart < nLength && KelFwText::ScanFor(GetString(), 0, nStart + 1, L'\0') == nStart + 1) {
            nFrom = nStart;
        }
    }
    // Every position the search gives is -1 or at most the length, which
    // BufferPosToCharPos leaves as it is.
    return CString::Find(pszText, nFrom);
}

int KelRmCString::CharReverseFind(wchar_t ch) const
{
    return CString::ReverseFind(ch);
}

// --- Removing and replacing by content ----------------------------------------

int KelRmCString::Remove(const wchar_t* pszText, int nMaxCount)
{
    if (pszText == nullptr || *pszText == L'\0' || nMaxCount == 0) {
        return 0;
    }
    // Only the text before the first NUL is searched; the first removal drops
    // everything from that NUL on.
    const int nEnd = GetCharLength();
    KelStableText pattern(*this, pszText);
    const wchar_t* pat = pattern.Get();
    const int m = pattern.Length();
    int r = FindIn(GetString(), 0, nEnd, pat, m);
    if (r < 0) {
        return 0;
    }

    // The join check reads the pattern's prefix function; it is had before
    // anything changes.
    const KelFwText::Matcher matcher(pat, m);
    if (!matcher.Ok()) {
        AfxThrowMemoryException();
    }

    wchar_t* p = GetBuffer();
    const bool bUnbounded = Unbounded(nMaxCount);
    int nRemoved = 0;
    // p[0, w) is the text kept so far, free of occurrences; p[r, nEnd) is the
    // text still to be examined; w <= r.
    int w = r;
    r += m;
    ++nRemoved;
    while (bUnbounded || nRemoved != nMaxCount) {
        // An occurrence that spans the join starts within the last m-1 kept
        // characters: how many of the pattern's first characters they end
        // with, then the rest read on from there while some still match. The
        // first full match is the leftmost occurrence, the one removed next.
        const int nBack = m - 1 < w ? m - 1 : w;
        int q = 0;
        for (int i = w - nBack; i < w; ++i) {
            q = matcher.Step(q, p[i]);
        }
        int i = r;
        while (q > 0 && q < m && i < nEnd) {
            q = matcher.Step(q, p[i]);
            ++i;
        }
        int nFound;
        if (q == m) {
            // i is one past the occurrence; its kept part is what the rest
            // read does not cover.
            const int nKeptPart = m - (i - r);
            if (nKeptPart > 0) {
                w -= nKeptPart;
                r = i;
                ++nRemoved;
                continue;
            }
            nFound = i - m;
        } else {
            // Nothing that began before i matches on: the next occurrence
            // starts at i or later.
            nFound = FindIn(p, i, nEnd, pat, m);
            if (nFound < 0) {
                break;
            }
        }
        w = KeepRun(p, w, p, r, nFound);
        r = nFound + m;
        ++nRemoved;
    }
    EndCompaction(*this, p, w, r, nEnd);
    return nRemoved;
}

int KelRmCString::Remove(wchar_t ch, int nMaxCount)
{
    // The character is looked for inside the length, as Find does: the NUL
    // that ends the string is not one of its characters, so removing NUL only
    // ever finds an embedded one.
    const int nFirst = CString::Find(ch, 0);
    if (nFirst < 0 || nMaxCount == 0) {
        return 0;
    }
    const int nEnd = GetCharLength();
    wchar_t* p = GetBuffer();
    if (nFirst >= nEnd) {
        // Found behind the first NUL (or it is that NUL): removing it moves
        // the tail up to the next NUL, and the string then ends there. No
        // further occurrence lies in what is left.
        size_t nTail = wcslen(p + nFirst + 1) + 1;
        wmemmove(p + nFirst, p + nFirst + 1, nTail);
        ReleaseBuffer(-1);
        return 1;
    }
    const bool bUnbounded = Unbounded(nMaxCount);
    int nRemoved = 1;
    int w = nFirst;
    int r = nFirst + 1;
    while (bUnbounded || nRemoved != nMaxCount) {
        const int nFound = ScanFor(p, r, nEnd, ch);
        if (nFound == nEnd) {
            break;
        }
        w = KeepRun(p, w, p, r, nFound);
        r = nFound + 1;
        ++nRemoved;
    }
    EndCompaction(*this, p, w, r, nEnd);
    return nRemoved;
}

int KelRmCString::Replace(const wchar_t* pszOld, const wchar_t* pszNew, int nMaxCount)
{
    if (pszOld == nullptr || *pszOld == L'\0' || nMaxCount == 0) {
        return 0;
    }
    const int nEnd = GetCharLength();
    KelStableText oldText(*this, pszOld);
    KelStableText newText(*this, pszNew);
    const wchar_t* pat = oldText.Get();
    const wchar_t* rep = newText.Get();
    const int lo = oldText.Length();
    const int ln = newText.Length();
    const bool bUnbounded = Unbounded(nMaxCount);

    int nFirst = FindIn(GetString(), 0, nEnd, pat, lo);
    if (nFirst < 0) {
        return 0;
    }

    int nReplaced = 0;
    if (ln <= lo) {
        // Shrinking or equal: compact in place, the write cursor never passes
        // the read cursor.
        wchar_t* p = GetBuffer();
        int w = nFirst;
        int r = nFirst;
        int nFound = nFirst;
        for (;;) {
            MoveDown(p + w, rep, ln);
            w += ln;
            r = nFound + lo;
            ++nReplaced;
            if (!bUnbounded && nReplaced == nMaxCount) {
                break;
            }
            nFound = FindIn(p, r, nEnd, pat, lo);
            if (nFound < 0) {
                break;
            }
            w = KeepRun(p, w, p, r, nFound);
        }
        EndCompaction(*this, p, w, r, nEnd);
        return nReplaced;
    }

    // Growing: count first, so that the block grows once. The places found
    // are kept for the rewrite, which then need not search again; only while
    // they are sparse (one per 16 characters at most), so that the list stays
    // small beside the text. Past that the rewrite searches for itself.
    // The first places are kept on the stack: a short text takes no call to
    // the heap for them.
    int nCount = 0;
    const size_t kInline = 32;
    int aInline[kInline];
    std::vector<int> heapFound;
    size_t nFoundCount = 0;
    size_t nKeep = static_cast<size_t>(nEnd / 16);
    for (int nFound = nFirst; nFound >= 0; nFound = FindIn(GetString(), nFound + lo, nEnd, pat, lo)) {
        if (nFoundCount < nKeep) {
            try {
                if (nFoundCount < kInline) {
                    aInline[nFoundCount] = nFound;
                } else {
                    if (nFoundCount == kInline) {
                        heapFound.assign(aInline, aInline + kInline);
                    }
                    heapFound.push_back(nFound);
                }
                ++nFoundCount;
            } catch (const std::bad_alloc&) {
                nKeep = nFoundCount;
            }
        }
        ++nCount;
        if (!bUnbounded && nCount == nMaxCount) {
            break;
        }
    }
    const int* pFound = nFoundCount <= kInline ? aInline : heapFound.data();
    const int nNewLength = GrownLength(static_cast<long long>(nEnd) + static_cast<long long>(nCount) * (ln - lo));
    const int nShift = nNewLength - nEnd;

    const wchar_t* src;
    wchar_t* p;
    int r;
    int nSrcEnd;
    CString strResult;
    if (GetData()->IsShared() || GetData()->IsLocked() || GetAllocLength() < nNewLength) {
        // The block must be replaced anyway: write the result straight into
        // the new one instead of growing this one and moving the text twice.
        p = strResult.GetBuffer(nNewLength);
        wmemcpy(p, GetString(), static_cast<size_t>(nFirst));
        src = GetString();
        r = nFirst;
        nSrcEnd = nEnd;
    } else {
        // There is room: park the text at the end of the block, then rewrite
        // it from the front. Each replacement so far has grown the text by
        // less than the room parked, so writing never overtakes reading.
        p = GetBuffer();
        wmemmove(p + nFirst + nShift, p + nFirst, static_cast<size_t>(nEnd - nFirst));
        src = p;
        r = nFirst + nShift;
        nSrcEnd = nEnd + nShift;
    }
    int w = nFirst;
    int nFound = r;
    for (;;) {
        MoveDown(p + w, rep, ln);
        w += ln;
        r = nFound + lo;
        ++nReplaced;
        if (nReplaced == nCount) {
            break;
        }
        const size_t nNext = static_cast<size_t>(nReplaced);
        nFound = nNext < nFoundCount ? pFound[nNext] + (src == p ? nShift : 0) : FindIn(src, r, nSrcEnd, pat, lo);
        w = KeepRun(p, w, src, r, nFound);
    }
    w = KeepRun(p, w, src, r, nSrcEnd);
    p[w] = L'\0';
    if (src == p) {
        ReleaseBuffer(-1);
    } else {
        strResult.ReleaseBuffer(-1);
        CString::operator=(strResult);
    }
    return nReplaced;
}

int KelRmCString::Replace(wchar_t chOld, wchar_t chNew, int nMaxCount)
{
    // As for Remove, the character is looked for inside the length; replacing
    // sets characters without moving anything, so the length stays.
    const int nFirst = CString::Find(chOld, 0);
    if (nFirst < 0 || nMaxCount == 0) {
        return 0;
    }
    if (chOld == chNew) {
        // Searching again from 0 would find the same place for ever. Nothing
        // changes; a bound is counted out as if each step had replaced, and
        // without a bound no change was made.
        return Unbounded(nMaxCount) ? 0 : nMaxCount;
    }
    const int nLength = GetLength();
    wchar_t* p = GetBuffer();
    const bool bUnbounded = Unbounded(nMaxCount);
    int nReplaced = 0;
    for (int i = nFirst; i < nLength; i = ScanFor(p, i + 1, nLength, chOld)) {
        p[i] = chNew;
        ++nReplaced;
        if (!bUnbounded && nReplaced == nMaxCount) {
            break;
        }
    }
    ReleaseBufferSetLength(nLength);
    return nReplaced;
}

int KelRmCString::ExpandTabs(int nSpaces, int nMaxCount)
{
    KelRmCString strSpaces(L' ', nSpaces);
    return Replace(L"\t", strSpaces.GetString(), nMaxCount);
}

int KelRmCString::ExpandTabs(int nSpaces)
{
    return ExpandTabs(nSpaces, -1);
}

#include "KelRmCStringSerialize.h"
#include "KelRmGlobalsInternal.h"

#include <climits>
#include <cstring>
#include <memory>
#include <new>

namespace {

void WriteString(CArchive& ar, const KelRmCString& str)
{
    const int nLength = str.GetLength();
    AfxWriteStringLength(ar, static_cast<UINT_PTR>(nLength), TRUE);
    ar.Write(str.GetString(), static_cast<UINT>(nLength) * sizeof(wchar_t));
}

// Bytes read per step of a long string. A damaged prefix may announce far
// more than the archive holds: growing the scratch block as the bytes arrive
// ends such a read at the end of the data, without first asking for the
// whole announced size.
constexpr UINT kReadStep = 1u << 20;

// Reads nBytes into scratch (kept by the caller, released with it), growing
// it step by step; fewer bytes than announced raise the end-of-file
// exception.
template <typename Scratch>
void ReadAnnounced(CArchive& ar, Scratch& scratch, UINT nBytes)
{
    UINT nDone = 0;
    while (nDone < nBytes) {
        const UINT nWant = nBytes - nDone < kReadStep ? nBytes - nDone : kReadStep;
        char* p = scratch.Room(nDone + nWant, nBytes);
        if (ar.Read(p + nDone, nWant) != nWant) {
            AfxThrowArchiveException(CArchiveException::endOfFile, nullptr);
        }
        nDone += nWant;
    }
}

// Room that doubles up to the announced size, the bytes so far kept.
UINT GrownRoom(UINT nRoom, UINT nNeeded, UINT nAll)
{
    unsigned long long n = nRoom != 0 ? 2ull * nRoom : kReadStep;
    if (n < nNeeded)
        n = nNeeded;
    if (n > nAll)
        n = nAll;
    return static_cast<UINT>(n);
}

// The narrow scratch block: plain bytes.
class KelNarrowScratch
{
public:
    char* Room(UINT nNeeded, UINT nAll)
    {
        if (nNeeded > m_nRoom) {
            const UINT nRoom = GrownRoom(m_nRoom, nNeeded, nAll);
            std::unique_ptr<char[]> grown(new (std::nothrow) char[nRoom]);
            if (!grown)
                AfxThrowMemoryException();
            if (m_nRoom != 0)
                memcpy(grown.get(), m_p.get(), m_nRoom);
            m_p = std::move(grown);
            m_nRoom = nRoom;
        }
        return m_p.get();
    }
    const char* Get() const { return m_p.get(); }

private:
    std::unique_ptr<char[]> m_p;
    UINT m_nRoom = 0;
};

// The wide scratch block is a string of its own, handed over whole once
// every byte has arrived.
class KelWideScratch
{
public:
    char* Room(UINT nNeeded, UINT nAll)
    {
        if (nNeeded > m_nRoom) {
            // Whole characters: the byte counts are even.
            m_nRoom = GrownRoom(m_nRoom, nNeeded, nAll);
            m_p = m_text.GetBufferSetLength(static_cast<int>(m_nRoom / sizeof(wchar_t)));
        }
        return reinterpret_cast<char*>(m_p);
    }
    const CString& Get() const { return m_text; }

private:
    CString m_text;
    wchar_t* m_p = nullptr;
    UINT m_nRoom = 0;
};

void ReadString(CArchive& ar, KelRmCString& str)
{
    int nCharSize = 0;
    const UINT_PTR nLength = AfxReadStringLength(ar, nCharSize);
    // No string holds more than INT_MAX characters, and a larger count could
    // not be read with one byte count either.
    if (nLength > static_cast<UINT_PTR>(INT_MAX))
        AfxThrowMemoryException();
    const int n = static_cast<int>(nLength);

    // Until every byte has arrived the element keeps its text.
    if (nCharSize == 1) {
        KelNarrowScratch scratch;
        ReadAnnounced(ar, scratch, static_cast<UINT>(n));
        str = CString(scratch.Get(), n);
        return;
    }
    KelWideScratch scratch;
    ReadAnnounced(ar, scratch, static_cast<UINT>(n) * sizeof(wchar_t));
    str = scratch.Get();
}

}  // namespace

template <>
void SerializeElements<KelRmCString>(CArchive& ar, KelRmCString* pElements, INT_PTR nCount)
{
    if (nCount == 0)
        return;
    if (pElements == nullptr || nCount < 0)
        AfxThrowInvalidArgException();
    if (ar.IsStoring()) {
        for (INT_PTR i = 0; i < nCount; ++i)
            WriteString(ar, pElements[i]);
    } else {
        for (INT_PTR i = 0; i < nCount; ++i)
            ReadString(ar, pElements[i]);
    }
}

template <>
BOOL CompareElements<KelRmCString, KelRmCString>(const KelRmCString* pElement1, const KelRmCString* pElement2)
{
    return pElement1->Compare(pElement2->GetString()) == 0 ? TRUE : FALSE;
}

template <>
UINT HashKey<const KelRmCString&>(const KelRmCString& key)
{
    return HashKey<LPCWSTR>(key.GetString());
}

const CString& KelRmCString::GetEmptyString()
{
    return g_EmptyString;
}

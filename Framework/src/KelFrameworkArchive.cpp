#include "KelFrameworkArchive.h"

#include <cstdlib>
#include <cstring>

CArchive::CArchive(CFile* pFile, UINT nMode, int nBufSize, void* lpBuf)
    : m_pFile(pFile), m_nMode(nMode), m_nBufSize(0), m_bUserBuf(lpBuf != nullptr && nBufSize > 0),
      m_lpBufStart(nullptr), m_lpBufCur(nullptr), m_lpBufMax(nullptr)
{
    if (pFile == nullptr)
        AfxThrowInvalidArgException();
    // A caller's buffer is used at its own size, however small; an own one
    // is never made tiny.
    if (!m_bUserBuf && nBufSize < 128)
        nBufSize = 128;
    m_nBufSize = static_cast<UINT>(nBufSize);
    if (m_bUserBuf) {
        m_lpBufStart = static_cast<BYTE*>(lpBuf);
    } else {
        m_lpBufStart = static_cast<BYTE*>(malloc(m_nBufSize));
        if (m_lpBufStart == nullptr)
            AfxThrowMemoryException();
    }
    m_lpBufCur = m_lpBufStart;
    m_lpBufMax = IsLoading() ? m_lpBufStart : m_lpBufStart + m_nBufSize;
}

CArchive::~CArchive()
{
    if (m_pFile != nullptr && !(m_nMode & bNoFlushOnDelete)) {
        // A destructor must not raise: a failed final flush is dropped. Call
        // Close() to see it.
        try {
            Close();
        } catch (CException* e) {
            e->Delete();
        } catch (...) {
        }
    }
    Abort();
    if (!m_bUserBuf)
        free(m_lpBufStart);
}

void CArchive::CheckStoring() const
{
    if (IsLoading())
        AfxThrowArchiveException(CArchiveException::readOnly, m_strFileName);
}

void CArchive::CheckLoading() const
{
    if (IsStoring())
        AfxThrowArchiveException(CArchiveException::writeOnly, m_strFileName);
}

void CArchive::Write(const void* lpBuf, UINT nMax)
{
    if (nMax == 0)
        return;
    CheckStoring();
    if (m_pFile == nullptr)
        AfxThrowArchiveException(CArchiveException::genericException, m_strFileName);
    const BYTE* p = static_cast<const BYTE*>(lpBuf);
    UINT nRoom = static_cast<UINT>(m_lpBufMax - m_lpBufCur);
    if (nMax <= nRoom) {
        memcpy(m_lpBufCur, p, nMax);
        m_lpBufCur += nMax;
        return;
    }
    // Fill the buffer, hand it over, then write large blocks straight through.
    memcpy(m_lpBufCur, p, nRoom);
    m_lpBufCur += nRoom;
    p += nRoom;
    nMax -= nRoom;
    Flush();
    if (nMax >= m_nBufSize) {
        m_pFile->Write(p, nMax);
        return;
    }
    memcpy(m_lpBufCur, p, nMax);
    m_lpBufCur += nMax;
}

void CArchive::FillBuffer(UINT nBytesNeeded)
{
    // Keep the unread rest, move it to the front and read up to a full buffer.
    UINT nRest = static_cast<UINT>(m_lpBufMax - m_lpBufCur);
    if (nRest && m_lpBufCur != m_lpBufStart)
        memmove(m_lpBufStart, m_lpBufCur, nRest);
    m_lpBufCur = m_lpBufStart;
    m_lpBufMax = m_lpBufStart + nRest;
    if (nBytesNeeded > m_nBufSize)
        nBytesNeeded = m_nBufSize;
    // A file may return fewer bytes than asked before its end (a pipe): read
    // until enough arrived or the file says it has no more.
    while (static_cast<UINT>(m_lpBufMax - m_lpBufStart) < nBytesNeeded) {
        UINT nRoom = m_nBufSize - static_cast<UINT>(m_lpBufMax - m_lpBufStart);
        UINT nGot = m_pFile->Read(m_lpBufMax, nRoom);
        if (nGot == 0)
            break;
        m_lpBufMax += nGot;
    }
}

UINT CArchive::Read(void* lpBuf, UINT nMax)
{
    if (nMax == 0)
        return 0;
    CheckLoading();
    if (m_pFile == nullptr)
        AfxThrowArchiveException(CArchiveException::genericException, m_strFileName);
    BYTE* p = static_cast<BYTE*>(lpBuf);
    UINT nDone = 0;
    while (nDone < nMax) {
        UINT nAvail = static_cast<UINT>(m_lpBufMax - m_lpBufCur);
        if (nAvail == 0) {
            UINT nLeft = nMax - nDone;
            if (nLeft >= m_nBufSize) {
                // A large block: straight from the file, no copy.
                UINT nGot = m_pFile->Read(p + nDone, nLeft);
                if (nGot == 0)
                    break;
                nDone += nGot;
                continue;
            }
            FillBuffer(nLeft);
            nAvail = static_cast<UINT>(m_lpBufMax - m_lpBufCur);
            if (nAvail == 0)
                break;  // the end of the file
        }
        UINT n = nMax - nDone < nAvail ? nMax - nDone : nAvail;
        memcpy(p + nDone, m_lpBufCur, n);
        m_lpBufCur += n;
        nDone += n;
    }
    return nDone;
}

void CArchive::ReadExact(void* lpBuf, UINT nCount)
{
    if (nCount == 0)
        return;
    // The common case, a small value already in the buffer.
    if (IsLoading() && static_cast<UINT>(m_lpBufMax - m_lpBufCur) >= nCount) {
        memcpy(lpBuf, m_lpBufCur, nCount);
        m_lpBufCur += nCount;
        return;
    }
    if (Read(lpBuf, nCount) != nCount)
        AfxThrowArchiveException(CArchiveException::endOfFile, m_strFileName);
}

void CArchive::Flush()
{
    if (m_pFile == nullptr)
        return;
    if (IsStoring()) {
        UINT n = static_cast<UINT>(m_lpBufCur - m_lpBufStart);
        // Reset first: a failing write must not leave bytes to be written twice.
        m_lpBufCur = m_lpBufStart;
        if (n)
            m_pFile->Write(m_lpBufStart, n);
    } else {
        UINT nRest = static_cast<UINT>(m_lpBufMax - m_lpBufCur);
        if (nRest) {
            m_lpBufCur = m_lpBufMax = m_lpBufStart;
            // A file that cannot seek keeps its position after the read-ahead.
            try {
                m_pFile->Seek(-static_cast<LONGLONG>(nRest), CFile::current);
            } catch (CException* e) {
                e->Delete();
            }
        }
    }
}

void CArchive::Close()
{
    if (m_pFile == nullptr)
        return;
    Flush();
    Abort();
}

void CArchive::Abort()
{
    // No room and no data: every later use goes the slow way and raises.
    m_pFile = nullptr;
    m_lpBufCur = m_lpBufMax = m_lpBufStart;
}

void AfxWriteStringLength(CArchive& ar, UINT_PTR nLength, BOOL bUnicode)
{
    BYTE prefix[1 + 2 + 1 + 2 + 4 + 8];
    size_t n = 0;
    auto put = [&](ULONGLONG v, size_t nBytes) {
        for (size_t i = 0; i < nBytes; ++i)
            prefix[n++] = static_cast<BYTE>(v >> (8 * i));
    };
    if (bUnicode) {
        put(0xFF, 1);
        put(0xFFFE, 2);
    }
    ULONGLONG nLen = nLength;
    if (nLen < 0xFF) {
        put(nLen, 1);
    } else {
        put(0xFF, 1);
        if (nLen < 0xFFFE) {
            put(nLen, 2);
        } else {
            put(0xFFFF, 2);
            if (nLen < 0xFFFFFFFFull) {
                put(nLen, 4);
            } else {
                put(0xFFFFFFFFull, 4);
                put(nLen, 8);
            }
        }
    }
    ar.Write(prefix, static_cast<UINT>(n));
}

UINT_PTR AfxReadStringLength(CArchive& ar, int& nCharSize)
{
    nCharSize = 1;
    BYTE b;
    ar >> b;
    if (b < 0xFF)
        return b;
    WORD w;
    ar >> w;
    if (w == 0xFFFE) {
        // The wide marker; the count follows in the same form.
        nCharSize = 2;
        ar >> b;
        if (b < 0xFF)
            return b;
        ar >> w;
    }
    if (w < 0xFFFF)
        return w;
    DWORD dw;
    ar >> dw;
    if (dw < 0xFFFFFFFFul)
        return dw;
    ULONGLONG qw;
    ar >> qw;
    return static_cast<UINT_PTR>(qw);
}

CArchive& operator<<(CArchive& ar, const CString& str)
{
    UINT_PTR nLength = static_cast<UINT_PTR>(str.GetLength());
    AfxWriteStringLength(ar, nLength, TRUE);
    ar.Write(str.GetString(), static_cast<UINT>(nLength * sizeof(wchar_t)));
    return ar;
}

CArchive& operator<<(CArchive& ar, LPCWSTR psz)
{
    UINT_PTR nLength = psz ? wcslen(psz) : 0;
    if (nLength > 0x7FFFFFFF / sizeof(wchar_t))
        AfxThrowInvalidArgException();
    AfxWriteStringLength(ar, nLength, TRUE);
    if (nLength)
        ar.Write(psz, static_cast<UINT>(nLength * sizeof(wchar_t)));
    return ar;
}

namespace {

// Reads nBytes into a growing scratch block, in steps, so that a damaged
// length that announces far more than the archive holds fails at the end of
// the data instead of asking for the whole announced size up front.
struct ScratchBlock
{
    BYTE* p = nullptr;
    ~ScratchBlock() { free(p); }
};

void ReadAnnounced(CArchive& ar, ScratchBlock& block, size_t nBytes)
{
    constexpr size_t kStep = 1 << 20;
    size_t nDone = 0, nRoom = 0;
    while (nDone < nBytes) {
        size_t nWant = nBytes - nDone < kStep ? nBytes - nDone : kStep;
        if (nDone + nWant > nRoom) {
            size_t nNewRoom = nRoom ? nRoom * 2 : (nBytes < kStep ? nBytes : kStep);
            if (nNewRoom > nBytes)
                nNewRoom = nBytes;
            if (nNewRoom < nDone + nWant)
                nNewRoom = nDone + nWant;
            BYTE* pNew = static_cast<BYTE*>(realloc(block.p, nNewRoom));
            if (pNew == nullptr)
                AfxThrowMemoryException();
            block.p = pNew;
            nRoom = nNewRoom;
        }
        if (ar.Read(block.p + nDone, static_cast<UINT>(nWant)) != nWant)
            AfxThrowArchiveException(CArchiveException::endOfFile, ar.m_strFileName);
        nDone += nWant;
    }
}

}  // namespace

CArchive& operator>>(CArchive& ar, CString& str)
{
    int nCharSize = 1;
    UINT_PTR nLength = AfxReadStringLength(ar, nCharSize);
    // A CString holds at most 2^30 characters or so: a longer count cannot be
    // read into one.
    if (nLength > 0x3FFFFFF0)
        AfxThrowMemoryException();
    if (nLength == 0) {
        str.Empty();
        return ar;
    }
    ScratchBlock block;
    ReadAnnounced(ar, block, static_cast<size_t>(nLength) * static_cast<size_t>(nCharSize));
    if (nCharSize == 1) {
        str = CString(reinterpret_cast<const char*>(block.p), static_cast<int>(nLength));
    } else {
        str.SetString(reinterpret_cast<const wchar_t*>(block.p), static_cast<int>(nLength));
    }
    return ar;
}

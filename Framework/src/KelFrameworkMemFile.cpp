/*
 * Offers the file operations on a block of memory. Position, file size and buffer size are kept
 * apart: the file size stays within the buffer size, while Seek may put the position beyond both.
 * Write and SetLength get more room from GrowFile. m_bAutoDelete tells whether the block is the
 * object's own, to be released with free, or one attached by the caller.
 */
#include "KelFrameworkMemFile.h"

#include <cstdlib>
#include <cstring>

// A step of 0 is replaced by 1024, because 0 in m_nGrowBytes marks a buffer that cannot grow.
CMemFile::CMemFile(UINT nGrowBytes)
    : m_nGrowBytes(nGrowBytes ? nGrowBytes : 1024), m_nPosition(0), m_nBufferSize(0), m_nFileSize(0),
      m_lpBuffer(nullptr), m_bAutoDelete(true)
{}

CMemFile::CMemFile(BYTE* lpBuffer, UINT nBufferSize, UINT nGrowBytes)
    : m_nGrowBytes(0), m_nPosition(0), m_nBufferSize(0), m_nFileSize(0), m_lpBuffer(nullptr), m_bAutoDelete(true)
{
    // Attach first calls FreeBuffer, which relies on the null pointer and the flag set in the list
    // above.
    Attach(lpBuffer, nBufferSize, nGrowBytes);
}

CMemFile::~CMemFile()
{
    FreeBuffer();
}

void CMemFile::FreeBuffer()
{
    // An attached buffer stays with the caller. m_nGrowBytes is not reset, so a file that had a
    // fixed buffer still cannot grow after this.
    if (m_bAutoDelete)
        free(m_lpBuffer);
    m_lpBuffer = nullptr;
    m_bAutoDelete = true;
    m_nBufferSize = m_nFileSize = m_nPosition = 0;
}

void CMemFile::Attach(BYTE* lpBuffer, UINT nBufferSize, UINT nGrowBytes)
{
    FreeBuffer();
    m_lpBuffer = lpBuffer;
    m_nBufferSize = lpBuffer ? nBufferSize : 0;
    // A fixed buffer is a file to read; a growable one starts empty.
    m_nFileSize = nGrowBytes == 0 ? m_nBufferSize : 0;
    m_nGrowBytes = nGrowBytes;
    m_bAutoDelete = (lpBuffer == nullptr);
    if (lpBuffer == nullptr && m_nGrowBytes == 0)
        m_nGrowBytes = 1024;
}

BYTE* CMemFile::Detach()
{
    // The caller takes over the block: one that the file allocated must be released with free. The
    // length is cleared below, so it has to be asked for before this call.
    BYTE* p = m_lpBuffer;
    m_lpBuffer = nullptr;
    m_bAutoDelete = true;
    m_nBufferSize = m_nFileSize = m_nPosition = 0;
    return p;
}

BOOL CMemFile::Open(LPCWSTR, UINT, CFileException* pError)
{
    // A memory file has no name to open.
    if (pError) {
        pError->m_cause = CFileException::genericException;
        pError->m_lOsError = ERROR_NOT_SUPPORTED;
    }
    return FALSE;
}

void CMemFile::GrowFile(SIZE_T nNewSize)
{
    if (nNewSize <= m_nBufferSize)
        return;
    if (m_nGrowBytes == 0)
        AfxThrowMemoryException();  // a fixed buffer
    // Grow by steps, at least doubling, so that many small writes cost
    // amortised linear time.
    SIZE_T nSize = m_nBufferSize * 2;
    if (nSize < nNewSize)
        nSize = nNewSize;
    // Rounds up to a multiple of the step. With a step of 1024, an empty file that needs 1500
    // bytes gets 2048.
    nSize = (nSize + m_nGrowBytes - 1) / m_nGrowBytes * m_nGrowBytes;
    if (nSize < nNewSize)
        AfxThrowMemoryException();  // wrapped around
    BYTE* pNew;
    if (m_bAutoDelete) {
        // The result goes to pNew first: when realloc fails, the old block is still valid and
        // m_lpBuffer must keep it.
        pNew = static_cast<BYTE*>(realloc(m_lpBuffer, nSize));
        if (pNew == nullptr)
            AfxThrowMemoryException();
    } else {
        // Leave the caller's buffer for a block of the file's own.
        pNew = static_cast<BYTE*>(malloc(nSize));
        if (pNew == nullptr)
            AfxThrowMemoryException();
        if (m_nFileSize)
            memcpy(pNew, m_lpBuffer, m_nFileSize);
        m_bAutoDelete = true;
    }
    m_lpBuffer = pNew;
    m_nBufferSize = nSize;
}

UINT CMemFile::Read(void* lpBuf, UINT nCount)
{
    // A position at or past the end reads nothing; without this test the subtraction below would
    // wrap around.
    if (nCount == 0 || m_nPosition >= m_nFileSize)
        return 0;
    SIZE_T nAvail = m_nFileSize - m_nPosition;
    UINT nRead = nAvail < nCount ? static_cast<UINT>(nAvail) : nCount;
    memcpy(lpBuf, m_lpBuffer + m_nPosition, nRead);
    m_nPosition += nRead;
    return nRead;
}

void CMemFile::Write(const void* lpBuf, UINT nCount)
{
    if (nCount == 0)
        return;
    // An end that wraps around comes out smaller than the position, which the next test catches.
    SIZE_T nEnd = m_nPosition + nCount;
    if (nEnd < m_nPosition)
        AfxThrowMemoryException();
    // Room must exist before the gap is cleared. With a size of 10 and a position of 15, writing 5
    // bytes clears bytes 10 to 14 and makes the size 20.
    if (nEnd > m_nBufferSize)
        GrowFile(nEnd);
    // A seek past the end leaves a gap: it reads as zeros.
    if (m_nPosition > m_nFileSize)
        memset(m_lpBuffer + m_nFileSize, 0, m_nPosition - m_nFileSize);
    memmove(m_lpBuffer + m_nPosition, lpBuf, nCount);
    m_nPosition = nEnd;
    if (m_nPosition > m_nFileSize)
        m_nFileSize = m_nPosition;
}

ULONGLONG CMemFile::Seek(LONGLONG lOff, UINT nFrom)
{
    LONGLONG nBase;
    switch (nFrom) {
    case begin:
        nBase = 0;
        break;
    case current:
        nBase = static_cast<LONGLONG>(m_nPosition);
        break;
    case end:
        nBase = static_cast<LONGLONG>(m_nFileSize);
        break;
    default:
        AfxThrowFileException(CFileException::badSeek, ERROR_INVALID_PARAMETER);
    }
    LONGLONG nNew = nBase + lOff;
    // Only a position before the start is refused. One past the end is accepted and leaves the
    // size as it is until something is written.
    if (nNew < 0)
        AfxThrowFileException(CFileException::badSeek, ERROR_NEGATIVE_SEEK);
    m_nPosition = static_cast<SIZE_T>(nNew);
    return static_cast<ULONGLONG>(nNew);
}

ULONGLONG CMemFile::GetPosition() const
{
    return m_nPosition;
}
ULONGLONG CMemFile::GetLength() const
{
    return m_nFileSize;
}

void CMemFile::SetLength(ULONGLONG dwNewLen)
{
    SIZE_T nNew = static_cast<SIZE_T>(dwNewLen);
    if (nNew > m_nBufferSize)
        GrowFile(nNew);
    // Shortening leaves old bytes in the buffer. After a cut from 100 to 20, a new length of 50
    // must clear bytes 20 to 49, or the old text would reappear.
    if (nNew > m_nFileSize)
        memset(m_lpBuffer + m_nFileSize, 0, nNew - m_nFileSize);
    m_nFileSize = nNew;
    if (m_nPosition > nNew)
        m_nPosition = nNew;
}

void CMemFile::Flush() {}
void CMemFile::Close()
{
    // Closing discards the content, so a caller that wants to keep an allocated block must call
    // Detach first.
    FreeBuffer();
}
void CMemFile::Abort()
{
    FreeBuffer();
}

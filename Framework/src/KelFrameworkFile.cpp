/*
 * Wraps a Windows file handle that the object owns from Open or a constructor until Close, Abort
 * or the destructor. Reading, writing and seeking call the system directly and report failure
 * through ThrowLastError, which throws a CFileException. Open instead returns FALSE and fills the
 * optional pError. Both INVALID_HANDLE_VALUE and null count as closed.
 */
#include "KelFrameworkFile.h"

CFile::CFile() : m_hFile(INVALID_HANDLE_VALUE) {}

// Takes over the handle: the destructor will close it, so the caller must not.
CFile::CFile(HANDLE hFile) : m_hFile(hFile) {}

CFile::CFile(LPCWSTR lpszFileName, UINT nOpenFlags) : m_hFile(INVALID_HANDLE_VALUE)
{
    // This local object only carries the details out of Open. The throw builds a new one on the
    // heap, which the handler can delete.
    CFileException e;
    if (!Open(lpszFileName, nOpenFlags, &e))
        AfxThrowFileException(e.m_cause, e.m_lOsError, e.m_strFileName);
}

CFile::~CFile()
{
    // A destructor must not raise: errors of the final close are dropped.
    if (m_hFile != INVALID_HANDLE_VALUE && m_hFile != nullptr)
        Abort();
}

void CFile::ThrowLastError() const
{
    // The error is read before anything else, since a further system call could replace it. For
    // the same reason callers come here straight after the call that failed.
    LONG lError = static_cast<LONG>(GetLastError());
    AfxThrowFileException(CFileException::OsErrorToException(lError), lError, m_strFileName);
}

BOOL CFile::Open(LPCWSTR lpszFileName, UINT nOpenFlags, CFileException* pError)
{
    // The old file is closed before the arguments are looked at, so a failed Open leaves the
    // object closed, not on its former file.
    if (m_hFile != INVALID_HANDLE_VALUE && m_hFile != nullptr)
        Abort();
    if (lpszFileName == nullptr) {
        if (pError) {
            pError->m_cause = CFileException::badPath;
            pError->m_lOsError = ERROR_INVALID_NAME;
        }
        return FALSE;
    }

    DWORD dwAccess = GENERIC_READ;
    switch (nOpenFlags & 3) {
    case modeWrite:
        dwAccess = GENERIC_WRITE;
        break;
    case modeReadWrite:
        dwAccess = GENERIC_READ | GENERIC_WRITE;
        break;
    default:
        break;
    }
    DWORD dwShare = FILE_SHARE_READ | FILE_SHARE_WRITE;
    switch (nOpenFlags & 0x70) {
    case shareExclusive:
        dwShare = 0;
        break;
    case shareDenyWrite:
        dwShare = FILE_SHARE_READ;
        break;
    case shareDenyRead:
        dwShare = FILE_SHARE_WRITE;
        break;
    default:
        break;
    }
    DWORD dwCreate = OPEN_EXISTING;
    // modeNoTruncate counts only together with modeCreate: the pair keeps the content of an
    // existing file, while modeCreate alone empties it. Without modeCreate a missing file is an
    // error.
    if (nOpenFlags & modeCreate)
        dwCreate = (nOpenFlags & modeNoTruncate) ? OPEN_ALWAYS : CREATE_ALWAYS;

    HANDLE h = CreateFileW(lpszFileName, dwAccess, dwShare, nullptr, dwCreate, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE) {
        if (pError) {
            LONG lError = static_cast<LONG>(GetLastError());
            pError->m_cause = CFileException::OsErrorToException(lError);
            pError->m_lOsError = lError;
            pError->m_strFileName = lpszFileName;
        }
        return FALSE;
    }
    m_hFile = h;
    m_strFileName = lpszFileName;
    return TRUE;
}

UINT CFile::Read(void* lpBuf, UINT nCount)
{
    if (nCount == 0)
        return 0;
    DWORD dwRead = 0;
    // At the end of a disk file ReadFile succeeds with no bytes, so callers see the end as a short
    // count, not as an exception.
    if (!ReadFile(m_hFile, lpBuf, nCount, &dwRead, nullptr))
        ThrowLastError();
    return dwRead;
}

void CFile::Write(const void* lpBuf, UINT nCount)
{
    if (nCount == 0)
        return;
    DWORD dwWritten = 0;
    if (!WriteFile(m_hFile, lpBuf, nCount, &dwWritten, nullptr))
        ThrowLastError();
    // A short write that the system reports as success is treated as a full disk; -1 stands in for
    // the system error that does not exist.
    if (dwWritten != nCount)
        AfxThrowFileException(CFileException::diskFull, -1, m_strFileName);
}

ULONGLONG CFile::Seek(LONGLONG lOff, UINT nFrom)
{
    LARGE_INTEGER liOff, liNew;
    liOff.QuadPart = lOff;
    // nFrom goes to the system unchanged, so begin, current and end must equal FILE_BEGIN,
    // FILE_CURRENT and FILE_END.
    if (!SetFilePointerEx(m_hFile, liOff, &liNew, nFrom))
        ThrowLastError();
    return static_cast<ULONGLONG>(liNew.QuadPart);
}

ULONGLONG CFile::GetPosition() const
{
    LARGE_INTEGER liZero, liPos;
    liZero.QuadPart = 0;
    if (!SetFilePointerEx(m_hFile, liZero, &liPos, FILE_CURRENT))
        ThrowLastError();
    return static_cast<ULONGLONG>(liPos.QuadPart);
}

ULONGLONG CFile::GetLength() const
{
    LARGE_INTEGER liSize;
    if (!GetFileSizeEx(m_hFile, &liSize))
        ThrowLastError();
    return static_cast<ULONGLONG>(liSize.QuadPart);
}

void CFile::SetLength(ULONGLONG dwNewLen)
{
    ULONGLONG nPos = GetPosition();
    // SetEndOfFile cuts or extends at the file pointer, so the pointer has to move there first.
    Seek(static_cast<LONGLONG>(dwNewLen), begin);
    if (!SetEndOfFile(m_hFile))
        ThrowLastError();
    // From position 100, a new length of 200 brings the pointer back to 100, while a new length of
    // 40 leaves it at 40, the new end.
    if (nPos < dwNewLen)
        Seek(static_cast<LONGLONG>(nPos), begin);
}

void CFile::Flush()
{
    if (m_hFile == INVALID_HANDLE_VALUE || m_hFile == nullptr)
        return;
    if (!FlushFileBuffers(m_hFile))
        ThrowLastError();
}

void CFile::Close()
{
    HANDLE h = m_hFile;
    // Reset before CloseHandle, so that if the close fails and throws, the destructor does not
    // close the same handle again.
    m_hFile = INVALID_HANDLE_VALUE;
    m_strFileName.Empty();
    if (h != INVALID_HANDLE_VALUE && h != nullptr && !CloseHandle(h))
        ThrowLastError();
}

void CFile::Abort()
{
    if (m_hFile != INVALID_HANDLE_VALUE && m_hFile != nullptr)
        CloseHandle(m_hFile);
    m_hFile = INVALID_HANDLE_VALUE;
    m_strFileName.Empty();
}

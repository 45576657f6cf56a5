// CFile: the framework's file, a thin object over a Win32 file handle, and the
// base of the other files (CMemFile). An archive reads and writes through the
// virtual members, so any derived file can carry an archive.
//
// Errors of the system are raised as CFileException*; Read returns fewer
// bytes than asked (0 at the end) instead of raising.
#pragma once

#include "KelFrameworkException.h"

class KELFW_API CFile
{
public:
    enum OpenFlags : UINT
    {
        modeRead = 0x0000,
        modeWrite = 0x0001,
        modeReadWrite = 0x0002,
        shareExclusive = 0x0010,
        shareDenyWrite = 0x0020,
        shareDenyRead = 0x0030,
        shareDenyNone = 0x0040,
        modeNoTruncate = 0x0100,
        modeCreate = 0x1000,
    };
    enum SeekPosition : UINT
    {
        begin = 0,
        current = 1,
        end = 2
    };

    CFile();
    explicit CFile(HANDLE hFile);                  // attaches; the file closes the handle
    CFile(LPCWSTR lpszFileName, UINT nOpenFlags);  // raises CFileException* on failure
    virtual ~CFile();

    CFile(const CFile&) = delete;
    CFile& operator=(const CFile&) = delete;

    // FALSE (and *pError filled when given) when the file cannot be opened.
    virtual BOOL Open(LPCWSTR lpszFileName, UINT nOpenFlags, CFileException* pError = nullptr);
    // Reads up to nCount bytes; returns the number read (0 at the end).
    virtual UINT Read(void* lpBuf, UINT nCount);
    virtual void Write(const void* lpBuf, UINT nCount);
    // Moves the position; returns the new position from the beginning.
    virtual ULONGLONG Seek(LONGLONG lOff, UINT nFrom);
    virtual ULONGLONG GetPosition() const;
    virtual ULONGLONG GetLength() const;
    virtual void SetLength(ULONGLONG dwNewLen);
    virtual void Flush();
    virtual void Close();
    // Closes without raising, whatever the state.
    virtual void Abort();

    ULONGLONG SeekToEnd() { return Seek(0, end); }
    void SeekToBegin() { Seek(0, begin); }
    const CString& GetFilePath() const { return m_strFileName; }
    HANDLE m_hFile;

protected:
    [[noreturn]] void ThrowLastError() const;
    CString m_strFileName;
};

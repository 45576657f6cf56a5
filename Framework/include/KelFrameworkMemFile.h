// CMemFile: a file in memory. It grows by steps of nGrowBytes as it is
// written, or works on a caller's fixed buffer (nGrowBytes 0: writing past
// its end raises CMemoryException*). Reading past the end returns fewer bytes.
#pragma once

#include "KelFrameworkFile.h"

class KELFW_API CMemFile : public CFile
{
public:
    explicit CMemFile(UINT nGrowBytes = 1024);
    // Works on lpBuffer (not owned, not freed). nGrowBytes > 0 lets the file
    // leave the buffer for a block of its own when it grows.
    CMemFile(BYTE* lpBuffer, UINT nBufferSize, UINT nGrowBytes = 0);
    ~CMemFile() override;

    // Hands a caller's buffer to the file, which does not own it. With
    // nGrowBytes 0 the buffer's nBufferSize bytes are the file's contents (a
    // file to read from); otherwise the file starts empty and may grow.
    void Attach(BYTE* lpBuffer, UINT nBufferSize, UINT nGrowBytes = 0);
    // Releases the buffer to the caller (who frees an own block with free())
    // and leaves the file empty.
    BYTE* Detach();

    BOOL Open(LPCWSTR lpszFileName, UINT nOpenFlags, CFileException* pError = nullptr) override;
    UINT Read(void* lpBuf, UINT nCount) override;
    void Write(const void* lpBuf, UINT nCount) override;
    ULONGLONG Seek(LONGLONG lOff, UINT nFrom) override;
    ULONGLONG GetPosition() const override;
    ULONGLONG GetLength() const override;
    void SetLength(ULONGLONG dwNewLen) override;
    void Flush() override;
    void Close() override;
    void Abort() override;

    // The bytes of the file (GetLength() of them); valid until the next write.
    const BYTE* GetData() const { return m_lpBuffer; }

private:
    void GrowFile(SIZE_T nNewSize);
    void FreeBuffer();

    UINT m_nGrowBytes;
    SIZE_T m_nPosition;
    SIZE_T m_nBufferSize;
    SIZE_T m_nFileSize;
    BYTE* m_lpBuffer;
    bool m_bAutoDelete;  // the buffer is the file's own
};

// CArchive: a buffered stream of binary values over a CFile, either storing
// (writing) or loading (reading). Values are little-endian, as the machine
// holds them.
//
// Loading a value (>>) whose bytes are not all there raises
// CArchiveException* with endOfFile; Read returns the number of bytes it got
// and raises nothing. Using an archive against its direction raises
// readOnly (writing while loading) or writeOnly (reading while storing).
//
// Strings carry the framework's length prefix (AfxWriteStringLength), so that
// archives interoperate with files other programs of the framework wrote.
#pragma once

#include "KelFrameworkFile.h"

#include <cstring>
#include <type_traits>

class KELFW_API CArchive
{
public:
    enum Mode : UINT
    {
        store = 0,
        load = 1,
        bNoFlushOnDelete = 2
    };

    // nMode is store or load (optionally with bNoFlushOnDelete); lpBuf, when
    // given, is a caller's buffer of nBufSize bytes used instead of an own one.
    CArchive(CFile* pFile, UINT nMode, int nBufSize = 4096, void* lpBuf = nullptr);
    // Closes the archive if Close was not called (errors are dropped then),
    // unless it was made with bNoFlushOnDelete.
    ~CArchive();

    CArchive(const CArchive&) = delete;
    CArchive& operator=(const CArchive&) = delete;

    BOOL IsLoading() const { return (m_nMode & load) != 0; }
    BOOL IsStoring() const { return (m_nMode & load) == 0; }
    BOOL IsBufferEmpty() const { return m_lpBufCur == m_lpBufMax; }
    CFile* GetFile() const { return m_pFile; }

    // Reads up to nMax bytes; returns the number actually read.
    UINT Read(void* lpBuf, UINT nMax);
    void Write(const void* lpBuf, UINT nMax);
    // Storing: hands the buffered bytes to the file. Loading: gives the file
    // back the bytes read ahead but not consumed, when it can seek.
    void Flush();
    // Flushes and detaches from the file (which stays open).
    void Close();
    // Detaches without flushing and without raising.
    void Abort();

    // Integral and floating values, little-endian.
    // The buffered case is inline; the rest (and every error) goes through
    // Write and ReadExact.
    template <typename T, typename = std::enable_if_t<std::is_arithmetic<T>::value>>
    CArchive& operator<<(T value)
    {
        if (IsStoring() && static_cast<size_t>(m_lpBufMax - m_lpBufCur) >= sizeof(T)) {
            memcpy(m_lpBufCur, &value, sizeof(T));
            m_lpBufCur += sizeof(T);
        } else {
            Write(&value, sizeof(T));
        }
        return *this;
    }
    template <typename T, typename = std::enable_if_t<std::is_arithmetic<T>::value>>
    CArchive& operator>>(T& value)
    {
        if (IsLoading() && static_cast<size_t>(m_lpBufMax - m_lpBufCur) >= sizeof(T)) {
            memcpy(&value, m_lpBufCur, sizeof(T));
            m_lpBufCur += sizeof(T);
        } else {
            ReadExact(&value, sizeof(T));
        }
        return *this;
    }

    // Reads exactly nCount bytes or raises CArchiveException* endOfFile.
    void ReadExact(void* lpBuf, UINT nCount);

    CString m_strFileName;  // named in the archive's exceptions

private:
    void FillBuffer(UINT nBytesNeeded);
    void CheckStoring() const;
    void CheckLoading() const;

    CFile* m_pFile;
    UINT m_nMode;
    UINT m_nBufSize;
    bool m_bUserBuf;
    BYTE* m_lpBufStart;
    BYTE* m_lpBufCur;
    BYTE* m_lpBufMax;  // storing: end of room; loading: end of valid data;
                       // both: m_lpBufStart once closed
};

// Writes the length prefix of a string of nLength characters: for wide
// characters (bUnicode) the marker 0xFF 0xFFFE first, then the count as one
// byte when below 0xFF, else 0xFF and a word when below 0xFFFE, else 0xFFFF
// and a dword when below 0xFFFFFFFF, else 0xFFFFFFFF and a qword.
KELFW_API void AfxWriteStringLength(CArchive& ar, UINT_PTR nLength, BOOL bUnicode);
// Reads a length prefix in either form; nCharSize becomes 1 (narrow) or 2 (wide).
KELFW_API UINT_PTR AfxReadStringLength(CArchive& ar, int& nCharSize);

// A string is written wide: the prefix, then its UTF-16 units (NULs inside
// the length included). Reading accepts narrow strings too (converted from the
// ANSI code page). On a failed read the string keeps its previous text.
KELFW_API CArchive& operator<<(CArchive& ar, const CString& str);
KELFW_API CArchive& operator<<(CArchive& ar, LPCWSTR psz);
KELFW_API CArchive& operator>>(CArchive& ar, CString& str);

// The framework's exceptions: thrown as pointers to heap objects, caught as
// CException* in any module, released with Delete().
//
//     try { ... } catch (CException* e) { e->Delete(); }
//
// Every module allocates through the same C runtime heap and the objects'
// virtual destructors live in this DLL, so an exception thrown here may be
// deleted by whichever module catches it.
#pragma once

#include "KelFrameworkString.h"

class KELFW_API CException
{
public:
    CException() = default;
    virtual ~CException();
    // Frees the exception object; the catcher calls this once it is done.
    void Delete();
    // A short text describing the error, NUL-terminated and cut to nMaxError
    // characters. FALSE (and an empty text) when there is none.
    virtual BOOL GetErrorMessage(LPWSTR lpszError, UINT nMaxError, PUINT pnHelpContext = nullptr) const;

    CException(const CException&) = delete;
    CException& operator=(const CException&) = delete;

protected:
    static BOOL CopyMessage(LPCWSTR pszText, LPWSTR lpszError, UINT nMaxError);
};

class KELFW_API CMemoryException : public CException
{
public:
    CMemoryException() = default;
    ~CMemoryException() override;
    BOOL GetErrorMessage(LPWSTR lpszError, UINT nMaxError, PUINT pnHelpContext = nullptr) const override;
};

class KELFW_API CInvalidArgException : public CException
{
public:
    CInvalidArgException() = default;
    ~CInvalidArgException() override;
    BOOL GetErrorMessage(LPWSTR lpszError, UINT nMaxError, PUINT pnHelpContext = nullptr) const override;
};

class KELFW_API CNotSupportedException : public CException
{
public:
    CNotSupportedException() = default;
    ~CNotSupportedException() override;
    BOOL GetErrorMessage(LPWSTR lpszError, UINT nMaxError, PUINT pnHelpContext = nullptr) const override;
};

class KELFW_API CArchiveException : public CException
{
public:
    enum
    {
        none = 0,
        genericException = 1,
        readOnly = 2,   // writing to an archive that loads
        endOfFile = 3,  // the data ended before what was announced
        writeOnly = 4,  // reading from an archive that stores
        badIndex = 5,
        badClass = 6,
        badSchema = 7,
    };

    explicit CArchiveException(int cause = none, LPCWSTR lpszArchiveName = nullptr);
    ~CArchiveException() override;
    BOOL GetErrorMessage(LPWSTR lpszError, UINT nMaxError, PUINT pnHelpContext = nullptr) const override;

    int m_cause;
    CString m_strFileName;  // empty when the archive has no name
};

class KELFW_API CFileException : public CException
{
public:
    enum
    {
        none = 0,
        genericException = 1,
        fileNotFound = 2,
        badPath = 3,
        tooManyOpenFiles = 4,
        accessDenied = 5,
        invalidFile = 6,
        removeCurrentDir = 7,
        directoryFull = 8,
        badSeek = 9,
        hardIO = 10,
        sharingViolation = 11,
        lockViolation = 12,
        diskFull = 13,
        endOfFile = 14,
    };

    explicit CFileException(int cause = none, LONG lOsError = -1, LPCWSTR lpszFileName = nullptr);
    ~CFileException() override;
    BOOL GetErrorMessage(LPWSTR lpszError, UINT nMaxError, PUINT pnHelpContext = nullptr) const override;
    // The cause that goes with a Win32 error code.
    static int OsErrorToException(LONG lOsError);

    int m_cause;
    LONG m_lOsError;  // the system's error code, -1 when none
    CString m_strFileName;
};

class KELFW_API COleException : public CException
{
public:
    explicit COleException(SCODE sc = E_FAIL) : m_sc(sc) {}
    ~COleException() override;
    BOOL GetErrorMessage(LPWSTR lpszError, UINT nMaxError, PUINT pnHelpContext = nullptr) const override;
    // The status code an exception stands for: m_sc of an OLE exception,
    // E_OUTOFMEMORY for a memory exception, E_UNEXPECTED for any other.
    static SCODE Process(const CException* pAnyException);

    SCODE m_sc;
};

// Raisers: each throws a new heap object of its class.
[[noreturn]] KELFW_API void AfxThrowMemoryException();
[[noreturn]] KELFW_API void AfxThrowInvalidArgException();
[[noreturn]] KELFW_API void AfxThrowNotSupportedException();
[[noreturn]] KELFW_API void AfxThrowArchiveException(int cause, LPCWSTR lpszArchiveName = nullptr);
[[noreturn]] KELFW_API void AfxThrowFileException(int cause, LONG lOsError = -1, LPCWSTR lpszFileName = nullptr);
[[noreturn]] KELFW_API void AfxThrowOleException(SCODE sc);

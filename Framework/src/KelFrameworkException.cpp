/*
 * Builds the exception objects that the framework throws by pointer and turns them into texts,
 * file causes and SCODE values. The AfxThrow functions create each object with new, so the handler
 * that catches it owns it and ends its life through Delete. The GetErrorMessage overrides zero the
 * help context, choose a text and leave the copying and cutting to CopyMessage.
 */
#include "KelFrameworkException.h"

#include <cwchar>

CException::~CException() = default;
void CException::Delete()
{
    // The object must come from new, as in the AfxThrow functions; a local one, like the
    // CFileException in CFile's constructor, must not get this call.
    delete this;
}

BOOL CException::CopyMessage(LPCWSTR pszText, LPWSTR lpszError, UINT nMaxError)
{
    // Tested first because nMaxError - 1 below would wrap around for a room of zero.
    if (lpszError == nullptr || nMaxError == 0)
        return FALSE;
    size_t n = wcslen(pszText);
    // nMaxError includes the terminating NUL. With room for 4, "Out of memory." is cut to "Out"
    // and the result is still TRUE.
    if (n >= nMaxError)
        n = nMaxError - 1;
    wmemcpy(lpszError, pszText, n);
    lpszError[n] = 0;
    return TRUE;
}

BOOL CException::GetErrorMessage(LPWSTR lpszError, UINT nMaxError, PUINT pnHelpContext) const
{
    if (pnHelpContext)
        *pnHelpContext = 0;
    // There is no text at this level: FALSE comes with an empty string, so a caller that ignores
    // the result does not read an unset buffer.
    if (lpszError && nMaxError > 0)
        lpszError[0] = 0;
    return FALSE;
}

CMemoryException::~CMemoryException() = default;
BOOL CMemoryException::GetErrorMessage(LPWSTR lpszError, UINT nMaxError, PUINT pnHelpContext) const
{
    if (pnHelpContext)
        *pnHelpContext = 0;
    return CopyMessage(L"Out of memory.", lpszError, nMaxError);
}

CInvalidArgException::~CInvalidArgException() = default;
BOOL CInvalidArgException::GetErrorMessage(LPWSTR lpszError, UINT nMaxError, PUINT pnHelpContext) const
{
    if (pnHelpContext)
        *pnHelpContext = 0;
    return CopyMessage(L"Invalid argument.", lpszError, nMaxError);
}

CNotSupportedException::~CNotSupportedException() = default;
BOOL CNotSupportedException::GetErrorMessage(LPWSTR lpszError, UINT nMaxError, PUINT pnHelpContext) const
{
    if (pnHelpContext)
        *pnHelpContext = 0;
    return CopyMessage(L"Operation not supported.", lpszError, nMaxError);
}

CArchiveException::CArchiveException(int cause, LPCWSTR lpszArchiveName)
    : m_cause(cause), m_strFileName(lpszArchiveName)
{}
CArchiveException::~CArchiveException() = default;
BOOL CArchiveException::GetErrorMessage(LPWSTR lpszError, UINT nMaxError, PUINT pnHelpContext) const
{
    // m_cause indexes this table directly, so the order of the texts must follow the numbering of
    // the causes.
    static const wchar_t* const s_texts[] = {
        L"No error.",
        L"An unknown error occurred while accessing the archive.",
        L"Attempt to write to an archive that is loading.",
        L"Attempt to read past the end of the archive.",
        L"Attempt to read from an archive that is storing.",
        L"The archive has an invalid format.",
        L"The archive contains an unexpected object.",
        L"The archive has an unsupported schema.",
    };
    if (pnHelpContext)
        *pnHelpContext = 0;
    // A cause outside 0 to 7 takes the text of genericException instead of reading beyond the
    // table.
    int nCause =
        (m_cause >= 0 && m_cause < static_cast<int>(sizeof(s_texts) / sizeof(s_texts[0]))) ? m_cause : genericException;
    return CopyMessage(s_texts[nCause], lpszError, nMaxError);
}

CFileException::CFileException(int cause, LONG lOsError, LPCWSTR lpszFileName)
    : m_cause(cause), m_lOsError(lOsError), m_strFileName(lpszFileName)
{}
CFileException::~CFileException() = default;
BOOL CFileException::GetErrorMessage(LPWSTR lpszError, UINT nMaxError, PUINT pnHelpContext) const
{
    if (pnHelpContext)
        *pnHelpContext = 0;
    // Only endOfFile has a text of its own. The other causes share one, so a caller that must tell
    // them apart reads m_cause or m_lOsError.
    return CopyMessage(m_cause == endOfFile ? L"Attempt to access the file past its end." : L"A file error occurred.",
                       lpszError, nMaxError);
}

int CFileException::OsErrorToException(LONG lOsError)
{
    // Several system errors fold into one cause, as ERROR_SEEK and ERROR_NEGATIVE_SEEK both give
    // badSeek. The way back is lost, so the exact code has to be kept beside the cause.
    switch (lOsError) {
    case NO_ERROR:
        return none;
    case ERROR_FILE_NOT_FOUND:
        return fileNotFound;
    case ERROR_PATH_NOT_FOUND:
    case ERROR_INVALID_NAME:
    case ERROR_BAD_PATHNAME:
        return badPath;
    case ERROR_TOO_MANY_OPEN_FILES:
        return tooManyOpenFiles;
    case ERROR_ACCESS_DENIED:
    case ERROR_WRITE_PROTECT:
        return accessDenied;
    case ERROR_INVALID_HANDLE:
        return invalidFile;
    case ERROR_CURRENT_DIRECTORY:
        return removeCurrentDir;
    case ERROR_NEGATIVE_SEEK:
    case ERROR_SEEK:
        return badSeek;
    case ERROR_SHARING_VIOLATION:
        return sharingViolation;
    case ERROR_LOCK_VIOLATION:
        return lockViolation;
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL:
        return diskFull;
    case ERROR_HANDLE_EOF:
        return endOfFile;
    default:
        return genericException;
    }
}

COleException::~COleException() = default;
BOOL COleException::GetErrorMessage(LPWSTR lpszError, UINT nMaxError, PUINT pnHelpContext) const
{
    if (pnHelpContext)
        *pnHelpContext = 0;
    wchar_t text[64];
    swprintf(text, sizeof(text) / sizeof(text[0]), L"OLE error 0x%08lX.", static_cast<unsigned long>(m_sc));
    return CopyMessage(text, lpszError, nMaxError);
}

SCODE COleException::Process(const CException* pAnyException)
{
    // An OLE exception gives back its own code unchanged. A null pointer fails both casts and ends
    // as E_UNEXPECTED. The exception is only read here and still belongs to the caller.
    if (const auto* pOle = dynamic_cast<const COleException*>(pAnyException))
        return pOle->m_sc;
    if (dynamic_cast<const CMemoryException*>(pAnyException) != nullptr)
        return E_OUTOFMEMORY;
    return E_UNEXPECTED;
}

void AfxThrowMemoryException()
{
    // What is thrown is a pointer, so a handler must catch a pointer type, and the object leaks
    // unless the handler deletes it.
    throw new CMemoryException();
}
void AfxThrowInvalidArgException()
{
    throw new CInvalidArgException();
}
void AfxThrowNotSupportedException()
{
    throw new CNotSupportedException();
}
void AfxThrowArchiveException(int cause, LPCWSTR lpszArchiveName)
{
    throw new CArchiveException(cause, lpszArchiveName);
}
void AfxThrowFileException(int cause, LONG lOsError, LPCWSTR lpszFileName)
{
    throw new CFileException(cause, lOsError, lpszFileName);
}
void AfxThrowOleException(SCODE sc)
{
    throw new COleException(sc);
}

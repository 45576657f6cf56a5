// The resource-string members of KelRmCString: loading by module key or by
// instance handle, with the not-found boxes, and message formatting.
#include "KelRmCString.h"

#include "KelRmCheckInternal.h"
#include "KelRmOwnErrorsInternal.h"
#include "KelRmStringSourceInternal.h"

#include <atomic>
#include <new>

namespace {

// A not-found box takes its text from the library's own DLL through the
// by-key loader, which may fail in turn: the per-thread flags tell the nested
// load from the outer one on the same thread (another thread's report is an
// outer one of its own), and the process-wide ones make the fallback box a
// once-per-process event.
thread_local bool t_bKeyErrorActive = false;
std::atomic<bool> s_bKeyFallbackShown{false};
thread_local bool t_bInstErrorActive = false;
std::atomic<bool> s_bInstFallbackShown{false};

const wchar_t kKeyNotFoundFormat[] = L"Can not find the resource string \nnumber %d in resource %s.";
const wchar_t kInstNotFoundFormat[] = L"Can not find the resource string \nnumber %d in resource %d.";

// Clears a flag on every way out, exceptions included.
class FlagScope
{
public:
    explicit FlagScope(bool& flag) : m_flag(flag) { m_flag = true; }
    ~FlagScope() { m_flag = false; }
    FlagScope(const FlagScope&) = delete;
    FlagScope& operator=(const FlagScope&) = delete;

private:
    bool& m_flag;
};

// Frees a FormatMessageW buffer on every path.
class LocalBuffer
{
public:
    LocalBuffer() = default;
    ~LocalBuffer()
    {
        if (m_p != nullptr)
            LocalFree(m_p);
    }
    LocalBuffer(const LocalBuffer&) = delete;
    LocalBuffer& operator=(const LocalBuffer&) = delete;
    wchar_t** Address() { return &m_p; }
    const wchar_t* Get() const { return m_p; }

private:
    wchar_t* m_p = nullptr;
};

// What the formatting members throw, as a pointer: a std::bad_alloc whose
// message reads the same whichever runtime built the library.
class KelRmFormatError : public std::bad_alloc
{
public:
    const char* what() const noexcept override { return "bad allocation"; }
};

// FormatMessageW over a source text; this library's formatting members throw
// a heap std::bad_alloc when the system gives no buffer.
void FormatFromText(CString& strResult, const wchar_t* pszSource, va_list* pArgList)
{
    if (pszSource == nullptr) {
        // No text to format: the system would read through the null pointer.
        throw static_cast<std::bad_alloc*>(new KelRmFormatError());
    }
    LocalBuffer buffer;
    ::FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_STRING, pszSource, 0, 0,
                     reinterpret_cast<LPWSTR>(buffer.Address()), 0, pArgList);
    if (buffer.Get() == nullptr) {
        throw static_cast<std::bad_alloc*>(new KelRmFormatError());
    }
    strResult = buffer.Get();
}

// The not-found text from the own DLL. The loaders report by result, so a
// formatting failure here only means the own text is unusable: the caller
// then falls back to its built-in format.
void FormatOwnMessage(KelRmCString& strMessage, UINT nOwnID, ...)
{
    va_list args;
    va_start(args, nOwnID);
    try {
        strMessage.FormatMessageV(g_OwnModuleKey, nOwnID, &args);
    } catch (std::bad_alloc* pError) {
        delete pError;
        strMessage.Empty();
    }
    va_end(args);
}

// What both loaders do when the string was not loaded and errors are shown:
// report it. The report's text comes from buildReport, which loads an own
// text by key; bActive tells that nested load from an outer one, and
// bFallbackShown limits the fallback box to once per process.
template <class BuildReport>
int ReportNotFound(int bShowErrors, bool& bActive, std::atomic<bool>& bFallbackShown, BuildReport buildReport)
{
    if (bShowErrors == 0) {
        return 0;
    }
    if (bActive) {
        if (!bFallbackShown.exchange(true)) {
            KelRmShowErrorBox(g_OwnFallbackText);
        }
        bActive = false;
        return 0;
    }
    FlagScope active(bActive);
    KelRmCString strMessage;
    buildReport(strMessage);
    KelRmShowErrorBox(strMessage);
    return 0;
}

}  // namespace

namespace {

// Whether the text of key may be another string's too (copies share their
// text, counting its holders): the registered key's, say. A text its string
// holds alone is no other string's; nor is a locked one (copies of it get a
// text of their own). Either answer finds the key: a text that is not looked
// up by its address is looked up by its characters, so a count another
// thread changes meanwhile (copying the caller's string) does no harm.
struct TextHolders : CString
{
    static bool MayBeShared(const CString& key)
    {
        CStringData* (CString::*const pfnData)() const = &TextHolders::GetData;
        return (key.*pfnData)()->IsShared();
    }
};

// The by-key loader on a key of nLength characters at pszKey (the loading
// constructor looks its text up as it is, without making a string of it).
int LoadByKey(KelRmCString& str, const wchar_t* pszKey, int nLength, bool bCStringText, UINT nID, int bShowErrors)
{
    HINSTANCE hInst = nullptr;
    bool bManager = false;
    bool bFound = false;
    const int nResult = KelRmLoadStringByKey(pszKey, nLength, bCStringText, nID, str, &hInst, &bManager, &bFound);
    if (nResult != 0) {
        return nResult;
    }
    // Why there is no text, as the thread's last error once the box is
    // over: no module under the key, a module without a DLL, or no string
    // of that id.
    const DWORD dwWhy = !bFound ? ERROR_NOT_FOUND : hInst == nullptr ? ERROR_FILE_NOT_FOUND
                                                                     : ERROR_RESOURCE_NAME_NOT_FOUND;
    struct SetWhy
    {
        DWORD dwError;
        ~SetWhy() { SetLastError(dwError); }
    } setWhy{dwWhy};
    if (!bManager) {
        // A nested load of the own text comes without the no-manager box:
        // the outer call has shown it already. Either way the fallback text
        // has been seen.
        if (!t_bKeyErrorActive) {
            KelRmShowOwnErrorText(g_OwnFallbackText);
        }
        s_bKeyFallbackShown = true;
    }
    return ReportNotFound(bShowErrors, t_bKeyErrorActive, s_bKeyFallbackShown, [&](KelRmCString& strMessage) {
        FormatOwnMessage(strMessage, KEL_RM_IDS_STRING_NOT_FOUND_BY_KEY, nID, pszKey);
        if (strMessage.IsEmpty()) {
            strMessage.Format(kKeyNotFoundFormat, nID, pszKey);
        }
    });
}

}  // namespace

KelRmCString::KelRmCString(const wchar_t* moduleKey, UINT nID, int bShowErrors) : CString()
{
    // A null key is an empty one, as CString(null) would make it.
    const wchar_t* pszKey = moduleKey != nullptr ? moduleKey : L"";
    const int nLength = static_cast<int>(wcslen(pszKey));
    if (KelRmLoadStringBySharedKey(pszKey, nLength, true, nID, *this) == 0) {
        LoadByKey(*this, pszKey, nLength, false, nID, bShowErrors);
    }
}

namespace {

// Both loads by a CString key, each in one call of its own.
inline int LoadByCStringKey(KelRmCString& str, const CString& moduleKey, UINT nID, int bShowErrors)
{
    const int nResult = KelRmLoadStringBySharedKey(moduleKey.GetString(), moduleKey.GetLength(),
                                                   TextHolders::MayBeShared(moduleKey), nID, str);
    if (nResult != 0) {
        return nResult;
    }
    return LoadByKey(str, moduleKey.GetString(), moduleKey.GetLength(), true, nID, bShowErrors);
}

}  // namespace

int KelRmCString::LoadStringW(const CString& moduleKey, UINT nID, int bShowErrors)
{
    return LoadByCStringKey(*this, moduleKey, nID, bShowErrors);
}

int KelRmCString::LoadStringW(const CString& moduleKey, UINT nID)
{
    return LoadByCStringKey(*this, moduleKey, nID, TRUE);
}

int KelRmCString::LoadStringW(HINSTANCE hInst, UINT nID, int bShowErrors)
{
    // As given, null included: the system's loader and the framework's take
    // a null handle for the executable's own string table.
    const int nResult = CString::LoadStringW(hInst, nID);
    if (nResult != 0) {
        return nResult;
    }
    return ReportNotFound(bShowErrors, t_bInstErrorActive, s_bInstFallbackShown, [&](KelRmCString& strMessage) {
        FormatOwnMessage(strMessage, KEL_RM_IDS_STRING_NOT_FOUND_BY_HANDLE, nID, static_cast<void*>(hInst));
        if (strMessage.IsEmpty()) {
            // %d shows the low 32 bits of the handle as a signed number.
            strMessage.Format(kInstNotFoundFormat, nID, static_cast<int>(reinterpret_cast<INT_PTR>(hInst)));
        }
    });
}

int KelRmCString::LoadStringW(HINSTANCE hInst, UINT nID)
{
    return LoadStringW(hInst, nID, TRUE);
}

void KelRmCString::FormatMessageV(const CString& moduleKey, UINT nFormatID, va_list* pArgList)
{
    KelRmCString strFormat;
    if (strFormat.LoadStringW(moduleKey, nFormatID, TRUE) == 0) {
        return;
    }
    FormatFromText(*this, strFormat, pArgList);
}

void __cdecl KelRmCString::FormatMessage(const CString& moduleKey, UINT nFormatID, ...)
{
    va_list args;
    va_start(args, nFormatID);
    try {
        FormatMessageV(moduleKey, nFormatID, &args);
    } catch (...) {
        va_end(args);
        throw;
    }
    va_end(args);
}

void __cdecl KelRmCString::FormatMessage(const wchar_t* pszFormat, ...)
{
    va_list args;
    va_start(args, pszFormat);
    try {
        FormatFromText(*this, pszFormat, &args);
    } catch (...) {
        va_end(args);
        throw;
    }
    va_end(args);
}

void __cdecl KelRmCString::Format(HINSTANCE hInst, UINT nFormatID, ...)
{
    KelRmCString strFormat;
    if (strFormat.LoadStringW(hInst, nFormatID, 1) == 0) {
        KelRmReportCheck(L"Src\\Extension\\KelRmCString", __LINE__, L"strFormat.LoadStringW(hInst, nFormatID, 1) != 0");
    }
    va_list args;
    va_start(args, nFormatID);
    FormatV(strFormat, args);
    va_end(args);
}

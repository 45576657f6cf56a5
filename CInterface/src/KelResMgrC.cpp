// The C interface: each function turns its C arguments into the library's
// and calls KelResMgr.dll's exports or the support library, inside a shield
// that keeps every C++ exception on this side. The manager's rules stay the
// library's; what is added is only what a C caller cannot be asked to know
// (see Registrations below).
#include "KelRmCInternal.h"

#include <KelResMgr.h>
#include <KelSupportAccess.h>

#include <cwchar>
#include <list>
#include <string>
#include <utility>

#ifndef KELRMC_VERSION_TEXT
#error "the build defines KELRMC_VERSION_TEXT"
#endif

namespace {

// The registrations made through this interface, per key. The library
// answers an unregistration of a key it does not hold by still releasing one
// use of its own DLL and of the manager, which takes them from other clients'
// registrations; a C caller cannot see that rule, so an unregistration is
// passed on only for a registration this interface made. Keys compare as the
// library compares them.
class Registrations
{
public:
    Registrations() { InitializeSRWLock(&m_lock); }
    Registrations(const Registrations&) = delete;
    Registrations& operator=(const Registrations&) = delete;

    // The node that Add links in, made beforehand so that recording a
    // registration the library has made can no longer fail.
    static std::list<std::pair<std::wstring, long>> MakeNode(const wchar_t* pszKey)
    {
        std::list<std::pair<std::wstring, long>> node;
        node.emplace_back(pszKey, 0);
        return node;
    }

    void Add(std::list<std::pair<std::wstring, long>>& node)
    {
        Guard guard(m_lock);
        for (auto& entry : m_entries) {
            if (_wcsicmp(entry.first.c_str(), node.front().first.c_str()) == 0) {
                ++entry.second;
                return;
            }
        }
        node.front().second = 1;
        m_entries.splice(m_entries.end(), node);
    }

    // Takes one registration of the key; false when this interface holds none.
    bool Take(const wchar_t* pszKey)
    {
        Guard guard(m_lock);
        for (auto it = m_entries.begin(); it != m_entries.end(); ++it) {
            if (_wcsicmp(it->first.c_str(), pszKey) == 0) {
                if (--it->second == 0)
                    m_entries.erase(it);
                return true;
            }
        }
        return false;
    }

private:
    class Guard
    {
    public:
        explicit Guard(SRWLOCK& lock) : m_lock(lock) { AcquireSRWLockExclusive(&m_lock); }
        ~Guard() { ReleaseSRWLockExclusive(&m_lock); }
        Guard(const Guard&) = delete;
        Guard& operator=(const Guard&) = delete;

    private:
        SRWLOCK& m_lock;
    };

    SRWLOCK m_lock;
    std::list<std::pair<std::wstring, long>> m_entries;
};

Registrations& TheRegistrations()
{
    static Registrations s_registrations;
    return s_registrations;
}

bool IsEmpty(const wchar_t* psz)
{
    return psz == nullptr || *psz == L'\0';
}

int Fail(DWORD dwError)
{
    SetLastError(dwError);
    return 0;
}

// A named extra of the support library, looked up when called: an older
// support DLL without it still serves everything else.
template <class Fn>
Fn SupportExtra(const char* pszName)
{
    return KelFindSupportFunction<Fn>(pszName);
}

typedef KelRmC_MessageBoxHandler (*SetMessageBoxHandlerFn)(KelRmC_MessageBoxHandler, void*);
typedef BOOL (*SwitchUiCultureFn)(const wchar_t*);
typedef int (*StaleTextPolicyFn)(int);
typedef int (*GetStaleTextPolicyFn)();
// The reason a failed load by key left as the last error (a key without a
// module, a module without a DLL, a missing id); a missing id when it left
// none.
DWORD WhyNoString()
{
    const DWORD dwError = GetLastError();
    return dwError == ERROR_NOT_FOUND || dwError == ERROR_FILE_NOT_FOUND ? dwError : ERROR_RESOURCE_NAME_NOT_FOUND;
}

typedef BOOL (*UiCultureListenerFn)(KelRmC_UiCultureListener, void*);

int CallListenerExtra(const char* pszName, KelRmC_UiCultureListener listener, void* context, DWORD dwRefused)
{
    if (listener == nullptr)
        return Fail(ERROR_INVALID_PARAMETER);
    const UiCultureListenerFn pfn = SupportExtra<UiCultureListenerFn>(pszName);
    if (pfn == nullptr)
        return Fail(ERROR_PROC_NOT_FOUND);
    return pfn(listener, context) ? 1 : Fail(dwRefused);
}

}  // namespace

extern "C" {

int KelRmC_Register(const wchar_t* key, const wchar_t* folder, const wchar_t* baseName, const wchar_t* culture)
{
    return KelRmCShield(0, [&]() -> int {
        // An empty key would be registered for good (nothing finds it again)
        // and an empty base name fails after taking uses the caller would
        // have to give back: neither is passed on.
        if (IsEmpty(key) || folder == nullptr || IsEmpty(baseName))
            return Fail(ERROR_INVALID_PARAMETER);
        KelCultureContext context = nullptr;
        if (culture != nullptr) {
            if (KelGetCulture(culture) == nullptr)
                return Fail(ERROR_INVALID_PARAMETER);
            const KelCulture current(nullptr);
            const wchar_t* pszFallback = KelGetCultureName(current.GetFallbackCulture());
            context = KelCreateCultureContext(culture, nullptr, IsEmpty(pszFallback) ? nullptr : pszFallback);
            if (context == nullptr)
                return Fail(ERROR_NOT_ENOUGH_MEMORY);
        }
        // The objects built from it keep their cultures: it goes once the
        // registration is made.
        const KelOwnedCultureContext owner(context);
        auto node = Registrations::MakeNode(key);
        const bool bRegistered = context != nullptr ? KelRmRegisterCultureResourceDllW(key, folder, baseName, context)
                                                    : KelRmRegisterResourceDllW(key, folder, baseName);
        if (!bRegistered) {
            // A failed registration keeps the uses it took; give them back.
            KelRmUnregisterResourceDllW(key);
            return Fail(ERROR_INVALID_PARAMETER);
        }
        TheRegistrations().Add(node);
        return 1;
    });
}

int KelRmC_RegisterFromPath(const wchar_t* key, const wchar_t* modulePath)
{
    return KelRmCShield(0, [&]() -> int {
        if (IsEmpty(key) || modulePath == nullptr)
            return Fail(ERROR_INVALID_PARAMETER);
        // The split the library makes, to refuse what it would refuse (or
        // register with an empty base name) before anything is registered.
        wchar_t folder[KEL_MAX_PATH] = {};
        wchar_t name[KEL_MAX_PATH] = {};
        if (!KelSplitPath(modulePath, folder, nullptr, name, nullptr) || name[0] == L'\0')
            return Fail(ERROR_INVALID_PARAMETER);
        auto node = Registrations::MakeNode(key);
        if (!KelRmRegisterResourceDllFromPathW(key, modulePath))
            return Fail(ERROR_INVALID_PARAMETER);
        TheRegistrations().Add(node);
        return 1;
    });
}

void KelRmC_Unregister(const wchar_t* key)
{
    KelRmCShield(0, [&]() -> int {
        if (IsEmpty(key))
            return Fail(ERROR_INVALID_PARAMETER);
        if (!TheRegistrations().Take(key))
            return Fail(ERROR_NOT_FOUND);
        KelRmUnregisterResourceDllW(key);
        return 1;
    });
}

void* KelRmC_GetInstanceHandle(const wchar_t* key)
{
    return KelRmCShield(static_cast<void*>(nullptr), [&]() -> void* {
        if (key == nullptr) {
            SetLastError(ERROR_INVALID_PARAMETER);
            return nullptr;
        }
        KelRmResourceManager* pManager = KelRmResourceManager::GetInstance();
        if (pManager == nullptr) {
            SetLastError(ERROR_NOT_FOUND);
            return nullptr;
        }
        const CString strKey(key);
        const HINSTANCE hInstance = pManager->GetInstanceHandle(strKey, false);
        if (hInstance == nullptr)
            SetLastError(pManager->IsRegistered(strKey, false) ? ERROR_FILE_NOT_FOUND : ERROR_NOT_FOUND);
        return hInstance;
    });
}

int KelRmC_GetDllPath(const wchar_t* key, wchar_t* buffer, int bufferChars)
{
    return KelRmCTextShield(buffer, bufferChars, [&]() -> int {
        if (key == nullptr || bufferChars < 0)
            return KelRmCNoText(buffer, bufferChars, ERROR_INVALID_PARAMETER);
        KelRmResourceManager* pManager = KelRmResourceManager::GetInstance();
        CString strPath;
        if (pManager == nullptr || !pManager->GetDllPath(CString(key), strPath, false))
            return KelRmCNoText(buffer, bufferChars, ERROR_NOT_FOUND);
        if (strPath.IsEmpty())
            return KelRmCNoText(buffer, bufferChars, ERROR_FILE_NOT_FOUND);
        return KelRmCPutText(strPath.GetString(), static_cast<size_t>(strPath.GetLength()), buffer, bufferChars);
    });
}

int KelRmC_LoadStringEx(const wchar_t* key, unsigned id, unsigned flags, wchar_t* buffer, int bufferChars)
{
    // The library's loader straight into the buffer: no string made, one
    // copy, nothing that throws. It answers for a loaded module that has the
    // string (and writes the buffer's NUL either way); otherwise, and for
    // every error, the loading constructor below decides.
    if (key != nullptr && bufferChars >= 0 && (flags & ~static_cast<unsigned>(KELRMC_LOAD_NO_ERROR_BOX)) == 0) {
        static const auto s_pfnGetDirect = SupportExtra<KelDirectStringLoader (*)()>("KelGetDirectStringLoader");
        const KelDirectStringLoader pfnDirect = s_pfnGetDirect != nullptr ? s_pfnGetDirect() : nullptr;
        if (pfnDirect != nullptr) {
            // The key's length is counted as it is hashed.
            const int nResult = pfnDirect(key, -1, id, buffer, bufferChars);
            if (nResult != KEL_DIRECT_LOAD_UNKNOWN)
                return nResult;
        }
    }
    return KelRmCTextShield(buffer, bufferChars, [&]() -> int {
        if (key == nullptr || bufferChars < 0 || (flags & ~static_cast<unsigned>(KELRMC_LOAD_NO_ERROR_BOX)) != 0)
            return KelRmCNoText(buffer, bufferChars, ERROR_INVALID_PARAMETER);
        // The loading constructor looks the key up by its text as it is and
        // decides (boxes, reports, the reason).
        const int bShowErrors = (flags & KELRMC_LOAD_NO_ERROR_BOX) != 0 ? FALSE : TRUE;
        SetLastError(ERROR_SUCCESS);
        const KelRmCString strText(key, id, bShowErrors);
        // A loaded string is never empty (an empty entry is an absent one).
        if (strText.IsEmpty())
            return KelRmCNoText(buffer, bufferChars, WhyNoString());
        return KelRmCPutText(strText.GetString(), static_cast<size_t>(strText.GetLength()), buffer, bufferChars);
    });
}

int KelRmC_LoadString(const wchar_t* key, unsigned id, wchar_t* buffer, int bufferChars)
{
    return KelRmC_LoadStringEx(key, id, 0, buffer, bufferChars);
}

int KelRmC_FormatMessageText(const wchar_t* format, const KelRmC_Insert* inserts, int insertCount, wchar_t* buffer,
                             int bufferChars)
{
    return KelRmCTextShield(buffer, bufferChars, [&]() -> int {
        if (bufferChars < 0)
            return KelRmCNoText(buffer, bufferChars, ERROR_INVALID_PARAMETER);
        std::wstring strText;
        const DWORD dwError = KelRmCFormatText(format, inserts, insertCount, strText);
        if (dwError != ERROR_SUCCESS)
            return KelRmCNoText(buffer, bufferChars, dwError);
        return KelRmCPutText(strText.c_str(), strText.size(), buffer, bufferChars);
    });
}

int KelRmC_FormatMessageEx(const wchar_t* key, unsigned formatId, unsigned flags, const KelRmC_Insert* inserts,
                           int insertCount, wchar_t* buffer, int bufferChars)
{
    return KelRmCTextShield(buffer, bufferChars, [&]() -> int {
        if (key == nullptr || bufferChars < 0 || insertCount < 0 || (insertCount > 0 && inserts == nullptr) ||
            (flags & ~static_cast<unsigned>(KELRMC_LOAD_NO_ERROR_BOX)) != 0)
            return KelRmCNoText(buffer, bufferChars, ERROR_INVALID_PARAMETER);
        // Loaded as the library's by-key formatting loads it: with its box
        // when the string is missing, unless asked not to.
        KelRmCString strFormat;
        const int bShowErrors = (flags & KELRMC_LOAD_NO_ERROR_BOX) != 0 ? FALSE : TRUE;
        if (strFormat.LoadStringW(CString(key), formatId, bShowErrors) == 0)
            return KelRmCNoText(buffer, bufferChars, WhyNoString());
        std::wstring strText;
        const DWORD dwError = KelRmCFormatText(strFormat.GetString(), inserts, insertCount, strText);
        if (dwError != ERROR_SUCCESS)
            return KelRmCNoText(buffer, bufferChars, dwError);
        return KelRmCPutText(strText.c_str(), strText.size(), buffer, bufferChars);
    });
}

int KelRmC_FormatMessage(const wchar_t* key, unsigned formatId, const KelRmC_Insert* inserts, int insertCount,
                         wchar_t* buffer, int bufferChars)
{
    return KelRmC_FormatMessageEx(key, formatId, 0, inserts, insertCount, buffer, bufferChars);
}

int KelRmC_SetUiCulture(const wchar_t* culture)
{
    return KelRmCShield(0, [&]() -> int {
        if (culture == nullptr) {
            KelClearUiCulture();
            return 1;
        }
        return KelSetUiCulture(culture) ? 1 : Fail(ERROR_INVALID_PARAMETER);
    });
}

int KelRmC_GetUiCulture(wchar_t* buffer, int bufferChars)
{
    return KelRmCTextShield(buffer, bufferChars, [&]() -> int {
        const wchar_t* pszName = KelGetCultureName(KelGetUiCulture(nullptr));
        if (pszName == nullptr)
            pszName = L"";
        return KelRmCPutText(pszName, std::wcslen(pszName), buffer, bufferChars);
    });
}

int KelRmC_GetCultureSearchOrder(const wchar_t* culture, wchar_t* buffer, int bufferChars)
{
    return KelRmCTextShield(buffer, bufferChars, [&]() -> int {
        if (bufferChars < 0)
            return KelRmCNoText(buffer, bufferChars, ERROR_INVALID_PARAMETER);
        KelCultureValue requested = nullptr;
        if (culture != nullptr) {
            requested = KelGetCulture(culture);
            if (requested == nullptr)
                return KelRmCNoText(buffer, bufferChars, ERROR_INVALID_PARAMETER);
        }
        const KelCulture current(nullptr);
        KelCultureStep steps[KEL_MAX_CULTURE_STEPS];
        int nSteps = KelGetCultureSearchOrder(requested, current.GetFallbackCulture(), steps, KEL_MAX_CULTURE_STEPS);
        if (nSteps > KEL_MAX_CULTURE_STEPS)
            nSteps = KEL_MAX_CULTURE_STEPS;
        std::wstring strOrder;
        for (int i = 0; i < nSteps; ++i) {
            if (i > 0)
                strOrder += L';';
            strOrder += KelGetCultureName(steps[i].culture);
        }
        return KelRmCPutText(strOrder.c_str(), strOrder.size(), buffer, bufferChars);
    });
}

int KelRmC_SwitchUiCulture(const wchar_t* culture)
{
    return KelRmCShield(0, [&]() -> int {
        if (culture == nullptr)
            return Fail(ERROR_INVALID_PARAMETER);
        const SwitchUiCultureFn pfn = SupportExtra<SwitchUiCultureFn>("KelSwitchUiCulture");
        if (pfn == nullptr)
            return Fail(ERROR_PROC_NOT_FOUND);
        return pfn(culture) ? 1 : Fail(ERROR_INVALID_PARAMETER);
    });
}

int KelRmC_AddUiCultureListener(KelRmC_UiCultureListener listener, void* context)
{
    return KelRmCShield(0, [&]() -> int {
        return CallListenerExtra("KelAddUiCultureListener", listener, context, ERROR_INVALID_PARAMETER);
    });
}

int KelRmC_RemoveUiCultureListener(KelRmC_UiCultureListener listener, void* context)
{
    return KelRmCShield(0, [&]() -> int {
        return CallListenerExtra("KelRemoveUiCultureListener", listener, context, ERROR_NOT_FOUND);
    });
}

int KelRmC_SetMessageBoxHandler(KelRmC_MessageBoxHandler handler, void* context, KelRmC_MessageBoxHandler* previous)
{
    return KelRmCShield(0, [&]() -> int {
        const SetMessageBoxHandlerFn pfn = SupportExtra<SetMessageBoxHandlerFn>("KelSetMessageBoxHandler");
        if (pfn == nullptr)
            return Fail(ERROR_PROC_NOT_FOUND);
        const KelRmC_MessageBoxHandler before = pfn(handler, context);
        if (previous != nullptr)
            *previous = before;
        return 1;
    });
}

int KelRmC_SetStaleTextPolicy(int policy)
{
    return KelRmCShield(-1, [&]() -> int {
        const StaleTextPolicyFn pfn = SupportExtra<StaleTextPolicyFn>("KelSetStaleTextPolicy");
        if (pfn == nullptr) {
            Fail(ERROR_PROC_NOT_FOUND);
            return -1;
        }
        const int before = pfn(policy);
        if (before < 0)
            Fail(ERROR_INVALID_PARAMETER);
        return before;
    });
}

int KelRmC_GetStaleTextPolicy(void)
{
    return KelRmCShield(-1, [&]() -> int {
        const GetStaleTextPolicyFn pfn = SupportExtra<GetStaleTextPolicyFn>("KelGetStaleTextPolicy");
        if (pfn == nullptr) {
            Fail(ERROR_PROC_NOT_FOUND);
            return -1;
        }
        return pfn();
    });
}

const char* KelRmC_Version(void)
{
    return KELRMC_VERSION_TEXT;
}

}  // extern "C"

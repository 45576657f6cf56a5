// The C functions of messages that count and choose: which culture's rules
// a message is formatted in, and the check report of a message in error.
#include "KelRmCInternal.h"
#include "KelRmCMessageInternal.h"

#include <KelResMgr.h>
#include <KelSystemToolsExtras.h>

#include <cwchar>
#include <map>
#include <string>

namespace {

const wchar_t kSource[] = L"CInterface\\src\\KelRmCMessageCalls";

void Report(const std::wstring& where, const KelRmCMessageError& error)
{
    std::wstring check = L"!\"" + where;
    if (error.nColumn != 0)
        check += L", column " + std::to_wstring(error.nColumn);
    check += L": " + error.text + L".\"";
    KelAssertReport(kSource, __LINE__, check.c_str(), nullptr, 0);
}

// The culture of a culture folder's name; empty for a folder that is none.
class FolderCultures
{
public:
    FolderCultures() { InitializeSRWLock(&m_lock); }
    FolderCultures(const FolderCultures&) = delete;
    FolderCultures& operator=(const FolderCultures&) = delete;

    std::wstring Get(const std::wstring& folder)
    {
        AcquireSRWLockShared(&m_lock);
        auto it = m_cultures.find(folder);
        const bool bFound = it != m_cultures.end();
        std::wstring culture = bFound ? it->second : std::wstring();
        ReleaseSRWLockShared(&m_lock);
        if (bFound)
            return culture;
        if (!folder.empty() && KelGetCulture(folder.c_str()) != nullptr && IsValidLocaleName(folder.c_str()))
            culture = folder;
        AcquireSRWLockExclusive(&m_lock);
        if (m_cultures.size() < 256)
            m_cultures.emplace(folder, culture);
        ReleaseSRWLockExclusive(&m_lock);
        return culture;
    }

private:
    SRWLOCK m_lock;
    std::map<std::wstring, std::wstring> m_cultures;
};

FolderCultures& TheFolderCultures()
{
    static FolderCultures s_cultures;
    return s_cultures;
}

// The culture whose DLL is the module's own: the name of the folder it lies
// in (<folder>\<culture>\<name>Res.dll), or the UI culture for a DLL found
// under its plain name.
std::wstring CultureOfModule(const wchar_t* key)
{
    KelRmResourceManager* pManager = KelRmResourceManager::GetInstance();
    CString path;
    if (pManager != nullptr && pManager->GetDllPath(CString(key), path, false)) {
        const int nFile = path.ReverseFind(L'\\');
        if (nFile > 0) {
            const wchar_t* pszPath = path.GetString();
            const wchar_t* pEnd = pszPath + nFile;
            const wchar_t* pStart = pEnd;
            while (pStart > pszPath && pStart[-1] != L'\\')
                --pStart;
            const std::wstring culture = TheFolderCultures().Get(std::wstring(pStart, pEnd));
            if (!culture.empty())
                return culture;
        }
    }
    const wchar_t* pszUi = KelGetCultureName(KelGetUiCulture(nullptr));
    return pszUi != nullptr ? pszUi : L"en-US";
}

// where names the message in a report: made only when there is one.
template <class Where>
int PutMessage(const wchar_t* pszCulture, const wchar_t* pszPattern, const KelRmC_Arg* args, size_t count, Where where,
               wchar_t* buffer, int length)
{
    std::wstring strText;
    KelRmCMessageError error;
    if (KelRmCFormatArgs(pszCulture, pszPattern, args, count, strText, error) != ERROR_SUCCESS) {
        Report(where(), error);
        return KelRmCNoText(buffer, length, error.dwError);
    }
    return KelRmCPutText(strText.c_str(), strText.size(), buffer, length);
}

}  // namespace

extern "C" {

int KelRmC_FormatMessageArgs(const wchar_t* key, unsigned id, const KelRmC_Arg* args, size_t count, wchar_t* buffer,
                             int length)
{
    return KelRmCTextShield(buffer, length, [&]() -> int {
        if (key == nullptr || length < 0 || (count > 0 && args == nullptr))
            return KelRmCNoText(buffer, length, ERROR_INVALID_PARAMETER);
        // The per-string fallback tells the support library the culture it
        // took the text from; nothing told means the module's own DLL.
        KelSetStringCulture(nullptr);
        KelRmCString strPattern;
        if (strPattern.LoadStringW(CString(key), id, TRUE) == 0)
            return KelRmCNoText(buffer, length, ERROR_RESOURCE_NAME_NOT_FOUND);
        const KelCultureValue later = KelGetStringCulture();
        const std::wstring culture = later != nullptr ? std::wstring(KelGetCultureName(later)) : CultureOfModule(key);
        const auto where = [&] { return L"Message " + std::to_wstring(id) + L" of module " + key; };
        return PutMessage(culture.c_str(), strPattern.GetString(), args, count, where, buffer, length);
    });
}

int KelRmC_FormatMessageArgsText(const wchar_t* culture, const wchar_t* pattern, const KelRmC_Arg* args, size_t count,
                                 wchar_t* buffer, int length)
{
    return KelRmCTextShield(buffer, length, [&]() -> int {
        if (pattern == nullptr || length < 0 || (count > 0 && args == nullptr))
            return KelRmCNoText(buffer, length, ERROR_INVALID_PARAMETER);
        const wchar_t* pszCulture = culture;
        if (pszCulture == nullptr)
            pszCulture = KelGetCultureName(KelGetUiCulture(nullptr));
        if (pszCulture == nullptr || KelGetCulture(pszCulture) == nullptr)
            return KelRmCNoText(buffer, length, ERROR_INVALID_PARAMETER);
        return PutMessage(
            pszCulture, pattern, args, count, [] { return std::wstring(L"Message text"); }, buffer, length);
    });
}

int KelRmC_GetPluralCategory(const wchar_t* culture, const wchar_t* number, int ordinal)
{
    return KelRmCShield(-1, [&]() -> int {
        const int nCategory = KelGetPluralCategory(culture, number, ordinal != 0 ? TRUE : FALSE);
        SetLastError(nCategory < 0 ? ERROR_INVALID_PARAMETER : ERROR_SUCCESS);
        return nCategory;
    });
}

}  // extern "C"

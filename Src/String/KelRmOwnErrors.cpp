#include "KelRmOwnErrorsInternal.h"

#include "KelRmCheckInternal.h"
#include "KelRmSupportExtrasInternal.h"

extern const wchar_t g_OwnFallbackText[] =
    L"Unable to locate resource string.  Resource Manager \nis not correctly installed.";
extern const wchar_t g_ErrorCaption[] = L"Resource Manager Error";

const KelRmCString& KelRmGetOwnModuleKey()
{
    return g_OwnModuleKey;
}

void KelRmShowOwnErrorText(const wchar_t* pszText, const wchar_t* pszCheck)
{
    KelRmShowErrorBox(pszText);
    KelRmReportCheck(L"Src\\Main\\KelResMgrMain", __LINE__, pszCheck);
}

void KelRmShowOwnErrorReporting(UINT id, const wchar_t* pszCheck)
{
    KelRmCString text;
    if (text.LoadStringW(g_OwnModuleKey, id, TRUE) != 0) {
        KelRmShowOwnErrorText(text, pszCheck);
    } else {
        KelRmShowOwnErrorText(g_OwnFallbackText, pszCheck);
    }
}

void KelRmShowOwnError(int condition, UINT id)
{
    if (condition != 0) {
        KelRmShowOwnErrorReporting(id, L"0");
    }
}

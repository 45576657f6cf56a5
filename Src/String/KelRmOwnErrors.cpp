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

void KelRmShowOwnErrorText(const wchar_t* pszText)
{
    KelRmShowErrorBox(pszText);
    KelRmReportCheck(L"Src\\Main\\KelResMgrMain", __LINE__, L"0");
}

void KelRmShowOwnError(int condition, UINT id)
{
    if (condition == 0) {
        return;
    }
    KelRmCString text;
    if (text.LoadStringW(g_OwnModuleKey, id, TRUE) != 0) {
        KelRmShowOwnErrorText(text);
    } else {
        KelRmShowOwnErrorText(g_OwnFallbackText);
    }
}

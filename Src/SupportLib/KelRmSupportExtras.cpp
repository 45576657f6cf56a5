#include "KelRmSupportExtrasInternal.h"

#include "KelRmCheckInternal.h"
#include "KelRmGlobalsInternal.h"

#include <KelSupportAccess.h>

#include <atomic>

void KelRmShowErrorBox(const wchar_t* pszText)
{
    if (KelRmBoxDeliveryScope::Active()) {
        return;
    }
    const UINT uStyle = MB_OK | MB_ICONEXCLAMATION;
    const auto pfnDeliver = KelFindSupportFunction<decltype(&KelDeliverMessageBox)>("KelDeliverMessageBox");
    if (pfnDeliver != nullptr) {
        BOOL bDelivered = FALSE;
        {
            KelRmBoxDeliveryScope delivering;
            bDelivered = pfnDeliver(pszText, g_ErrorCaption, uStyle);
        }
        if (bDelivered) {
            return;
        }
    }
    MessageBoxW(nullptr, pszText, g_ErrorCaption, uStyle);
}

BOOL KelRmAddUiCultureReloader(KelUiCultureListener pfn, void* pContext)
{
    const auto pfnAdd = KelFindSupportFunction<decltype(&KelAddUiCultureReloader)>("KelAddUiCultureReloader");
    return pfnAdd != nullptr ? pfnAdd(pfn, pContext) : FALSE;
}

BOOL KelRmRemoveUiCultureReloader(KelUiCultureListener pfn, void* pContext)
{
    const auto pfnRemove = KelFindSupportFunction<decltype(&KelRemoveUiCultureReloader)>("KelRemoveUiCultureReloader");
    return pfnRemove != nullptr ? pfnRemove(pfn, pContext) : FALSE;
}

namespace {

// A named function of the support DLL, or fallback when it has none, looked
// up on the first call only: it is asked on every string a later culture
// serves, and the support DLL, which this library imports, stays as long as
// this library does.
template <class Fn>
Fn FindSupportFunctionOnce(std::atomic<Fn>& cache, const char* pszName, Fn fallback)
{
    Fn pfn = cache.load(std::memory_order_acquire);
    if (pfn == nullptr) {
        pfn = KelFindSupportFunction<Fn>(pszName);
        if (pfn == nullptr) {
            pfn = fallback;
        }
        cache.store(pfn, std::memory_order_release);
    }
    return pfn;
}

void NoStringCulture(KelCultureValue) {}

int ServeStaleTexts()
{
    return KEL_STALE_SERVE;
}

}  // namespace

void KelRmNoteLaterCulture(KelCultureValue culture)
{
    static std::atomic<decltype(&KelSetStringCulture)> s_pfnNote{nullptr};
    FindSupportFunctionOnce(s_pfnNote, "KelSetStringCulture", &NoStringCulture)(culture);
}

int KelRmStaleTextPolicy()
{
    static std::atomic<decltype(&KelGetStaleTextPolicy)> s_pfnPolicy{nullptr};
    return FindSupportFunctionOnce(s_pfnPolicy, "KelGetStaleTextPolicy", &ServeStaleTexts)();
}

void KelRmSetDirectStringLoader(KelDirectStringLoader pfn)
{
    const auto pfnSet = KelFindSupportFunction<decltype(&KelSetDirectStringLoader)>("KelSetDirectStringLoader");
    if (pfnSet != nullptr) {
        pfnSet(pfn);
    }
}


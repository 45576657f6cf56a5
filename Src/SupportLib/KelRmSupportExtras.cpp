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

void NoStringCulture(KelCultureValue) {}

}  // namespace

void KelRmNoteLaterCulture(KelCultureValue culture)
{
    // Found once: every string served by a later culture tells it, and the
    // support DLL, which this library imports, stays as long as it does.
    typedef void (*NoteFn)(KelCultureValue);
    static std::atomic<NoteFn> s_pfnNote{nullptr};
    NoteFn pfn = s_pfnNote.load(std::memory_order_acquire);
    if (pfn == nullptr) {
        pfn = KelFindSupportFunction<NoteFn>("KelSetStringCulture");
        if (pfn == nullptr) {
            pfn = NoStringCulture;
        }
        s_pfnNote.store(pfn, std::memory_order_release);
    }
    pfn(culture);
}

namespace {

int ServeStaleTexts()
{
    return KEL_STALE_SERVE;
}

}  // namespace

int KelRmStaleTextPolicy()
{
    typedef int (*PolicyFn)();
    static std::atomic<PolicyFn> s_pfnPolicy{nullptr};
    PolicyFn pfn = s_pfnPolicy.load(std::memory_order_acquire);
    if (pfn == nullptr) {
        pfn = KelFindSupportFunction<PolicyFn>("KelGetStaleTextPolicy");
        if (pfn == nullptr) {
            pfn = ServeStaleTexts;
        }
        s_pfnPolicy.store(pfn, std::memory_order_release);
    }
    return pfn();
}

void KelRmSetDirectStringLoader(KelDirectStringLoader pfn)
{
    const auto pfnSet = KelFindSupportFunction<decltype(&KelSetDirectStringLoader)>("KelSetDirectStringLoader");
    if (pfnSet != nullptr) {
        pfnSet(pfn);
    }
}


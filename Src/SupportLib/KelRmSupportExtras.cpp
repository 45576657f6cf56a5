#include "KelRmSupportExtrasInternal.h"

#include "KelRmCheckInternal.h"
#include "KelRmGlobalsInternal.h"

#include <atomic>

// The support DLL's file name in this build (a Debug build's ends in d).
#ifndef KEL_SYSTEMTOOLS_DLL_NAME
#define KEL_SYSTEMTOOLS_DLL_NAME L"KelSystemTools.dll"
#endif

namespace {

template <class Fn>
Fn FindExtra(const char* pszName)
{
    return reinterpret_cast<Fn>(reinterpret_cast<void (*)()>(KelRmFindSupportExtra(pszName)));
}

}  // namespace

FARPROC KelRmFindSupportExtra(const char* pszName)
{
    // Looked up on every use rather than kept: the library keeps no state
    // about the support DLL, and the users are rare (a box, a switch).
    const HMODULE hSupport = GetModuleHandleW(KEL_SYSTEMTOOLS_DLL_NAME);
    return hSupport != nullptr ? GetProcAddress(hSupport, pszName) : nullptr;
}

void KelRmShowErrorBox(const wchar_t* pszText)
{
    if (KelRmBoxDeliveryScope::Active()) {
        return;
    }
    const UINT uStyle = MB_OK | MB_ICONEXCLAMATION;
    const auto pfnDeliver = FindExtra<decltype(&KelDeliverMessageBox)>("KelDeliverMessageBox");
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
    const auto pfnAdd = FindExtra<decltype(&KelAddUiCultureReloader)>("KelAddUiCultureReloader");
    return pfnAdd != nullptr ? pfnAdd(pfn, pContext) : FALSE;
}

BOOL KelRmRemoveUiCultureReloader(KelUiCultureListener pfn, void* pContext)
{
    const auto pfnRemove = FindExtra<decltype(&KelRemoveUiCultureReloader)>("KelRemoveUiCultureReloader");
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
        pfn = FindExtra<NoteFn>("KelSetStringCulture");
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
        pfn = FindExtra<PolicyFn>("KelGetStaleTextPolicy");
        if (pfn == nullptr) {
            pfn = ServeStaleTexts;
        }
        s_pfnPolicy.store(pfn, std::memory_order_release);
    }
    return pfn();
}

void KelRmSetDirectStringLoader(KelDirectStringLoader pfn)
{
    const auto pfnSet = FindExtra<decltype(&KelSetDirectStringLoader)>("KelSetDirectStringLoader");
    if (pfnSet != nullptr) {
        pfnSet(pfn);
    }
}


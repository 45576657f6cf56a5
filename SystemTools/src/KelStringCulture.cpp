// The culture that served a string by the per-string fallback, per thread.
#include "KelSystemToolsExtras.h"

#include <atomic>

namespace {

// Per thread: the culture KelResMgr last told of, in a slot of the system's
// thread storage (cheaper per call than the toolchain's emulated
// thread_local, and told on every string a later culture serves).
DWORD StringCultureSlot()
{
    static const DWORD s_slot = TlsAlloc();
    return s_slot;
}

std::atomic<KelDirectStringLoader> g_directLoader{nullptr};

}  // namespace

extern "C" {

void KelSetStringCulture(KelCultureValue culture)
{
    const DWORD slot = StringCultureSlot();
    if (slot != TLS_OUT_OF_INDEXES) {
        TlsSetValue(slot, const_cast<void*>(static_cast<const void*>(culture)));
    }
}

KelCultureValue KelGetStringCulture()
{
    const DWORD slot = StringCultureSlot();
    if (slot == TLS_OUT_OF_INDEXES) {
        return nullptr;
    }
    // TlsGetValue clears the last error; a caller may be reporting one.
    const DWORD dwError = GetLastError();
    KelCultureValue culture = static_cast<KelCultureValue>(TlsGetValue(slot));
    SetLastError(dwError);
    return culture;
}

void KelSetDirectStringLoader(KelDirectStringLoader pfn)
{
    g_directLoader.store(pfn, std::memory_order_release);
}

KelDirectStringLoader KelGetDirectStringLoader()
{
    return g_directLoader.load(std::memory_order_acquire);
}

}  // extern "C"

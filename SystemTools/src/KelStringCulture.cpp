// The culture that served a string by the per-string fallback, per thread.
#include "KelSystemToolsExtras.h"

#include <atomic>
#include <cstddef>

#include <winternl.h>

namespace {

// The slot dwSlot (below 64) of the calling thread, in its TEB.
void** TebSlot(DWORD dwSlot)
{
    // The TEB's own address is at gs:0x30 (what NtCurrentTeb reads); the
    // toolchains' intrinsic trips their array-bounds check.
#if defined(__GNUC__) && defined(__x86_64__)
    BYTE* pTeb;
    __asm__("movq %%gs:0x30, %0" : "=r"(pTeb));
#else
    BYTE* pTeb = reinterpret_cast<BYTE*>(NtCurrentTeb());
#endif
    return &reinterpret_cast<void**>(pTeb + offsetof(TEB, TlsSlots))[dwSlot];
}

// Per thread: the culture KelResMgr last told of, in a slot of the system's
// thread storage (cheaper per call than the toolchain's emulated
// thread_local, and told on every string a later culture serves), written
// and read in the thread's TEB where that is where the system keeps it (as
// it does for the first 64 slots): without the calls, and without TlsGetValue
// clearing the last error.
struct CultureSlot
{
    DWORD dwSlot;
    bool bDirect;
};

const CultureSlot& StringCultureSlot()
{
    static const CultureSlot s_slot = [] {
        CultureSlot slot{TlsAlloc(), false};
        if (slot.dwSlot != TLS_OUT_OF_INDEXES && slot.dwSlot < 64) {
            // The direct read must see what the system's call wrote.
            const DWORD dwError = GetLastError();
            void* const pProbe = &slot;
            TlsSetValue(slot.dwSlot, pProbe);
            slot.bDirect = *TebSlot(slot.dwSlot) == pProbe;
            TlsSetValue(slot.dwSlot, nullptr);
            SetLastError(dwError);
        }
        return slot;
    }();
    return s_slot;
}

std::atomic<KelDirectStringLoader> g_directLoader{nullptr};

}  // namespace

extern "C" {

void KelSetStringCulture(KelCultureValue culture)
{
    const CultureSlot& slot = StringCultureSlot();
    void* const pValue = const_cast<void*>(static_cast<const void*>(culture));
    if (slot.bDirect) {
        *TebSlot(slot.dwSlot) = pValue;
    } else if (slot.dwSlot != TLS_OUT_OF_INDEXES) {
        TlsSetValue(slot.dwSlot, pValue);
    }
}

KelCultureValue KelGetStringCulture()
{
    const CultureSlot& slot = StringCultureSlot();
    if (slot.bDirect) {
        return static_cast<KelCultureValue>(*TebSlot(slot.dwSlot));
    }
    if (slot.dwSlot == TLS_OUT_OF_INDEXES) {
        return nullptr;
    }
    // TlsGetValue clears the last error; a caller may be reporting one.
    const DWORD dwError = GetLastError();
    KelCultureValue culture = static_cast<KelCultureValue>(TlsGetValue(slot.dwSlot));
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

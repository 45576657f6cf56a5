// The culture that served a string by the per-string fallback, per thread.
#include "KelSystemToolsExtras.h"

#include <atomic>

namespace {

// Per thread: the culture KelResMgr last told of.
thread_local KelCultureValue t_stringCulture = nullptr;

std::atomic<KelDirectStringLoader> g_directLoader{nullptr};

}  // namespace

extern "C" {

void KelSetStringCulture(KelCultureValue culture)
{
    t_stringCulture = culture;
}

KelCultureValue KelGetStringCulture()
{
    return t_stringCulture;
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

// The culture that served a string by the per-string fallback, per thread.
#include "KelSystemToolsExtras.h"

namespace {

// Per thread: the culture KelResMgr last told of.
thread_local KelCultureValue t_stringCulture = nullptr;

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

}  // extern "C"

// What KelResMgr serves for a text whose reference changed since it was
// translated: the process-wide policy an application sets.
#include "KelSystemToolsExtras.h"

#include <atomic>

namespace {

std::atomic<int> g_staleTextPolicy{KEL_STALE_SERVE};

}  // namespace

extern "C" {

int KelSetStaleTextPolicy(int nPolicy)
{
    if (nPolicy != KEL_STALE_SERVE && nPolicy != KEL_STALE_FALLBACK) {
        return -1;
    }
    return g_staleTextPolicy.exchange(nPolicy, std::memory_order_relaxed);
}

int KelGetStaleTextPolicy()
{
    return g_staleTextPolicy.load(std::memory_order_relaxed);
}

}  // extern "C"

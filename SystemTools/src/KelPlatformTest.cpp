// Tests of what the platform's loader can do, asked by number.
#include "KelSupportLib.h"

#include <vector>

namespace {

// Maps this very DLL as an image-resource data file: a loader that cannot
// refuses the flags (or the flag combination) outright.
BOOL LoaderMapsImageResources()
{
    HMODULE self = nullptr;
    if (!GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                            reinterpret_cast<LPCWSTR>(&LoaderMapsImageResources), &self))
        return FALSE;
    std::vector<wchar_t> path(KEL_MAX_PATH);
    for (;;) {
        const DWORD n = GetModuleFileNameW(self, path.data(), static_cast<DWORD>(path.size()));
        if (n == 0)
            return FALSE;
        if (n < path.size())
            break;
        if (path.size() >= 0x10000)
            return FALSE;
        path.resize(path.size() * 2);
    }
    HMODULE mapped = LoadLibraryExW(path.data(), nullptr, LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE);
    if (mapped == nullptr)
        return FALSE;
    FreeLibrary(mapped);
    return TRUE;
}

}  // namespace

extern "C" {

BOOL KelPlatformTest(int nTest)
{
    if (nTest != 1)
        return FALSE;
    try {
        // The answer cannot change while the process runs.
        static const BOOL s_mapsImageResources = LoaderMapsImageResources();
        return s_mapsImageResources;
    } catch (...) {
        return FALSE;
    }
}

}  // extern "C"

// Prints which KelResMgr DLL the loader gave this exe, and its version.
#include <KelResMgr.h>
#include <KelResMgrVersion.h>

#include <cstdio>

int main()
{
    // A call into the library, so that the import is not idle.
    if (!KelSetUiCulture(L"en-US")) {
        return 1;
    }
    const wchar_t* names[] = {L"KelResMgr.dll", L"KelResMgrd.dll"};
    for (const wchar_t* name : names) {
        if (GetModuleHandleW(name) != nullptr) {
            unsigned major = 0, minor = 0, patch = 0;
            KelResMgrGetVersion(&major, &minor, &patch);
            std::printf("%ls %u.%u.%u\n", name, major, minor, patch);
        }
    }
    return 0;
}

// Prints which KelResMgr DLL the loader gave this exe, and its version.
#include <KelResMgr.h>
#include <KelResMgrVersion.h>

#include <cstdio>

int main()
{
    // A call into each DLL, so that none of the imports is idle.
    KelRmCString text(L"a/b");
    text.Replace(L'/', L'\\', -1);
    if (!KelSetUiCulture(L"en-US") || text != L"a\\b") {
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

// Registers by its own path and prints string 10 in de-DE: run from where
// kel_resmgr_install put it, this shows that its resource DLLs and the
// library's DLLs arrived where the manager looks for them.
#include <KelResMgr.h>

#include <cstdio>

int main()
{
    wchar_t path[MAX_PATH] = {};
    GetModuleFileNameW(nullptr, path, MAX_PATH);
    if (!KelSetUiCulture(L"de-DE") || !KelRmRegisterResourceDllFromPathW(L"CoverageClient", path)) {
        return 1;
    }
    KelRmCString text;
    const int found = text.LoadStringW(CString(L"CoverageClient"), 10, FALSE);
    std::printf("%ls\n", found ? text.GetString() : L"(not found)");
    KelRmUnregisterResourceDllW(L"CoverageClient");
    return 0;
}

// Prints the exe's string 1 and the DLL's in German, each from the resource
// DLL beside it in this configuration's folder, named after its file.
#include <KelResMgr.h>

#include <cstdio>

extern "C" __declspec(dllimport) int ToolTitle(wchar_t* pszTitle, int cchTitle);

int main()
{
    wchar_t path[MAX_PATH] = {};
    GetModuleFileNameW(nullptr, path, MAX_PATH);
    if (!KelSetUiCulture(L"de-DE") || !KelRmRegisterResourceDllFromPathW(L"hello", path)) {
        return 1;
    }
    KelRmCString text;
    const int found = text.LoadStringW(CString(L"hello"), 1, FALSE);
    std::printf("hello: %ls\n", found ? text.GetString() : L"(not found)");
    KelRmUnregisterResourceDllW(L"hello");
    wchar_t title[64] = {};
    if (!ToolTitle(title, 64)) {
        return 1;
    }
    std::printf("tool: %ls\n", title);
    return 0;
}

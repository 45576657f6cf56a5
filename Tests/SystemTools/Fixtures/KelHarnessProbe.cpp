// A tiny DLL for the harness's own tests: it calls the functions that the
// harness observes in a module's import table, so the observers are tested on
// a module other than the test exe.
#include <windows.h>

extern "C" {

__declspec(dllexport) int KelProbeShowBox(const wchar_t* pszText, const wchar_t* pszCaption, UINT uType)
{
    return MessageBoxW(nullptr, pszText, pszCaption, uType);
}

__declspec(dllexport) HMODULE KelProbeLoadEx(const wchar_t* pszPath, DWORD dwFlags)
{
    return LoadLibraryExW(pszPath, nullptr, dwFlags);
}

__declspec(dllexport) HMODULE KelProbeLoad(const wchar_t* pszPath)
{
    return LoadLibraryW(pszPath);
}

__declspec(dllexport) BOOL KelProbeFree(HMODULE hModule)
{
    return FreeLibrary(hModule);
}

}  // extern "C"

// A DLL with resource DLLs of its own, registered by its own path: in Debug
// it is Toold.dll and looks for <culture>/TooldRes.dll.
#include <KelResMgr.h>

#include <cwchar>

extern "C" __declspec(dllexport) int ToolTitle(wchar_t* pszTitle, int cchTitle)
{
    HMODULE hSelf = nullptr;
    wchar_t path[MAX_PATH] = {};
    if (!GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                            reinterpret_cast<LPCWSTR>(&ToolTitle), &hSelf) ||
        GetModuleFileNameW(hSelf, path, MAX_PATH) == 0 || !KelRmRegisterResourceDllFromPathW(L"Tool", path)) {
        return 0;
    }
    KelRmCString text;
    const int found = text.LoadStringW(CString(L"Tool"), 1, FALSE);
    std::swprintf(pszTitle, cchTitle, L"%ls", found ? text.GetString() : L"(not found)");
    KelRmUnregisterResourceDllW(L"Tool");
    return 1;
}

// A plugin DLL with resource DLLs of its own: it registers by its own path,
// so the manager looks for <culture>/TeamPluginRes.dll beside the DLL.
#include <KelResMgr.h>

#include <cwchar>

extern "C" __declspec(dllexport) int TeamPluginTitle(wchar_t* pszTitle, int cchTitle)
{
    HMODULE hSelf = nullptr;
    wchar_t path[MAX_PATH] = {};
    if (!GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                            reinterpret_cast<LPCWSTR>(&TeamPluginTitle), &hSelf) ||
        GetModuleFileNameW(hSelf, path, MAX_PATH) == 0 || !KelRmRegisterResourceDllFromPathW(L"TeamPlugin", path)) {
        return 0;
    }
    KelRmCString text;
    const int found = text.LoadStringW(CString(L"TeamPlugin"), 1, FALSE);
    if (found) {
        std::swprintf(pszTitle, cchTitle, L"%ls", text.GetString());
    }
    KelRmUnregisterResourceDllW(L"TeamPlugin");
    return found;
}

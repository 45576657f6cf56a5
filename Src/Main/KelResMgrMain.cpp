#include "KelResMgrMain.h"

#include "KelRmGlobalsInternal.h"
#include "KelRmOwnErrorsInternal.h"
#include "KelRmResourceManagerInternal.h"
#include "KelRmResourceObjectResourceDllInternal.h"

// The process-wide objects of the library (KelRmGlobalsInternal.h). They are
// defined together, in this one unit, because their construction order is
// fixed: own key, own base name, module folder, the empty string, the culture
// map. The locks are constant-initialised.
KelRmCString g_OwnModuleKey(L"KelResMgr70");
KelRmCString g_OwnBaseName(L"KelResMgr");
// Empty after construction; DllMain fills it, which works because the runtime constructs these
// objects before it passes on the process attach.
KelRmCString g_ModuleFolder;
CString g_EmptyString;
KelRmCultureMap g_CultureMap(10);
KelRmMutex g_CultureMapLock;
KelRmStripedLock g_RegistryLock;

HINSTANCE g_hModule = nullptr;

extern "C" BOOL WINAPI DllMain(HINSTANCE hinstDLL, DWORD dwReason, LPVOID lpReserved)
{
    if (dwReason == DLL_PROCESS_DETACH && lpReserved == nullptr) {
        // Unloaded while the process goes on: the support library must not
        // call into code that is gone. (At process exit nothing switches.)
        KelRmRemoveReloader();
        KelRmOfferDirectLoader(false);
    }
    if (dwReason == DLL_PROCESS_ATTACH) {
        g_hModule = hinstDLL;
        wchar_t* pszFolder = g_ModuleFolder.GetBuffer(KEL_MAX_PATH);
        KelGetModuleFolder(hinstDLL, pszFolder, TRUE);
        pszFolder[KEL_MAX_PATH - 1] = 0;
        g_ModuleFolder.ReleaseBuffer(-1);
        KelRmOfferDirectLoader(true);
    }
    return TRUE;
}

namespace {

// The own-error checks of every registration, in their fixed order.
void ShowEmptyArgumentErrors(const CString& key, const CString& baseName, const CString& folder)
{
    KelRmShowOwnError(key.IsEmpty(), KEL_RM_IDS_EMPTY_MODULE_KEY);
    KelRmShowOwnError(baseName.IsEmpty(), KEL_RM_IDS_EMPTY_BASE_NAME);
    if (folder.IsEmpty()) {
        KelRmShowOwnErrorReporting(KEL_RM_IDS_EMPTY_FOLDER,
                                   L"!\"Empty module folder: the application's folder is searched.\"");
    }
}

int RegisterResourceDll(const CString& key, const CString& baseName, const CString& folder, int bDeferLoad)
{
    KelRmResourceManagerImpl::Get().CreateInstance();
    // The own DLL comes first because the empty-argument texts are loaded under its key. It is
    // never deferred, whatever bDeferLoad says, and if it fails the client's arguments are not
    // looked at.
    if (KelRmAddResourceDll(g_OwnModuleKey, g_OwnBaseName, 0, g_ModuleFolder, nullptr) == 0) {
        return 0;
    }
    ShowEmptyArgumentErrors(key, baseName, folder);
    return KelRmAddResourceDll(key, baseName, bDeferLoad, folder, nullptr);
}

// Splits path into folder and base name; false when it cannot.
bool SplitModulePath(const wchar_t* path, wchar_t (&folder)[KEL_MAX_PATH], wchar_t (&name)[KEL_MAX_PATH])
{
    if (path == nullptr) {
        return false;
    }
    if (!KelSplitPath(path, folder, nullptr, name, nullptr)) {
        return false;
    }
    // Both texts are terminated before KelNormalizeFolder reads the folder, and the folder once
    // more afterwards, since it is rewritten in place.
    folder[KEL_MAX_PATH - 1] = 0;
    name[KEL_MAX_PATH - 1] = 0;
    KelNormalizeFolder(folder);
    folder[KEL_MAX_PATH - 1] = 0;
    return true;
}

}  // namespace

// Takes the folder before the base name, unlike RegisterResourceDll. The culture context applies
// to the client's DLL only; the own DLL is added with null.
bool KelRmRegisterWithOwnDll(const CString& key, const CString& folder, const CString& baseName,
                             KelCultureContext cultureContext, const CString& ownFolder)
{
    KelRmResourceManagerImpl::Get().CreateInstance();
    if (KelRmAddResourceDll(g_OwnModuleKey, CString(L"KelResMgr"), 0, ownFolder, nullptr) == 0) {
        return false;
    }
    ShowEmptyArgumentErrors(key, baseName, folder);
    return KelRmAddResourceDll(key, baseName, 0, folder, cultureContext) != 0;
}

int KelRmRegisterResourceDll(const CString& key, const CString& baseName, const CString& folder)
{
    return RegisterResourceDll(key, baseName, folder, 0);
}

int KelRmRegisterResourceDllDeferred(const CString& key, const CString& baseName, const CString& folder)
{
    return RegisterResourceDll(key, baseName, folder, 1);
}

void KelRmUnregisterResourceDll(const CString& key)
{
    // The own key goes along because registering added the own DLL beside the client's.
    KelRmResourceManagerImpl::Get().Unregister(key, g_OwnModuleKey);
}

bool KelRmRegisterResourceDllW(const wchar_t* key, const wchar_t* folder, const wchar_t* baseName)
{
    // Folder and base name change places here. Both are CString, so the compiler would not notice
    // a mix-up.
    return KelRmRegisterResourceDll(CString(key), CString(baseName), CString(folder)) != 0;
}

bool KelRmRegisterCultureResourceDllW(const wchar_t* key, const wchar_t* folder, const wchar_t* baseName,
                                      KelCultureContext cultureContext)
{
    return KelRmRegisterWithOwnDll(CString(key), CString(folder), CString(baseName), cultureContext, g_ModuleFolder);
}

bool KelRmRegisterResourceDllFromPathW(const wchar_t* key, const wchar_t* path)
{
    wchar_t folder[KEL_MAX_PATH] = {};
    wchar_t name[KEL_MAX_PATH] = {};
    // A path that cannot be split ends the call before the manager instance is created.
    if (!SplitModulePath(path, folder, name)) {
        return false;
    }
    return KelRmRegisterResourceDll(CString(key), CString(name), CString(folder)) != 0;
}

bool KelRmRegisterCultureResourceDllFromPathW(const wchar_t* key, const wchar_t* path, KelCultureContext cultureContext)
{
    wchar_t folder[KEL_MAX_PATH] = {};
    wchar_t name[KEL_MAX_PATH] = {};
    if (!SplitModulePath(path, folder, name)) {
        return false;
    }
    // The wide form takes the folder first, so the order differs from the call in
    // KelRmRegisterResourceDllFromPathW.
    return KelRmRegisterCultureResourceDllW(key, folder, name, cultureContext);
}

void KelRmUnregisterResourceDllW(const wchar_t* key)
{
    KelRmUnregisterResourceDll(CString(key));
}

HINSTANCE KelRmGetModuleHandle()
{
    // Null until DllMain has seen the process attach.
    return g_hModule;
}

// KelRmResourceManager: the process-wide registry of resource modules.
//
// The manager exists from the first registration to the last unregistration
// (KelRmRegisterResourceDll and KelRmUnregisterResourceDll in KelResMgrMain.h).
// It answers, by module key, whether a module is registered, its instance
// handle and the path of its resource DLL. Keys are compared with or without
// case as each caller asks, with the C runtime's comparison under the locale
// in force at the time of the call; a key never matches a module registered
// with an empty key, and among modules registered under equal keys the one
// registered first answers.
//
// Threads: every function here and in KelResMgrMain.h, KelRmOwnErrors.h and
// the resource members of KelRmCString may be called from any number of
// threads at once, each call giving what it would have given alone, in some
// order (the other utilities keep their rule: one object, one thread at a
// time).
#pragma once

#include "KelRmCString.h"

class KelRmResourceManager
{
public:
    // The manager, or null when no module is registered. Null also shows the
    // library's "not correctly installed" box and reports a check first.
    // The pointer stays safe to call after the last unregistration: the
    // queries then find nothing, as for an unknown key.
    static KelRmResourceManager* GetInstance();

    // Whether a module is registered under key. A module registered with
    // deferred loading has its DLL searched and loaded by this call, the first
    // time anything asks for it (its "not found" box, if any, comes then).
    bool IsRegistered(const CString& key, bool bCaseSensitive);
    // The instance handle of the module's resource DLL, owned by the library
    // (never free it; it is valid until the module's last unregistration, or
    // until KelSwitchUiCulture moves the module to another culture's DLL).
    // Null, after the check report "hInst != NULL", when the key is not
    // registered or its DLL was not found. Loads a deferred module first.
    HINSTANCE GetInstanceHandle(const CString& key, bool bCaseSensitive);
    // True when the key is registered. DllPath is emptied first, then set to
    // the file that was loaded (full path, or the bare name found in the
    // application's or the system folder); strings missing from it may come
    // from other cultures' DLLs, which this never names. An empty DllPath also gives the check report
    // "!DllPath.IsEmpty()". Loads a deferred module first.
    bool GetDllPath(const CString& key, CString& DllPath, bool bCaseSensitive);

    KelRmResourceManager(const KelRmResourceManager&) = delete;
    KelRmResourceManager& operator=(const KelRmResourceManager&) = delete;

protected:
    // The library makes the one manager; clients only get it from GetInstance.
    KelRmResourceManager() = default;
    ~KelRmResourceManager() = default;
};

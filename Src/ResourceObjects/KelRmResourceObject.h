// KelRmResourceObject: the resources of one registered client module.
//
// An object holds what the module registered (key, base name, folder), its
// load state, the instance handle and path of the DLL it loaded, and the
// number of registrations that share it. The manager keeps the objects in its
// list; Release destroys an object once its last reference is gone.
#pragma once

#include "KelRmCString.h"

class KelRmResourceManager;
void KelRmUnregisterResourceDll(const CString& key);

class KelRmResourceObject
{
public:
    // Load states.
    enum
    {
        StateNew = 0,      // not loaded
        StateSettled = 1,  // loaded and finished, or freed
        StateLoaded = 2,   // handle and path stored
        StateFailed = 3,   // no DLL found, or freeing failed
        StateDeferred = 4  // nothing loaded until the first lookup that loads
    };

    KelRmResourceObject(const CString& key, const CString& baseName, const CString& folder);

    // 0 for an empty base name; otherwise 1, with the DLL loaded (state 1) or
    // not found (state 3, no handle, empty path).
    virtual int Load();
    virtual int LoadModule(const CString& baseName) = 0;
    virtual int UnloadModule() = 0;
    virtual int FinishLoad() = 0;
    // Drops one reference and returns the new count; the last reference (a
    // count of 1 or less) destroys the object and returns 0.
    virtual int Release();
    virtual ~KelRmResourceObject();

    KelRmResourceObject(const KelRmResourceObject&) = delete;
    KelRmResourceObject& operator=(const KelRmResourceObject&) = delete;

    void AddRef() { ++m_RefCount; }
    const KelRmCString& GetModuleKey() const { return m_ModuleKey; }
    HINSTANCE GetInstanceHandle() const { return m_hInstance; }
    const KelRmCString& GetDllPath() const { return m_DllPath; }
    int GetState() const { return m_State; }
    int GetRefCount() const { return m_RefCount; }
    const KelRmCString& GetBaseName() const { return m_BaseName; }
    const KelRmCString& GetFolder() const { return m_Folder; }

protected:
    KelRmCString m_Folder;
    KelRmCString m_DllPath;
    int m_State;
    HINSTANCE m_hInstance;
    KelRmCString m_ModuleKey;
    KelRmCString m_BaseName;
    int m_RefCount;

    // The manager unlinks objects by count; unregistration drops the own
    // object's reference by hand when others still share it.
    friend class KelRmResourceManager;
    friend void KelRmUnregisterResourceDll(const CString& key);
};

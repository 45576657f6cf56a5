// KelRmResourceObject: the resources of one registered client module.
//
// An object holds what the module registered (key, base name, folder), its
// load state, the instance handle and path of the DLL it loaded, and the
// number of registrations that share it. The manager keeps the objects in its
// list and destroys them. The registration counts below are the manager's,
// under g_RegistryLock; the load is the object's own, under its load mutex.
#pragma once

#include "KelRmCString.h"
#include "KelRmGlobalsInternal.h"
#include "KelRmLockInternal.h"

#include <atomic>

class KelRmResourceObject
{
public:
    // Load states.
    enum
    {
        StateNew = 0,       // not loaded
        StateFinished = 1,  // loaded and finished, or freed
        StateLoaded = 2,    // handle and path stored
        StateFailed = 3,    // no DLL found, or freeing failed
        StateDeferred = 4   // nothing loaded until the first lookup that loads
    };

    KelRmResourceObject(const CString& key, const CString& baseName, const CString& folder);
    virtual ~KelRmResourceObject();

    KelRmResourceObject(const KelRmResourceObject&) = delete;
    KelRmResourceObject& operator=(const KelRmResourceObject&) = delete;

    // 0 for an empty base name; otherwise 1, with the DLL loaded (state 1) or
    // not found (state 3, no handle, empty path).
    virtual int Load();
    virtual int LoadModule(const CString& baseName) = 0;
    virtual int UnloadModule() = 0;
    virtual int FinishLoad() = 0;

    // Runs Load exactly once, in whichever thread asks first; the others wait
    // until it is done. The result of that Load, with *pbRanHere telling the
    // call that ran it. A call made from within the load itself on the same
    // thread (a box or check handler asking for a string) does not wait: it
    // gets -1, and the object is not loaded yet for it.
    int LoadOnce(bool* pbRanHere);
    // Whether Load has run (whatever its result, and whatever m_State says):
    // handle, path and state are then fixed, and any thread holding
    // g_RegistryLock may read them, until a switch of the UI culture moves
    // the object or it is destroyed.
    bool HasLoadRun() const { return m_bLoadRun.load(std::memory_order_acquire); }
    // The result of Load once it has run.
    int GetLoadResult() const { return m_nLoadResult; }
    bool IsDeferred() const { return m_bDeferred; }
    // Registered with a culture context of its own: a switch of the UI
    // culture leaves it where it is.
    bool HasOwnContext() const { return m_bOwnContext; }
    // Where the strings of the loaded DLL are served from, with its handle
    // and path; null without a DLL. A switch of the UI culture replaces it
    // with one store, under g_RegistryLock held shared: a thread holding the
    // lock reads the old or the new DLL, whole, and the old one is freed
    // only once every hold that might have read it has ended.
    class KelRmServedDll* GetServed() const { return m_pServed.load(std::memory_order_acquire); }

    const KelRmCString& GetModuleKey() const { return m_ModuleKey; }
    // The handle and path of the DLL served (GetServed), null and empty
    // without one; before the load, the handle is null and the path the
    // base name.
    HINSTANCE GetInstanceHandle() const;
    const CString& GetDllPath() const;
    int GetState() const { return m_State; }
    const KelRmCString& GetBaseName() const { return m_BaseName; }
    const KelRmCString& GetFolder() const { return m_Folder; }

protected:
    KelRmCString m_Folder;
    KelRmCString m_DllPath;
    int m_State;
    HINSTANCE m_hInstance;
    // The key and base name never change after construction.
    const KelRmCString m_ModuleKey;
    const KelRmCString m_BaseName;
    bool m_bDeferred = false;
    bool m_bOwnContext = false;
    // Set by the load, replaced by a switch. m_hInstance is the object's own
    // reference to the served DLL (freed with the object), read by nobody
    // else; m_DllPath is the base name until the load and its path after,
    // given by GetDllPath only while no DLL is served.
    std::atomic<class KelRmServedDll*> m_pServed{nullptr};

private:
    KelRmMutex m_loadMutex;
    std::atomic<bool> m_bLoadRun{false};
    std::atomic<DWORD> m_loadingThread{0};
    int m_nLoadResult = 0;

    // Kept by the manager (KelRmResourceManagerInternal.h).
    friend class KelRmResourceManagerImpl;
    int m_RefCount KEL_RM_GUARDED_BY(g_RegistryLock) = 0;        // registrations
    bool m_bUnlinked KEL_RM_GUARDED_BY(g_RegistryLock) = false;  // out of list and index
    std::atomic<int> m_nPins{0};                                 // threads using it outside the lock
};

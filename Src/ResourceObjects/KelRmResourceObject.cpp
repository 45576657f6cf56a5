/*
 * Runs an object's load at most once through LoadOnce and answers for the DLL it serves. Load
 * leaves the search, cleanup and final state to the derived class. Handle and path come from the
 * served DLL once there is one.
 */
#include "KelRmResourceObjectInternal.h"

#include "KelRmServedDllInternal.h"

KelRmResourceObject::KelRmResourceObject(const CString& key, const CString& baseName, const CString& folder)
    : m_Folder(folder), m_DllPath(baseName), m_State(StateNew), m_hInstance(nullptr), m_ModuleKey(key),
      m_BaseName(baseName)
{}

KelRmResourceObject::~KelRmResourceObject() = default;

HINSTANCE KelRmResourceObject::GetInstanceHandle() const
{
    const KelRmServedDll* pServed = GetServed();
    return pServed != nullptr ? pServed->GetModule() : nullptr;
}

const CString& KelRmResourceObject::GetDllPath() const
{
    const KelRmServedDll* pServed = GetServed();
    return pServed != nullptr ? pServed->GetPath() : m_DllPath;
}

int KelRmResourceObject::Load()
{
    if (m_State == StateDeferred) {
        m_State = StateNew;
    }
    if (m_BaseName.IsEmpty()) {
        return 0;
    }
    if (LoadModule(m_BaseName) != 0) {
        return FinishLoad();
    }
    // With nothing found, the resource DLL class clears handle and path here, keeps the failed
    // state and returns 1.
    return UnloadModule();
}

int KelRmResourceObject::LoadOnce(bool* pbRanHere)
{
    *pbRanHere = false;
    if (HasLoadRun()) {
        return m_nLoadResult;
    }
    const DWORD dwThread = GetCurrentThreadId();
    // Checked before the mutex, which this thread already holds if the id matches.
    if (m_loadingThread.load(std::memory_order_relaxed) == dwThread) {
        return -1;
    }
    KelRmMutexGuard guard(m_loadMutex);
    if (!m_bLoadRun.load(std::memory_order_relaxed)) {
        m_loadingThread.store(dwThread, std::memory_order_relaxed);
        m_nLoadResult = Load();
        m_loadingThread.store(0, std::memory_order_relaxed);
        // Stored last, with release order: whoever sees true also sees the result.
        m_bLoadRun.store(true, std::memory_order_release);
        *pbRanHere = true;
    }
    return m_nLoadResult;
}

#include "KelFrameworkModuleState.h"

#include <map>
#include <new>

namespace {

// Set while this DLL loads, before any module that imports it runs code.
AFX_MODULE_STATE g_appState = {GetModuleHandleW(nullptr), GetModuleHandleW(nullptr), FALSE};

// The thread's current state lives in a TLS slot: a null slot means the
// application's state, so threads need no set-up.
DWORD TlsIndex()
{
    static const DWORD s_index = TlsAlloc();
    return s_index;
}

SRWLOCK g_statesLock = SRWLOCK_INIT;

// States of the modules that asked, never freed: a thread may still point at
// one while the process ends.
std::map<HINSTANCE, AFX_MODULE_STATE*>& ModuleStates()
{
    static auto* s_states = new std::map<HINSTANCE, AFX_MODULE_STATE*>();
    return *s_states;
}

}  // namespace

AFX_MODULE_STATE* AfxGetAppModuleState()
{
    return &g_appState;
}

AFX_MODULE_STATE* AfxGetModuleState()
{
    auto* p = static_cast<AFX_MODULE_STATE*>(TlsGetValue(TlsIndex()));
    return p ? p : AfxGetAppModuleState();
}

AFX_MODULE_STATE* AfxSetModuleState(AFX_MODULE_STATE* pNewState)
{
    AFX_MODULE_STATE* pPrev = AfxGetModuleState();
    TlsSetValue(TlsIndex(), pNewState == AfxGetAppModuleState() ? nullptr : pNewState);
    return pPrev;
}

AFX_MODULE_STATE* AfxGetModuleStateFor(HINSTANCE hModule)
{
    AFX_MODULE_STATE* pApp = AfxGetAppModuleState();
    if (hModule == nullptr || hModule == pApp->m_hCurrentInstanceHandle)
        return pApp;
    struct Lock
    {
        Lock() { AcquireSRWLockExclusive(&g_statesLock); }
        ~Lock() { ReleaseSRWLockExclusive(&g_statesLock); }
    } lock;
    AFX_MODULE_STATE*& rSlot = ModuleStates()[hModule];
    if (rSlot == nullptr)
        rSlot = new AFX_MODULE_STATE{hModule, hModule, TRUE};
    AFX_MODULE_STATE* pState = rSlot;
    return pState;
}

HINSTANCE AfxGetInstanceHandle()
{
    return AfxGetModuleState()->m_hCurrentInstanceHandle;
}
HINSTANCE AfxGetResourceHandle()
{
    return AfxGetModuleState()->m_hCurrentResourceHandle;
}
void AfxSetResourceHandle(HINSTANCE hInstResource)
{
    AfxGetModuleState()->m_hCurrentResourceHandle = hInstResource;
}

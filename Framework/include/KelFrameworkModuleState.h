// Module state: what the framework keeps per module (its instance handle and
// the module its resources come from). There is one state for the
// application and one for every module that asks for its own; each thread has
// a current state, the application's until switched.
//
//     AFX_MAINTAIN_STATE2 state(AfxGetAppModuleState());
//
// switches the calling thread for the rest of the scope and switches back on
// every way out of it, exceptions included.
#pragma once

#include "KelFrameworkConfig.h"

struct KELFW_API AFX_MODULE_STATE
{
    HINSTANCE m_hCurrentInstanceHandle;
    HINSTANCE m_hCurrentResourceHandle;
    BOOL m_bDLL;  // the state of a DLL, not of the application
};

// The application's state (its instance is the process's exe).
KELFW_API AFX_MODULE_STATE* AfxGetAppModuleState();
// The calling thread's current state; the application's unless switched.
KELFW_API AFX_MODULE_STATE* AfxGetModuleState();
// Makes pNewState (null: the application's) the thread's current state and
// returns the previous one.
KELFW_API AFX_MODULE_STATE* AfxSetModuleState(AFX_MODULE_STATE* pNewState);
// The state of module hModule, made on the first request and kept for the
// life of the process; the application's for the exe's handle or null.
KELFW_API AFX_MODULE_STATE* AfxGetModuleStateFor(HINSTANCE hModule);

// Instance and resource handles of the current state.
KELFW_API HINSTANCE AfxGetInstanceHandle();
KELFW_API HINSTANCE AfxGetResourceHandle();
KELFW_API void AfxSetResourceHandle(HINSTANCE hInstResource);

extern "C" IMAGE_DOS_HEADER __ImageBase;

// The state of the module that compiles this call.
inline AFX_MODULE_STATE* AfxGetStaticModuleState()
{
    return AfxGetModuleStateFor(reinterpret_cast<HINSTANCE>(&__ImageBase));
}

// Switches the thread's current module state for the life of the object.
class AFX_MAINTAIN_STATE2
{
public:
    explicit AFX_MAINTAIN_STATE2(AFX_MODULE_STATE* pNewState) noexcept : m_pPrevState(AfxSetModuleState(pNewState)) {}
    ~AFX_MAINTAIN_STATE2() { AfxSetModuleState(m_pPrevState); }

    AFX_MAINTAIN_STATE2(const AFX_MAINTAIN_STATE2&) = delete;
    AFX_MAINTAIN_STATE2& operator=(const AFX_MAINTAIN_STATE2&) = delete;

private:
    AFX_MODULE_STATE* m_pPrevState;
};

#define AFX_MANAGE_STATE(p) AFX_MAINTAIN_STATE2 _kelfwStateManager(p)

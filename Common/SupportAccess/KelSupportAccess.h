// The support DLL as its users in this repository reach it: a named extra
// looked up when it is needed, and the one owner of a culture context.
// Header-only and internal, so nothing here is exported by any module; the
// library itself imports only what it calls (never the context owner).
#pragma once

#include <KelSupportLib.h>
#include <KelSystemToolsExtras.h>

#include <windows.h>

// The support DLL's file name in this build (a Debug build's ends in d). The
// modules that look up extras define it from the build.
#ifndef KEL_SYSTEMTOOLS_DLL_NAME
#define KEL_SYSTEMTOOLS_DLL_NAME L"KelSystemTools.dll"
#endif

// A named function of the loaded support DLL, or null when the DLL is not
// loaded or is an older one without it. Looked up on every call: nothing is
// kept about the support DLL.
inline FARPROC KelFindSupportProc(const char* pszName)
{
    const HMODULE hSupport = GetModuleHandleW(KEL_SYSTEMTOOLS_DLL_NAME);
    return hSupport != nullptr ? GetProcAddress(hSupport, pszName) : nullptr;
}

// The same, as the function type the caller names (decltype(&Function)).
template <class Fn>
Fn KelFindSupportFunction(const char* pszName)
{
    return reinterpret_cast<Fn>(reinterpret_cast<void (*)()>(KelFindSupportProc(pszName)));
}

// A culture context made by KelCreateCultureContext, destroyed once when its
// owner goes. Holds null when nothing was made.
class KelOwnedCultureContext
{
public:
    KelOwnedCultureContext() noexcept : m_context(nullptr) {}
    explicit KelOwnedCultureContext(KelCultureContext context) noexcept : m_context(context) {}
    ~KelOwnedCultureContext() { Reset(); }
    KelOwnedCultureContext(const KelOwnedCultureContext&) = delete;
    KelOwnedCultureContext& operator=(const KelOwnedCultureContext&) = delete;

    KelCultureContext Get() const noexcept { return m_context; }
    // Destroys what is held, then holds context.
    void Reset(KelCultureContext context = nullptr)
    {
        const KelCultureContext old = m_context;
        m_context = context;
        if (old != nullptr) {
            KelDestroyCultureContext(old);
        }
    }

private:
    KelCultureContext m_context;
};

// KelImportPatch: while it lives, a module's calls to one imported function
// go to a replacement instead.
//
// Every entry of the module's import address table that imports the function
// of that name (from whichever DLL, or from the one DLL named) is overwritten
// with the replacement; the destructor puts the original entries back. Only
// the patched module's calls are redirected: every other module, and the
// replacement itself, keeps calling the real function through its own table,
// so a replacement simply calls the function it stands for (or Original()).
//
// Functions imported by ordinal are not found by name and are left alone. A
// module loaded as a data file (a handle with its low bits set) has no bound
// import table and is left alone too. Patches of one module are not safe
// against another thread making or undoing a patch at the same time.
#pragma once

#include <windows.h>

#include <vector>

class KelImportPatch
{
public:
    // pszFromDll: only imports from that DLL (case ignored, "user32.dll");
    // null: from any.
    KelImportPatch(HMODULE hModule, const char* pszFunction, const void* pfnReplacement,
                   const char* pszFromDll = nullptr);
    ~KelImportPatch();
    KelImportPatch(const KelImportPatch&) = delete;
    KelImportPatch& operator=(const KelImportPatch&) = delete;

    // False when the module does not import the function (or is null).
    bool Installed() const { return !m_slots.empty(); }
    // The function the entries held before (null when not installed).
    const void* Original() const { return m_original; }

private:
    std::vector<void**> m_slots;
    const void* m_original = nullptr;
};

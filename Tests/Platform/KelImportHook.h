// Replaces one imported function in the import address table of a loaded
// module for the lifetime of the object, so a test can observe (or steer) the
// calls that module makes. The entry is found by the imported name, whichever
// DLL provides it.
#pragma once

#include <windows.h>

#include <cstring>

class KelImportHook
{
public:
    KelImportHook(HMODULE hModule, const char* pszFunction, void* pReplacement)
    {
        m_pEntry = FindEntry(hModule, pszFunction);
        if (m_pEntry == nullptr) return;
        m_pOriginal = reinterpret_cast<void*>(*m_pEntry);
        Write(reinterpret_cast<ULONG_PTR>(pReplacement));
    }
    ~KelImportHook()
    {
        if (m_pEntry != nullptr) Write(reinterpret_cast<ULONG_PTR>(m_pOriginal));
    }
    KelImportHook(const KelImportHook&) = delete;
    KelImportHook& operator=(const KelImportHook&) = delete;

    bool installed() const { return m_pEntry != nullptr; }
    // The function the module imported before the hook.
    void* original() const { return m_pOriginal; }

private:
    static ULONG_PTR* FindEntry(HMODULE hModule, const char* pszFunction)
    {
        BYTE* pBase = reinterpret_cast<BYTE*>(hModule);
        if (pBase == nullptr) return nullptr;
        auto* pDos = reinterpret_cast<IMAGE_DOS_HEADER*>(pBase);
        auto* pNt = reinterpret_cast<IMAGE_NT_HEADERS*>(pBase + pDos->e_lfanew);
        const IMAGE_DATA_DIRECTORY& dir = pNt->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_IMPORT];
        if (dir.VirtualAddress == 0) return nullptr;
        for (auto* pDesc = reinterpret_cast<IMAGE_IMPORT_DESCRIPTOR*>(pBase + dir.VirtualAddress); pDesc->Name != 0; ++pDesc) {
            if (pDesc->OriginalFirstThunk == 0) continue;
            auto* pNames = reinterpret_cast<IMAGE_THUNK_DATA*>(pBase + pDesc->OriginalFirstThunk);
            auto* pAddresses = reinterpret_cast<IMAGE_THUNK_DATA*>(pBase + pDesc->FirstThunk);
            for (; pNames->u1.AddressOfData != 0; ++pNames, ++pAddresses) {
                if (IMAGE_SNAP_BY_ORDINAL(pNames->u1.Ordinal)) continue;
                auto* pByName = reinterpret_cast<IMAGE_IMPORT_BY_NAME*>(pBase + pNames->u1.AddressOfData);
                if (std::strcmp(reinterpret_cast<const char*>(pByName->Name), pszFunction) == 0) {
                    return reinterpret_cast<ULONG_PTR*>(&pAddresses->u1.Function);
                }
            }
        }
        return nullptr;
    }

    void Write(ULONG_PTR value)
    {
        DWORD dwOld = 0;
        VirtualProtect(m_pEntry, sizeof(*m_pEntry), PAGE_READWRITE, &dwOld);
        *m_pEntry = value;
        VirtualProtect(m_pEntry, sizeof(*m_pEntry), dwOld, &dwOld);
    }

    ULONG_PTR* m_pEntry = nullptr;
    void* m_pOriginal = nullptr;
};

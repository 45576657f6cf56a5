#include "KelImportPatch.h"

#include <cstring>

namespace {

template <typename T>
T* At(HMODULE hModule, DWORD rva)
{
    return reinterpret_cast<T*>(reinterpret_cast<BYTE*>(hModule) + rva);
}

// The table lies in memory the loader made read-only after binding it.
bool Write(void** slot, const void* value)
{
    DWORD old = 0;
    if (!VirtualProtect(slot, sizeof(void*), PAGE_READWRITE, &old)) {
        return false;
    }
    *slot = const_cast<void*>(value);
    DWORD ignored = 0;
    VirtualProtect(slot, sizeof(void*), old, &ignored);
    return true;
}

}  // namespace

KelImportPatch::KelImportPatch(HMODULE hModule, const char* pszFunction, const void* pfnReplacement,
                               const char* pszFromDll)
{
    if (hModule == nullptr || pszFunction == nullptr) {
        return;
    }
    // Only a module mapped as an image has a bound import table: data-file
    // handles carry low bits and are skipped.
    if ((reinterpret_cast<ULONG_PTR>(hModule) & 3) != 0) {
        return;
    }
    const IMAGE_DOS_HEADER* dos = At<IMAGE_DOS_HEADER>(hModule, 0);
    if (dos->e_magic != IMAGE_DOS_SIGNATURE) {
        return;
    }
    const IMAGE_NT_HEADERS* nt = At<IMAGE_NT_HEADERS>(hModule, static_cast<DWORD>(dos->e_lfanew));
    const IMAGE_DATA_DIRECTORY& dir = nt->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_IMPORT];
    if (dir.VirtualAddress == 0) {
        return;
    }

    for (const IMAGE_IMPORT_DESCRIPTOR* d = At<IMAGE_IMPORT_DESCRIPTOR>(hModule, dir.VirtualAddress); d->Name != 0;
         ++d) {
        if (pszFromDll != nullptr && lstrcmpiA(At<const char>(hModule, d->Name), pszFromDll) != 0) {
            continue;
        }
        // The names are in the lookup table; the address table beside it has
        // been overwritten with addresses by the loader.
        if (d->OriginalFirstThunk == 0) {
            continue;
        }
        const IMAGE_THUNK_DATA* names = At<IMAGE_THUNK_DATA>(hModule, d->OriginalFirstThunk);
        IMAGE_THUNK_DATA* iat = At<IMAGE_THUNK_DATA>(hModule, d->FirstThunk);
        for (; names->u1.AddressOfData != 0; ++names, ++iat) {
            if (IMAGE_SNAP_BY_ORDINAL(names->u1.Ordinal)) {
                continue;
            }
            const IMAGE_IMPORT_BY_NAME* byName =
                At<IMAGE_IMPORT_BY_NAME>(hModule, static_cast<DWORD>(names->u1.AddressOfData));
            if (std::strcmp(reinterpret_cast<const char*>(byName->Name), pszFunction) != 0) {
                continue;
            }
            void** slot = reinterpret_cast<void**>(&iat->u1.Function);
            const void* original = *slot;
            if (!Write(slot, pfnReplacement)) {
                continue;
            }
            if (m_original == nullptr) {
                m_original = original;
            }
            m_slots.push_back(slot);
        }
    }
}

KelImportPatch::~KelImportPatch()
{
    for (void** slot : m_slots) {
        Write(slot, m_original);
    }
}

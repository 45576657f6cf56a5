#include "Loading/KelRmLibraryWatch.h"

#include <KelSystemToolsExtras.h>

#include <windows.h>

#include <cstring>

namespace {

typedef int(WINAPI* MessageBoxWFn)(HWND, LPCWSTR, LPCWSTR, UINT);

std::vector<std::wstring> g_boxes;
MessageBoxWFn g_original = nullptr;

int WINAPI CaptureBox(HWND, LPCWSTR text, LPCWSTR, UINT)
{
    g_boxes.push_back(text != nullptr ? text : L"");
    return IDOK;
}

BOOL CollectCheck(void* context, const wchar_t* source, int line, const wchar_t* check, int)
{
    static_cast<std::vector<KelRmLibraryWatch::Check>*>(context)->push_back(
        KelRmLibraryWatch::Check{source, line, check});
    return FALSE;
}

// The import-address-table slot through which module calls user32!MessageBoxW.
void** FindMessageBoxSlot(HMODULE module)
{
    BYTE* base = reinterpret_cast<BYTE*>(module);
    IMAGE_DOS_HEADER* dos = reinterpret_cast<IMAGE_DOS_HEADER*>(base);
    IMAGE_NT_HEADERS* nt = reinterpret_cast<IMAGE_NT_HEADERS*>(base + dos->e_lfanew);
    const IMAGE_DATA_DIRECTORY& dir = nt->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_IMPORT];
    if (dir.VirtualAddress == 0)
        return nullptr;
    for (IMAGE_IMPORT_DESCRIPTOR* imp = reinterpret_cast<IMAGE_IMPORT_DESCRIPTOR*>(base + dir.VirtualAddress);
         imp->Name != 0; ++imp) {
        if (lstrcmpiA(reinterpret_cast<const char*>(base + imp->Name), "user32.dll") != 0 ||
            imp->OriginalFirstThunk == 0)
            continue;
        IMAGE_THUNK_DATA* names = reinterpret_cast<IMAGE_THUNK_DATA*>(base + imp->OriginalFirstThunk);
        IMAGE_THUNK_DATA* slots = reinterpret_cast<IMAGE_THUNK_DATA*>(base + imp->FirstThunk);
        for (; names->u1.AddressOfData != 0; ++names, ++slots) {
            if (IMAGE_SNAP_BY_ORDINAL(names->u1.Ordinal))
                continue;
            IMAGE_IMPORT_BY_NAME* byName = reinterpret_cast<IMAGE_IMPORT_BY_NAME*>(base + names->u1.AddressOfData);
            if (std::strcmp(reinterpret_cast<const char*>(byName->Name), "MessageBoxW") == 0)
                return reinterpret_cast<void**>(&slots->u1.Function);
        }
    }
    return nullptr;
}

bool WriteSlot(void** slot, void* value)
{
    DWORD old = 0;
    if (!VirtualProtect(slot, sizeof(void*), PAGE_READWRITE, &old))
        return false;
    *slot = value;
    VirtualProtect(slot, sizeof(void*), old, &old);
    return true;
}

}  // namespace

KelRmLibraryWatch::KelRmLibraryWatch() : m_patched(false)
{
    g_boxes.clear();
    HMODULE library = GetModuleHandleW(L"KelResMgr.dll");
    void** slot = library != nullptr ? FindMessageBoxSlot(library) : nullptr;
    if (slot != nullptr) {
        g_original = reinterpret_cast<MessageBoxWFn>(*slot);
        m_patched = WriteSlot(slot, reinterpret_cast<void*>(&CaptureBox));
    }
    KelInstallCheckHandler(CollectCheck, &m_checks);
}

KelRmLibraryWatch::~KelRmLibraryWatch()
{
    KelRemoveCheckHandler(CollectCheck, &m_checks);
    if (m_patched) {
        HMODULE library = GetModuleHandleW(L"KelResMgr.dll");
        void** slot = library != nullptr ? FindMessageBoxSlot(library) : nullptr;
        if (slot != nullptr)
            WriteSlot(slot, reinterpret_cast<void*>(g_original));
    }
}

const std::vector<std::wstring>& KelRmLibraryWatch::Boxes() const
{
    return g_boxes;
}

/*
 * Redirects one import slot of an already loaded DLL to a function that records message texts and
 * answers at once. The constructor finds the slot, saves its address and swaps in the replacement;
 * the destructor writes the saved address back. Recorded texts gather in a list shared by the
 * whole file, not held by the object, until TakeTexts empties it.
 */
#include "KelDemoBoxCapture.h"

#include <windows.h>

#include <cstring>

namespace {

std::vector<std::wstring> g_texts;

int WINAPI CaptureMessageBoxW(HWND /*hWnd*/, LPCWSTR lpText, LPCWSTR /*lpCaption*/, UINT /*uType*/)
{
    // A null text is kept as an empty one, since a std::wstring cannot be built from a null
    // pointer.
    g_texts.push_back(lpText != nullptr ? lpText : L"");
    return IDOK;
}

// The import address table slot through which hModule calls pszDll!pszFunc.
void** FindImportSlot(HMODULE hModule, const char* pszDll, const char* pszFunc)
{
    auto* pBase = reinterpret_cast<BYTE*>(hModule);
    auto* pDos = reinterpret_cast<IMAGE_DOS_HEADER*>(pBase);
    auto* pNt = reinterpret_cast<IMAGE_NT_HEADERS*>(pBase + pDos->e_lfanew);
    const IMAGE_DATA_DIRECTORY& dir = pNt->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_IMPORT];
    if (dir.VirtualAddress == 0) {
        return nullptr;
    }
    for (auto* pImport = reinterpret_cast<IMAGE_IMPORT_DESCRIPTOR*>(pBase + dir.VirtualAddress); pImport->Name != 0;
         ++pImport) {
        if (_stricmp(reinterpret_cast<const char*>(pBase + pImport->Name), pszDll) != 0) {
            continue;
        }
        // Two parallel tables: the first still holds the names, the second the addresses the
        // loader bound, so both advance together and a name's match gives its slot.
        auto* pName = reinterpret_cast<IMAGE_THUNK_DATA*>(pBase + pImport->OriginalFirstThunk);
        auto* pSlot = reinterpret_cast<IMAGE_THUNK_DATA*>(pBase + pImport->FirstThunk);
        for (; pName->u1.AddressOfData != 0; ++pName, ++pSlot) {
            if (IMAGE_SNAP_BY_ORDINAL(pName->u1.Ordinal)) {
                continue;
            }
            auto* pByName = reinterpret_cast<IMAGE_IMPORT_BY_NAME*>(pBase + pName->u1.AddressOfData);
            if (strcmp(reinterpret_cast<const char*>(pByName->Name), pszFunc) == 0) {
                return reinterpret_cast<void**>(&pSlot->u1.Function);
            }
        }
    }
    return nullptr;
}

void WriteSlot(void** pSlot, void* pValue)
{
    DWORD dwOld = 0;
    // The import table is normally read-only once loaded, so the page is made writable for this
    // one store and then given its former protection.
    VirtualProtect(pSlot, sizeof(void*), PAGE_READWRITE, &dwOld);
    *pSlot = pValue;
    VirtualProtect(pSlot, sizeof(void*), dwOld, &dwOld);
}

}  // namespace

KelDemoBoxCapture::KelDemoBoxCapture() : m_pSlot(nullptr), m_pOriginal(nullptr)
{
    // Neither loads the DLL nor holds a reference to it, so it must be loaded before this object
    // is made and stay loaded until it is destroyed.
    HMODULE hLibrary = GetModuleHandleW(L"KelResMgr.dll");
    if (hLibrary == nullptr) {
        return;
    }
    m_pSlot = FindImportSlot(hLibrary, "user32.dll", "MessageBoxW");
    if (m_pSlot != nullptr) {
        // Must be read before the slot is overwritten, or the destructor would have no real
        // address to restore.
        m_pOriginal = *m_pSlot;
        WriteSlot(m_pSlot, reinterpret_cast<void*>(&CaptureMessageBoxW));
    }
}

KelDemoBoxCapture::~KelDemoBoxCapture()
{
    if (m_pSlot != nullptr) {
        WriteSlot(m_pSlot, m_pOriginal);
    }
}

std::vector<std::wstring> KelDemoBoxCapture::TakeTexts()
{
    std::vector<std::wstring> texts;
    texts.swap(g_texts);
    return texts;
}

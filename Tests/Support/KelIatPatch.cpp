// Import-address-table patches and the observers built on them.
#include "KelTestSupport.h"

#include <cstring>
#include <map>

namespace {

template <typename T>
T* At(HMODULE hModule, DWORD rva)
{
    return reinterpret_cast<T*>(reinterpret_cast<BYTE*>(hModule) + rva);
}

bool Write(void** slot, const void* value)
{
    DWORD old = 0;
    if (!VirtualProtect(slot, sizeof(void*), PAGE_READWRITE, &old))
        return false;
    *slot = const_cast<void*>(value);
    DWORD ignored = 0;
    VirtualProtect(slot, sizeof(void*), old, &ignored);
    return true;
}

}  // namespace

HMODULE KelFindLoadedModule(const wchar_t* pszModule)
{
    // GetModuleHandleW(nullptr) would give the exe's own handle, so a null name is turned into a
    // null module first.
    return pszModule != nullptr ? GetModuleHandleW(pszModule) : nullptr;
}

KelIatPatch::KelIatPatch(HMODULE hModule, const char* pszFunction, const void* pfnReplacement)
{
    if (hModule == nullptr || pszFunction == nullptr)
        return;
    // Only a module mapped as an image has a bound import table: data-file
    // handles carry low bits and are skipped.
    if ((reinterpret_cast<ULONG_PTR>(hModule) & 3) != 0)
        return;
    const IMAGE_DOS_HEADER* dos = At<IMAGE_DOS_HEADER>(hModule, 0);
    if (dos->e_magic != IMAGE_DOS_SIGNATURE)
        return;
    const IMAGE_NT_HEADERS* nt = At<IMAGE_NT_HEADERS>(hModule, static_cast<DWORD>(dos->e_lfanew));
    const IMAGE_DATA_DIRECTORY& dir = nt->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_IMPORT];
    if (dir.VirtualAddress == 0)
        return;

    for (const IMAGE_IMPORT_DESCRIPTOR* d = At<IMAGE_IMPORT_DESCRIPTOR>(hModule, dir.VirtualAddress); d->Name != 0;
         ++d) {
        // The names are in the lookup table; the address table beside it has
        // been overwritten with addresses by the loader.
        if (d->OriginalFirstThunk == 0)
            continue;
        const IMAGE_THUNK_DATA* names = At<IMAGE_THUNK_DATA>(hModule, d->OriginalFirstThunk);
        IMAGE_THUNK_DATA* iat = At<IMAGE_THUNK_DATA>(hModule, d->FirstThunk);
        for (; names->u1.AddressOfData != 0; ++names, ++iat) {
            if (IMAGE_SNAP_BY_ORDINAL(names->u1.Ordinal))
                continue;
            const IMAGE_IMPORT_BY_NAME* byName =
                At<IMAGE_IMPORT_BY_NAME>(hModule, static_cast<DWORD>(names->u1.AddressOfData));
            if (std::strcmp(reinterpret_cast<const char*>(byName->Name), pszFunction) != 0)
                continue;
            void** slot = reinterpret_cast<void**>(&iat->u1.Function);
            const void* original = *slot;
            if (!Write(slot, pfnReplacement))
                continue;
            if (m_original == nullptr)
                m_original = original;
            m_slots.push_back(slot);
        }
    }
}

KelIatPatch::~KelIatPatch()
{
    for (void** slot : m_slots)
        Write(slot, m_original);
}

// --- Message boxes --------------------------------------------------------

namespace {
// Replacement is static and gets no context, so it finds its target here. Each new capture takes
// over, and m_previous links back to the one before.
KelMessageBoxCapture* g_activeBoxCapture = nullptr;
}

KelMessageBoxCapture::KelMessageBoxCapture(const wchar_t* pszModule)
    : KelMessageBoxCapture(KelFindLoadedModule(pszModule))
{}

KelMessageBoxCapture::KelMessageBoxCapture(HMODULE hModule)
    : m_patch(new KelIatPatch(hModule, "MessageBoxW", reinterpret_cast<const void*>(&Replacement))),
      m_previous(g_activeBoxCapture)
{
    g_activeBoxCapture = this;
}

KelMessageBoxCapture::~KelMessageBoxCapture()
{
    // The patch goes before the pointer is handed back. Captures must be destroyed in reverse
    // order of construction: with A then B, destroying A first would let B's destructor put A's
    // dead address back.
    m_patch.reset();
    g_activeBoxCapture = m_previous;
}

int WINAPI KelMessageBoxCapture::Replacement(HWND hWnd, LPCWSTR pszText, LPCWSTR pszCaption, UINT uType)
{
    if (g_activeBoxCapture != nullptr) {
        // A std::wstring cannot be built from a null pointer, so null texts are recorded as empty.
        g_activeBoxCapture->m_boxes.push_back(
            {hWnd, pszText != nullptr ? pszText : L"", pszCaption != nullptr ? pszCaption : L"", uType});
    }
    return IDOK;
}

// --- Loader calls ---------------------------------------------------------

namespace {
KelLoaderRecorder* g_activeLoaderRecorder = nullptr;
}

KelLoaderRecorder::KelLoaderRecorder(const wchar_t* pszModule)
{
    Attach(KelFindLoadedModule(pszModule));
}

KelLoaderRecorder::KelLoaderRecorder(HMODULE hModule)
{
    Attach(hModule);
}

void KelLoaderRecorder::Attach(HMODULE hModule)
{
    m_loadEx.reset(
        new KelIatPatch(hModule, "LoadLibraryExW", reinterpret_cast<const void*>(&LoadLibraryExWReplacement)));
    m_load.reset(new KelIatPatch(hModule, "LoadLibraryW", reinterpret_cast<const void*>(&LoadLibraryWReplacement)));
    m_free.reset(new KelIatPatch(hModule, "FreeLibrary", reinterpret_cast<const void*>(&FreeLibraryReplacement)));
    // Nested recorders form the same kind of chain as the box captures, with the same need to be
    // destroyed in reverse order.
    m_previous = g_activeLoaderRecorder;
    g_activeLoaderRecorder = this;
}

KelLoaderRecorder::~KelLoaderRecorder()
{
    m_loadEx.reset();
    m_load.reset();
    m_free.reset();
    g_activeLoaderRecorder = m_previous;
}

bool KelLoaderRecorder::Installed() const
{
    // Both constructors run Attach, so the three pointers are set here.
    return m_loadEx->Installed() || m_load->Installed() || m_free->Installed();
}

// The replacements call the real functions directly: the patched module's
// entries point here, everyone else's (ours included) at the real ones.
HMODULE WINAPI KelLoaderRecorder::LoadLibraryExWReplacement(LPCWSTR pszPath, HANDLE hFile, DWORD dwFlags)
{
    HMODULE h = LoadLibraryExW(pszPath, hFile, dwFlags);
    // Recording may allocate and change the thread's last error. It is saved straight after the
    // real call and put back, so the patched module sees the loader's own code.
    const DWORD error = GetLastError();
    if (g_activeLoaderRecorder != nullptr)
        g_activeLoaderRecorder->m_loads.push_back({pszPath != nullptr ? pszPath : L"", dwFlags, true, h});
    SetLastError(error);
    return h;
}

HMODULE WINAPI KelLoaderRecorder::LoadLibraryWReplacement(LPCWSTR pszPath)
{
    HMODULE h = LoadLibraryW(pszPath);
    const DWORD error = GetLastError();
    if (g_activeLoaderRecorder != nullptr)
        g_activeLoaderRecorder->m_loads.push_back({pszPath != nullptr ? pszPath : L"", 0, false, h});
    SetLastError(error);
    return h;
}

BOOL WINAPI KelLoaderRecorder::FreeLibraryReplacement(HMODULE hModule)
{
    // Recorded before the call and whether or not it succeeds. With nothing done after
    // FreeLibrary, its last error needs no saving.
    if (g_activeLoaderRecorder != nullptr)
        g_activeLoaderRecorder->m_frees.push_back(hModule);
    return FreeLibrary(hModule);
}

int KelLoaderRecorder::FreeCount(HMODULE h) const
{
    int n = 0;
    for (HMODULE freed : m_frees) {
        if (freed == h)
            ++n;
    }
    return n;
}

int KelLoaderRecorder::Outstanding() const
{
    std::map<HMODULE, int> balance;
    for (const KelRecordedLoad& load : m_loads) {
        if (load.result != nullptr)
            ++balance[load.result];
    }
    for (HMODULE freed : m_frees) {
        // A handle freed without a recorded load, such as one loaded before the recorder existed,
        // has no entry and is skipped.
        auto it = balance.find(freed);
        if (it != balance.end())
            --it->second;
    }
    int n = 0;
    // Negative balances count as 0, so surplus frees of one handle cannot hide a leak of another:
    // A loaded three times and freed once, B loaded once and freed twice, gives 2 + 0 = 2.
    for (const auto& entry : balance)
        n += entry.second > 0 ? entry.second : 0;
    return n;
}

std::vector<std::wstring> KelLoaderRecorder::Paths() const
{
    std::vector<std::wstring> paths;
    for (const KelRecordedLoad& load : m_loads)
        paths.push_back(load.path);
    return paths;
}

void KelLoaderRecorder::Clear()
{
    // Forgets the history but leaves the patches in place. A later free of a module loaded before
    // this call no longer affects Outstanding.
    m_loads.clear();
    m_frees.clear();
}

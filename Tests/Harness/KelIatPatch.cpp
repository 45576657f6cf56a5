// The observers built on import-table patches (KelImportPatch).
#include "KelTestHarness.h"

#include <map>

// A null name must not reach GetModuleHandleW, which would answer with the handle of the
// executable.
HMODULE KelFindLoadedModule(const wchar_t* pszModule)
{
    return pszModule != nullptr ? GetModuleHandleW(pszModule) : nullptr;
}

// --- Message boxes --------------------------------------------------------

namespace {
// Replacement is static and gets no context, so it finds its object here: the capture constructed
// last.
KelMessageBoxCapture* g_activeBoxCapture = nullptr;

// The suites run under Wine's null graphics driver, where the support
// library shows no box (nobody could see it) and reports it instead. They
// observe the library's boxes where it calls MessageBoxW, so they run as
// on a screen: the support library does not see the desktop property by
// which it recognises that driver, unless a KelScreenlessDesktop lives.
int g_nScreenless = 0;

HANDLE WINAPI GetPropOnAScreen(HWND hWnd, LPCWSTR pszName)
{
    // The name may be an atom instead of a pointer, so IS_INTRESOURCE has to be tested before
    // lstrcmpW reads it.
    if (g_nScreenless == 0 && !IS_INTRESOURCE(pszName) && lstrcmpW(pszName, L"__wine_display_device_guid") == 0) {
        return nullptr;
    }
    return GetPropW(hWnd, pszName);
}

// Constructed during static initialisation, so the library must already be loaded when this
// module's globals are set up.
const KelIatPatch g_screenStandIn(KelFindLoadedModule(L"KelSystemTools.dll"), "GetPropW",
                                  reinterpret_cast<const void*>(&GetPropOnAScreen));
}  // namespace

KelScreenlessDesktop::KelScreenlessDesktop()
{
    // A count, not a flag, so these objects can overlap: with two alive, the property stays
    // visible until both are gone.
    ++g_nScreenless;
}

KelScreenlessDesktop::~KelScreenlessDesktop()
{
    --g_nScreenless;
}

KelMessageBoxCapture::KelMessageBoxCapture(const wchar_t* pszModule)
    : KelMessageBoxCapture(KelFindLoadedModule(pszModule))
{}

// Captures nest through m_previous and must end in reverse order. With A alive and B made after
// it, boxes go to B only, and B's destructor makes A active again.
KelMessageBoxCapture::KelMessageBoxCapture(HMODULE hModule)
    : m_patch(new KelIatPatch(hModule, "MessageBoxW", reinterpret_cast<const void*>(&Replacement))),
      m_previous(g_activeBoxCapture)
{
    g_activeBoxCapture = this;
}

KelMessageBoxCapture::~KelMessageBoxCapture()
{
    m_patch.reset();
    g_activeBoxCapture = m_previous;
}

// Shows nothing and answers IDOK whatever buttons uType asks for, even with no capture active.
int WINAPI KelMessageBoxCapture::Replacement(HWND hWnd, LPCWSTR pszText, LPCWSTR pszCaption, UINT uType)
{
    if (g_activeBoxCapture != nullptr) {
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

// Shared by both constructors. The recorder becomes the active one last, after its three patches
// exist, and recorders nest like the box captures.
void KelLoaderRecorder::Attach(HMODULE hModule)
{
    m_loadEx.reset(
        new KelIatPatch(hModule, "LoadLibraryExW", reinterpret_cast<const void*>(&LoadLibraryExWReplacement)));
    m_load.reset(new KelIatPatch(hModule, "LoadLibraryW", reinterpret_cast<const void*>(&LoadLibraryWReplacement)));
    m_free.reset(new KelIatPatch(hModule, "FreeLibrary", reinterpret_cast<const void*>(&FreeLibraryReplacement)));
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
    // One patch is enough, since a module need not import all three functions.
    return m_loadEx->Installed() || m_load->Installed() || m_free->Installed();
}

// The replacements call the real functions directly: the patched module's
// entries point here, everyone else's (ours included) at the real ones.
HMODULE WINAPI KelLoaderRecorder::LoadLibraryExWReplacement(LPCWSTR pszPath, HANDLE hFile, DWORD dwFlags)
{
    HMODULE h = LoadLibraryExW(pszPath, hFile, dwFlags);
    // Recording may allocate and change the last error, so it is saved here and put back for the
    // caller, who may read it after a failed load.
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
    // Flags of 0 and false mark a plain LoadLibraryW call, as opposed to LoadLibraryExW.
    if (g_activeLoaderRecorder != nullptr)
        g_activeLoaderRecorder->m_loads.push_back({pszPath != nullptr ? pszPath : L"", 0, false, h});
    SetLastError(error);
    return h;
}

BOOL WINAPI KelLoaderRecorder::FreeLibraryReplacement(HMODULE hModule)
{
    // Noted before the call, so a free that fails is listed too.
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

// Balances successful loads against frees per handle, whatever their order. Loads A, A, B and
// frees A, B, B leave A at 1 and B at -1; the result is 1, because a negative balance counts as 0
// and cannot hide another module's leak.
int KelLoaderRecorder::Outstanding() const
{
    std::map<HMODULE, int> balance;
    for (const KelRecordedLoad& load : m_loads) {
        if (load.result != nullptr)
            ++balance[load.result];
    }
    for (HMODULE freed : m_frees) {
        auto it = balance.find(freed);
        // A handle with no recorded load is skipped.
        if (it != balance.end())
            --it->second;
    }
    int n = 0;
    for (const auto& entry : balance)
        n += entry.second > 0 ? entry.second : 0;
    return n;
}

// Lists failed loads too, in call order, with a null path as an empty string.
std::vector<std::wstring> KelLoaderRecorder::Paths() const
{
    std::vector<std::wstring> paths;
    for (const KelRecordedLoad& load : m_loads)
        paths.push_back(load.path);
    return paths;
}

// The patches stay in place. A module loaded before this call and freed after it does not affect
// Outstanding.
void KelLoaderRecorder::Clear()
{
    m_loads.clear();
    m_frees.clear();
}

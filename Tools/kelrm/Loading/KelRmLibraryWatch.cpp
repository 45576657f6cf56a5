/*
 * Redirects the library's MessageBoxW import and the check handler into two lists, from a watch's
 * constructor to its destructor.
 */
#include "Loading/KelRmLibraryWatch.h"

#include <KelImportPatch.h>
#include <KelSystemToolsExtras.h>

#include <windows.h>

#include <memory>

namespace {

// Global because CaptureBox receives no context pointer; each new watch empties it, so watches
// must not overlap.
std::vector<std::wstring> g_boxes;

int WINAPI CaptureBox(HWND, LPCWSTR text, LPCWSTR, UINT)
{
    g_boxes.push_back(text != nullptr ? text : L"");
    // The library goes on as if the user had pressed OK.
    return IDOK;
}

BOOL CollectCheck(void* context, const wchar_t* source, int line, const wchar_t* check, int)
{
    static_cast<std::vector<KelRmLibraryWatch::Check>*>(context)->push_back(
        KelRmLibraryWatch::Check{source, line, check});
    return FALSE;
}

// KelResMgr.dll's calls to user32!MessageBoxW while a watch lives.
std::unique_ptr<KelImportPatch> g_patch;

}  // namespace

KelRmLibraryWatch::KelRmLibraryWatch() : m_patched(false)
{
    g_boxes.clear();
    HMODULE library = GetModuleHandleW(L"KelResMgr.dll");
    g_patch.reset(new KelImportPatch(library, "MessageBoxW", reinterpret_cast<const void*>(&CaptureBox), "user32.dll"));
    m_patched = g_patch->Installed();
    // The handler keeps the address of m_checks, so the watch must stay where it is until the
    // destructor removes the handler.
    KelInstallCheckHandler(CollectCheck, &m_checks);
}

KelRmLibraryWatch::~KelRmLibraryWatch()
{
    KelRemoveCheckHandler(CollectCheck, &m_checks);
    g_patch.reset();
}

const std::vector<std::wstring>& KelRmLibraryWatch::Boxes() const
{
    return g_boxes;
}

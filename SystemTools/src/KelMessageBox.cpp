// Where the boxes of the application's libraries go: to the handler an
// application installed, to the debugger output and the check reporter when
// nobody could answer a box (a window station that is not interactive), or
// on the screen.
#include "KelSupportLib.h"
#include "KelSystemToolsExtras.h"

#include <mutex>
#include <string>

namespace {

struct BoxHandler
{
    std::mutex lock;
    KelMessageBoxHandler pfn = nullptr;
    void* pContext = nullptr;
};

// Never destroyed: a box may be asked for from another module's static
// destructor after ours have run.
BoxHandler& Handler()
{
    static BoxHandler* s_handler = new BoxHandler;
    return *s_handler;
}

// Whether the desktop is drawn by Wine's null graphics driver, which draws
// nothing anywhere: Wine names the desktop's display device in a property
// of the desktop window and the device's driver in its video key. Elsewhere
// there is no such property.
bool IsDrawnByNobody(HWND hDesktop)
{
    const ATOM atom = static_cast<ATOM>(reinterpret_cast<ULONG_PTR>(GetPropW(hDesktop, L"__wine_display_device_guid")));
    wchar_t szGuid[64] = {};
    if (atom == 0 || GlobalGetAtomNameW(atom, szGuid, 64) == 0)
        return false;
    std::wstring key = L"System\\CurrentControlSet\\Control\\Video\\{";
    key += szGuid;
    key += L"}\\0000";
    wchar_t szDriver[32] = {};
    DWORD cbDriver = sizeof(szDriver) - sizeof(wchar_t);
    if (RegGetValueW(HKEY_LOCAL_MACHINE, key.c_str(), L"GraphicsDriver", RRF_RT_REG_SZ, nullptr, szDriver, &cbDriver) !=
        ERROR_SUCCESS)
        return false;
    return lstrcmpiW(szDriver, L"null") == 0;
}

// Whether a box could be seen and answered. A service, a scheduled task or a
// process started without a desktop runs on a window station no user sees;
// a process without a desktop window, or whose desktop nothing draws (Wine's
// null graphics driver, whose station still says it is visible), has no
// screen at all: a modal box there waits for ever.
bool IsInteractiveStation()
{
    USEROBJECTFLAGS flags = {};
    DWORD cbNeeded = 0;
    HWINSTA hStation = GetProcessWindowStation();
    if (hStation != nullptr && GetUserObjectInformationW(hStation, UOI_FLAGS, &flags, sizeof(flags), &cbNeeded) &&
        (flags.dwFlags & WSF_VISIBLE) == 0) {
        return false;
    }
    // A station that cannot tell counts as one a user sees.
    const HWND hDesktop = GetDesktopWindow();
    if (hDesktop == nullptr)
        return false;
    try {
        return !IsDrawnByNobody(hDesktop);
    } catch (...) {
        return true;
    }
}

}  // namespace

extern "C" {

KelMessageBoxHandler KelSetMessageBoxHandler(KelMessageBoxHandler pfn, void* pContext)
{
    BoxHandler& handler = Handler();
    std::lock_guard<std::mutex> guard(handler.lock);
    const KelMessageBoxHandler pfnOld = handler.pfn;
    handler.pfn = pfn;
    handler.pContext = pfn != nullptr ? pContext : nullptr;
    return pfnOld;
}

BOOL KelDeliverMessageBox(const wchar_t* pszText, const wchar_t* pszCaption, UINT uStyle)
{
    if (pszText == nullptr)
        pszText = L"";
    if (pszCaption == nullptr)
        pszCaption = L"";
    BoxHandler& handler = Handler();
    KelMessageBoxHandler pfn = nullptr;
    void* pContext = nullptr;
    {
        std::lock_guard<std::mutex> guard(handler.lock);
        pfn = handler.pfn;
        pContext = handler.pContext;
    }
    // Called without the lock: a handler may install another one, or show
    // a box of its own through us.
    if (pfn != nullptr && pfn(pContext, pszText, pszCaption, uStyle)) {
        return TRUE;
    }
    if (IsInteractiveStation()) {
        return FALSE;
    }
    try {
        std::wstring text(pszCaption);
        text += L": ";
        text += pszText;
        text += L'\n';
        OutputDebugStringW(text.c_str());
        text.pop_back();
        KelAssertReport(L"SystemTools\\KelMessageBox", __LINE__, text.c_str(), nullptr, 0);
    } catch (...) {
        // Out of memory: still no box where nobody can answer it.
        OutputDebugStringW(pszText);
    }
    return TRUE;
}

int KelMessageBox(HWND hOwner, const wchar_t* pszText, const wchar_t* pszCaption, UINT uStyle)
{
    if (KelDeliverMessageBox(pszText, pszCaption, uStyle)) {
        return IDOK;
    }
    return MessageBoxW(hOwner, pszText, pszCaption, uStyle);
}

}  // extern "C"

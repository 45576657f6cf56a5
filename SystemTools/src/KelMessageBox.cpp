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

// A service, a scheduled task or a process started without a desktop runs on
// a window station no user sees: a modal box there waits for ever.
bool IsInteractiveStation()
{
    USEROBJECTFLAGS flags = {};
    DWORD cbNeeded = 0;
    HWINSTA hStation = GetProcessWindowStation();
    if (hStation == nullptr || !GetUserObjectInformationW(hStation, UOI_FLAGS, &flags, sizeof(flags), &cbNeeded)) {
        // Not known: a box is what the caller asked for.
        return true;
    }
    return (flags.dwFlags & WSF_VISIBLE) != 0;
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

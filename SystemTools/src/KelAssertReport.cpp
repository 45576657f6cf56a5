// The check reporter: every failed check goes to the debugger output and to
// the handler an application or a test installed.
#include "KelSupportLib.h"
#include "KelSystemToolsExtras.h"

#include <cstddef>
#include <mutex>
#include <string>
#include <vector>

namespace {

struct Handler
{
    KelCheckHandler pfn;
    void* pContext;
};

// Installed handlers, the latest last: it gets the reports, and when it is
// removed the one installed before it gets them again.
struct HandlerSlot
{
    std::mutex lock;
    std::vector<Handler> handlers;
};

// Never destroyed: checks may be reported from other modules' static
// destructors after ours have run.
HandlerSlot& Slot()
{
    static HandlerSlot* s_slot = new HandlerSlot;
    return *s_slot;
}

void WriteDebugOutput(const wchar_t* pszSource, int nLine, const wchar_t* pszCheck, int nCategory)
{
    try {
        std::wstring text(pszSource);
        text += L'(';
        text += std::to_wstring(nLine);
        text += L"): check failed: ";
        text += pszCheck;
        if (nCategory != 0) {
            text += L" [category ";
            text += std::to_wstring(nCategory);
            text += L']';
        }
        text += L'\n';
        OutputDebugStringW(text.c_str());
    } catch (...) {
        // Out of memory: the report still reaches the handler.
    }
}

}  // namespace

extern "C" {

BOOL KelAssertReport(const wchar_t* pszSource, int nLine, const wchar_t* pszCheck, void* /*pReserved*/, int nCategory)
{
    if (pszSource == nullptr)
        pszSource = L"";
    if (pszCheck == nullptr)
        pszCheck = L"";
    WriteDebugOutput(pszSource, nLine, pszCheck, nCategory);

    HandlerSlot& slot = Slot();
    Handler handler = {nullptr, nullptr};
    {
        std::lock_guard<std::mutex> guard(slot.lock);
        if (!slot.handlers.empty())
            handler = slot.handlers.back();
    }
    if (handler.pfn == nullptr)
        return FALSE;
    return handler.pfn(handler.pContext, pszSource, nLine, pszCheck, nCategory) ? TRUE : FALSE;
}

void KelInstallCheckHandler(KelCheckHandler pfn, void* pContext)
{
    HandlerSlot& slot = Slot();
    std::lock_guard<std::mutex> guard(slot.lock);
    if (pfn == nullptr) {
        slot.handlers.clear();
        return;
    }
    try {
        slot.handlers.push_back({pfn, pContext});
    } catch (...) {
        // Out of memory: the handler is not installed, reports go on.
    }
}

BOOL KelRemoveCheckHandler(KelCheckHandler pfn, void* pContext)
{
    HandlerSlot& slot = Slot();
    std::lock_guard<std::mutex> guard(slot.lock);
    for (size_t i = slot.handlers.size(); i > 0; --i) {
        if (slot.handlers[i - 1].pfn == pfn && slot.handlers[i - 1].pContext == pContext) {
            slot.handlers.erase(slot.handlers.begin() + static_cast<std::ptrdiff_t>(i - 1));
            return TRUE;
        }
    }
    return FALSE;
}

}  // extern "C"

// The check reporter: every failed check goes to the debugger output and to
// the handler an application or a test installed.
#include "KelSupportLib.h"
#include "KelSystemToolsExtras.h"

#include <mutex>
#include <string>

namespace {

struct HandlerSlot
{
    std::mutex lock;
    KelCheckHandler pfn = nullptr;
    void* pContext = nullptr;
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
    KelCheckHandler pfn;
    void* pContext;
    {
        std::lock_guard<std::mutex> guard(slot.lock);
        pfn = slot.pfn;
        pContext = slot.pContext;
    }
    if (pfn == nullptr)
        return FALSE;
    return pfn(pContext, pszSource, nLine, pszCheck, nCategory) ? TRUE : FALSE;
}

void KelInstallCheckHandler(KelCheckHandler pfn, void* pContext)
{
    HandlerSlot& slot = Slot();
    std::lock_guard<std::mutex> guard(slot.lock);
    slot.pfn = pfn;
    slot.pContext = pfn != nullptr ? pContext : nullptr;
}

BOOL KelRemoveCheckHandler(KelCheckHandler pfn, void* pContext)
{
    HandlerSlot& slot = Slot();
    std::lock_guard<std::mutex> guard(slot.lock);
    if (pfn == nullptr || slot.pfn != pfn || slot.pContext != pContext)
        return FALSE;
    slot.pfn = nullptr;
    slot.pContext = nullptr;
    return TRUE;
}

}  // extern "C"

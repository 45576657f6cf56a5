// Switching the UI culture while the application runs: the override is set,
// then the libraries that keep resources by culture reload theirs, then the
// application's listeners hear of it.
#include "KelSupportLib.h"
#include "KelSystemToolsExtras.h"

#include <algorithm>
#include <mutex>
#include <vector>

namespace {

struct Listener
{
    KelUiCultureListener pfn;
    void* pContext;
    bool operator==(const Listener& other) const { return pfn == other.pfn && pContext == other.pContext; }
};

struct Listeners
{
    std::mutex lock;
    std::vector<Listener> reloaders;
    std::vector<Listener> listeners;
    // Counts the switches, so that a switch made while an earlier one is
    // still calling out stops the earlier one's calls.
    unsigned long long switches = 0;
};

// Never destroyed, as the check handlers.
Listeners& State()
{
    static Listeners* s_state = new Listeners;
    return *s_state;
}

BOOL Add(std::vector<Listener> Listeners::*list, KelUiCultureListener pfn, void* pContext)
{
    if (pfn == nullptr)
        return FALSE;
    Listeners& state = State();
    std::lock_guard<std::mutex> guard(state.lock);
    try {
        (state.*list).push_back({pfn, pContext});
    } catch (...) {
        return FALSE;
    }
    return TRUE;
}

BOOL Remove(std::vector<Listener> Listeners::*list, KelUiCultureListener pfn, void* pContext)
{
    Listeners& state = State();
    std::lock_guard<std::mutex> guard(state.lock);
    std::vector<Listener>& entries = state.*list;
    auto pos = std::find(entries.begin(), entries.end(), Listener{pfn, pContext});
    if (pos == entries.end())
        return FALSE;
    entries.erase(pos);
    return TRUE;
}

}  // namespace

extern "C" {

BOOL KelSwitchUiCulture(const wchar_t* pszCulture)
{
    if (!KelSetUiCulture(pszCulture))
        return FALSE;
    const wchar_t* pszName = KelGetCultureName(KelGetCulture(pszCulture));
    std::vector<Listener> reloaders;
    std::vector<Listener> listeners;
    Listeners& state = State();
    unsigned long long nSwitch = 0;
    {
        std::lock_guard<std::mutex> guard(state.lock);
        nSwitch = ++state.switches;
        try {
            reloaders = state.reloaders;
            listeners = state.listeners;
        } catch (...) {
            // Out of memory: the culture is switched; nobody is told.
            return TRUE;
        }
    }
    // Whether a callback of the copy is still to be called: one removed
    // meanwhile (its context may be gone with it) is not, and after a newer
    // switch, which tells everyone its own culture, nobody is told this one.
    auto stillDue = [&](std::vector<Listener> Listeners::*list, const Listener& entry) {
        std::lock_guard<std::mutex> guard(state.lock);
        const std::vector<Listener>& current = state.*list;
        return state.switches == nSwitch && std::find(current.begin(), current.end(), entry) != current.end();
    };
    // Called without our lock: a callback may add or remove listeners, or
    // switch again.
    for (const Listener& reloader : reloaders) {
        if (stillDue(&Listeners::reloaders, reloader))
            reloader.pfn(reloader.pContext, pszName);
    }
    for (const Listener& listener : listeners) {
        if (stillDue(&Listeners::listeners, listener))
            listener.pfn(listener.pContext, pszName);
    }
    return TRUE;
}

BOOL KelAddUiCultureListener(KelUiCultureListener pfn, void* pContext)
{
    return Add(&Listeners::listeners, pfn, pContext);
}

BOOL KelRemoveUiCultureListener(KelUiCultureListener pfn, void* pContext)
{
    return Remove(&Listeners::listeners, pfn, pContext);
}

BOOL KelAddUiCultureReloader(KelUiCultureListener pfn, void* pContext)
{
    return Add(&Listeners::reloaders, pfn, pContext);
}

BOOL KelRemoveUiCultureReloader(KelUiCultureListener pfn, void* pContext)
{
    return Remove(&Listeners::reloaders, pfn, pContext);
}

}  // extern "C"

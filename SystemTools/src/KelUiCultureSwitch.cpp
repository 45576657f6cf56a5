// Switching the UI culture while the application runs: the override is set,
// then the libraries that keep resources by culture reload theirs, then the
// application's listeners hear of it.
#include "KelSupportLib.h"
#include "KelSystemToolsExtras.h"

#include <algorithm>
#include <condition_variable>
#include <mutex>
#include <vector>

namespace {

struct Listener
{
    KelUiCultureListener pfn;
    void* pContext;
    bool operator==(const Listener& other) const { return pfn == other.pfn && pContext == other.pContext; }
};

// A callback being called, and on which thread.
struct Call
{
    Listener entry;
    DWORD dwThread;
};

struct Listeners
{
    std::mutex lock;
    // Told whenever a call ends.
    std::condition_variable callEnded;
    std::vector<Listener> reloaders;
    std::vector<Listener> listeners;
    std::vector<Call> calls;
    // Counts the switches, so that a switch made while an earlier one is
    // still calling out stops the earlier one's calls. Counted together with
    // the setting of the culture: the newest switch set the culture in force.
    unsigned long long switches = 0;

    bool CalledElsewhere(const Listener& entry) const
    {
        const DWORD dwSelf = GetCurrentThreadId();
        return std::any_of(calls.begin(), calls.end(),
                           [&](const Call& call) { return call.entry == entry && call.dwThread != dwSelf; });
    }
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

// bWait: returns only once no call of the entry is in progress on another
// thread (a call on this thread is the caller's own: it is not waited for).
BOOL Remove(std::vector<Listener> Listeners::*list, KelUiCultureListener pfn, void* pContext, bool bWait)
{
    Listeners& state = State();
    std::unique_lock<std::mutex> guard(state.lock);
    std::vector<Listener>& entries = state.*list;
    const Listener entry{pfn, pContext};
    auto pos = std::find(entries.begin(), entries.end(), entry);
    if (pos == entries.end())
        return FALSE;
    entries.erase(pos);
    if (bWait) {
        state.callEnded.wait(guard, [&] { return !state.CalledElsewhere(entry); });
    }
    return TRUE;
}

// Calls entry for switch nSwitch unless it was removed or a newer switch
// came meanwhile. Calls of one entry never overlap on two threads: a call
// waits for one in progress elsewhere and then looks again, so that the
// last call an entry gets names the culture of the newest switch.
void CallIfDue(Listeners& state, std::vector<Listener> Listeners::*list, const Listener& entry,
               unsigned long long nSwitch, const wchar_t* pszName)
{
    const DWORD dwSelf = GetCurrentThreadId();
    {
        std::unique_lock<std::mutex> guard(state.lock);
        for (;;) {
            const std::vector<Listener>& current = state.*list;
            if (state.switches != nSwitch || std::find(current.begin(), current.end(), entry) == current.end())
                return;
            if (!state.CalledElsewhere(entry))
                break;
            state.callEnded.wait(guard);
        }
        try {
            state.calls.push_back({entry, dwSelf});
        } catch (...) {
            return;
        }
    }
    struct EndCall
    {
        Listeners& state;
        const Listener& entry;
        DWORD dwSelf;
        ~EndCall()
        {
            {
                std::lock_guard<std::mutex> guard(state.lock);
                for (auto pos = state.calls.end(); pos != state.calls.begin();) {
                    --pos;
                    if (pos->entry == entry && pos->dwThread == dwSelf) {
                        state.calls.erase(pos);
                        break;
                    }
                }
            }
            state.callEnded.notify_all();
        }
    } endCall{state, entry, dwSelf};
    entry.pfn(entry.pContext, pszName);
}

}  // namespace

extern "C" {

BOOL KelSwitchUiCulture(const wchar_t* pszCulture)
{
    std::vector<Listener> reloaders;
    std::vector<Listener> listeners;
    Listeners& state = State();
    unsigned long long nSwitch = 0;
    const wchar_t* pszName = nullptr;
    {
        std::lock_guard<std::mutex> guard(state.lock);
        if (!KelSetUiCulture(pszCulture))
            return FALSE;
        pszName = KelGetCultureName(KelGetCulture(pszCulture));
        nSwitch = ++state.switches;
        try {
            reloaders = state.reloaders;
            listeners = state.listeners;
        } catch (...) {
            // Out of memory: the culture is switched; nobody is told.
            return TRUE;
        }
    }
    // Called without our lock: a callback may add or remove listeners, or
    // switch again. One removed meanwhile (its context may be gone with it)
    // is not called, and after a newer switch, which tells everyone its own
    // culture, nobody is told this one.
    for (const Listener& reloader : reloaders)
        CallIfDue(state, &Listeners::reloaders, reloader, nSwitch, pszName);
    for (const Listener& listener : listeners)
        CallIfDue(state, &Listeners::listeners, listener, nSwitch, pszName);
    return TRUE;
}

BOOL KelAddUiCultureListener(KelUiCultureListener pfn, void* pContext)
{
    return Add(&Listeners::listeners, pfn, pContext);
}

BOOL KelRemoveUiCultureListener(KelUiCultureListener pfn, void* pContext)
{
    return Remove(&Listeners::listeners, pfn, pContext, true);
}

BOOL KelAddUiCultureReloader(KelUiCultureListener pfn, void* pContext)
{
    return Add(&Listeners::reloaders, pfn, pContext);
}

BOOL KelRemoveUiCultureReloader(KelUiCultureListener pfn, void* pContext)
{
    // Not waited for: a library removes its reloader as it is unloaded, under
    // the system's loader lock, which a reloader's own loads take.
    return Remove(&Listeners::reloaders, pfn, pContext, false);
}

}  // extern "C"

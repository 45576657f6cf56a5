// Cultures, culture contexts and the culture base part of a search object.
#include "KelSupportLib.h"
#include "KelSystemToolsExtras.h"

#include <cwchar>
#include <mutex>
#include <new>
#include <set>
#include <string>
#include <vector>

namespace {

struct CultureData
{
    std::wstring name;
};

struct ContextData
{
    KelCultureValue requested;
    KelCultureValue ui;  // null: that of the current context
    KelCultureValue fallback;
};

const wchar_t kFallbackCultureName[] = L"en-US";

// Everything below lives until the process ends: culture values are held by
// other modules' statics, which may be destroyed after ours.
struct CultureState
{
    std::mutex lock;
    std::vector<CultureData*> cultures;
    std::set<const ContextData*> contexts;
    KelCultureValue uiOverride = nullptr;
    ContextData current = {nullptr, nullptr, nullptr};
};

KelCultureValue InternLocked(CultureState& state, const wchar_t* pszName);

CultureState& State()
{
    static CultureState* s_state = [] {
        CultureState* p = new CultureState;
        p->current.fallback = InternLocked(*p, kFallbackCultureName);
        return p;
    }();
    return *s_state;
}

bool IsCultureName(const wchar_t* psz)
{
    if (psz == nullptr || *psz == 0)
        return false;
    size_t n = 0;
    for (; psz[n] != 0; ++n) {
        const wchar_t c = psz[n];
        const bool ok =
            (c >= L'a' && c <= L'z') || (c >= L'A' && c <= L'Z') || (c >= L'0' && c <= L'9') || c == L'-' || c == L'_';
        if (!ok || n + 1 >= LOCALE_NAME_MAX_LENGTH)
            return false;
    }
    return true;
}

bool SameName(const std::wstring& a, const wchar_t* b)
{
    // Culture names are ASCII (IsCultureName), so ASCII folding is enough.
    size_t i = 0;
    for (; i < a.size() && b[i] != 0; ++i) {
        wchar_t x = a[i], y = b[i];
        if (x >= L'A' && x <= L'Z')
            x = static_cast<wchar_t>(x - L'A' + L'a');
        if (y >= L'A' && y <= L'Z')
            y = static_cast<wchar_t>(y - L'A' + L'a');
        if (x != y)
            return false;
    }
    return i == a.size() && b[i] == 0;
}

// Caller holds the lock; the name is valid.
KelCultureValue InternLocked(CultureState& state, const wchar_t* pszName)
{
    for (const CultureData* p : state.cultures) {
        if (SameName(p->name, pszName))
            return p;
    }
    CultureData* p = new CultureData{pszName};
    state.cultures.push_back(p);
    return p;
}

KelCultureValue Intern(const wchar_t* pszName)
{
    if (!IsCultureName(pszName))
        return nullptr;
    try {
        CultureState& state = State();
        std::lock_guard<std::mutex> guard(state.lock);
        return InternLocked(state, pszName);
    } catch (...) {
        return nullptr;
    }
}

KelCultureValue UserUiCulture()
{
    wchar_t name[LOCALE_NAME_MAX_LENGTH] = {};
    const LCID lcid = MAKELCID(GetUserDefaultUILanguage(), SORT_DEFAULT);
    if (LCIDToLocaleName(lcid, name, LOCALE_NAME_MAX_LENGTH, 0) > 0 && IsCultureName(name))
        return Intern(name);
    if (GetUserDefaultLocaleName(name, LOCALE_NAME_MAX_LENGTH) > 0 && IsCultureName(name))
        return Intern(name);
    return Intern(kFallbackCultureName);
}

// The context a value stands for: the current one for null and for values
// that are not live contexts (a destroyed context must not be read).
const ContextData* Resolve(CultureState& state, KelCultureContext context)
{
    std::lock_guard<std::mutex> guard(state.lock);
    const ContextData* p = static_cast<const ContextData*>(context);
    if (p == nullptr || state.contexts.count(p) == 0)
        return &state.current;
    return p;
}

KelCultureValue CurrentUiCulture(CultureState& state)
{
    {
        std::lock_guard<std::mutex> guard(state.lock);
        if (state.uiOverride != nullptr)
            return state.uiOverride;
    }
    return UserUiCulture();
}

}  // namespace

KelCultureRecord::KelCultureRecord(KelCultureValue culture) : m_culture(culture) {}

KelCulture::KelCulture(KelCultureContext context) : m_uiCurrent(nullptr), m_requested(nullptr), m_fallback(nullptr)
{
    CultureState& state = State();
    const ContextData* p = Resolve(state, context);
    m_requested = p->requested;
    m_fallback = p->fallback;
}

// The record of the culture in use was built by the derived part with the
// global operator new (the C runtime heap every module shares); it is ours to
// release.
KelCulture::~KelCulture()
{
    delete m_uiCurrent;
    m_uiCurrent = nullptr;
}

extern "C" {

KelCultureContext KelGetCurrentCultureContext()
{
    return &State().current;
}

KelCultureValue KelGetUiCulture(KelCultureContext context)
{
    CultureState& state = State();
    const ContextData* p = Resolve(state, context);
    if (p != &state.current && p->ui != nullptr)
        return p->ui;
    return CurrentUiCulture(state);
}

const wchar_t* KelGetCultureName(KelCultureValue culture)
{
    if (culture == nullptr)
        return L"";
    return static_cast<const CultureData*>(culture)->name.c_str();
}

KelCultureValue KelGetCulture(const wchar_t* pszName)
{
    return Intern(pszName);
}

KelCultureContext KelCreateCultureContext(const wchar_t* pszRequested, const wchar_t* pszUi, const wchar_t* pszFallback)
{
    const wchar_t* names[] = {pszRequested, pszUi, pszFallback};
    KelCultureValue values[3] = {};
    for (int i = 0; i < 3; ++i) {
        if (names[i] == nullptr)
            continue;
        values[i] = Intern(names[i]);
        if (values[i] == nullptr)
            return nullptr;
    }
    try {
        CultureState& state = State();
        ContextData* p = new ContextData{values[0], values[1], values[2]};
        std::lock_guard<std::mutex> guard(state.lock);
        try {
            state.contexts.insert(p);
        } catch (...) {
            delete p;
            return nullptr;
        }
        return p;
    } catch (...) {
        return nullptr;
    }
}

void KelDestroyCultureContext(KelCultureContext context)
{
    if (context == nullptr)
        return;
    CultureState& state = State();
    const ContextData* p = static_cast<const ContextData*>(context);
    {
        std::lock_guard<std::mutex> guard(state.lock);
        if (state.contexts.erase(p) == 0)
            return;
    }
    delete p;
}

BOOL KelSetUiCulture(const wchar_t* pszName)
{
    KelCultureValue culture = Intern(pszName);
    if (culture == nullptr)
        return FALSE;
    CultureState& state = State();
    std::lock_guard<std::mutex> guard(state.lock);
    state.uiOverride = culture;
    return TRUE;
}

void KelClearUiCulture()
{
    CultureState& state = State();
    std::lock_guard<std::mutex> guard(state.lock);
    state.uiOverride = nullptr;
}

const wchar_t* KelGetUiCultureOverride()
{
    CultureState& state = State();
    std::lock_guard<std::mutex> guard(state.lock);
    return state.uiOverride != nullptr ? KelGetCultureName(state.uiOverride) : nullptr;
}

}  // extern "C"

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
    // The list an application set; the user's list is read when asked.
    bool preferredSet = false;
    std::vector<KelCultureValue> preferred;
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
        // A list the application set speaks for its user, first entry first.
        if (state.preferredSet && !state.preferred.empty())
            return state.preferred.front();
    }
    return UserUiCulture();
}

std::vector<KelCultureValue> UserPreferredCultures()
{
    std::vector<KelCultureValue> list;
    ULONG nCount = 0;
    ULONG nLength = 0;
    if (!GetUserPreferredUILanguages(MUI_LANGUAGE_NAME, &nCount, nullptr, &nLength) || nLength == 0)
        return list;
    std::vector<wchar_t> names(nLength + 1, 0);
    if (!GetUserPreferredUILanguages(MUI_LANGUAGE_NAME, &nCount, names.data(), &nLength))
        return list;
    // A double-NUL-terminated list; the extra terminator above ends it even
    // when the platform left it open.
    for (const wchar_t* psz = names.data(); *psz != 0; psz += std::wcslen(psz) + 1) {
        if (KelCultureValue culture = Intern(psz))
            list.push_back(culture);
    }
    return list;
}

std::vector<KelCultureValue> PreferredCultures(CultureState& state)
{
    {
        std::lock_guard<std::mutex> guard(state.lock);
        if (state.preferredSet)
            return state.preferred;
    }
    return UserPreferredCultures();
}

// The parent the platform gives a culture; null at the end of the chain (the
// invariant culture). For a name the platform does not know, the name without
// its last subtag: qps-ploc -> qps.
KelCultureValue ParentOf(KelCultureValue culture)
{
    // Interned names live as long as the process and never change.
    const wchar_t* pszName = static_cast<const CultureData*>(culture)->name.c_str();
    wchar_t parent[LOCALE_NAME_MAX_LENGTH] = {};
    if (GetLocaleInfoEx(pszName, LOCALE_SPARENT, parent, LOCALE_NAME_MAX_LENGTH) > 0)
        return parent[0] != 0 ? Intern(parent) : nullptr;
    const wchar_t* pszDash = std::wcsrchr(pszName, L'-');
    if (pszDash == nullptr || pszDash == pszName)
        return nullptr;
    // A culture name is shorter than LOCALE_NAME_MAX_LENGTH (IsCultureName).
    const size_t nLength = static_cast<size_t>(pszDash - pszName);
    std::wmemcpy(parent, pszName, nLength);
    parent[nLength] = 0;
    return Intern(parent);
}

// The regional culture the platform resolves a culture to (de -> de-DE,
// zh-Hant-TW -> zh-TW); null when that is the culture itself or nothing.
KelCultureValue DefaultOf(KelCultureValue culture)
{
    const wchar_t* pszName = static_cast<const CultureData*>(culture)->name.c_str();
    wchar_t resolved[LOCALE_NAME_MAX_LENGTH] = {};
    if (ResolveLocaleName(pszName, resolved, LOCALE_NAME_MAX_LENGTH) <= 1)
        return nullptr;
    const KelCultureValue value = Intern(resolved);
    return value != culture ? value : nullptr;
}

// The scripts the platform says a culture is written in ("Hant;", "Latn;"),
// empty when it does not know the culture.
std::wstring ScriptsOf(KelCultureValue culture)
{
    const wchar_t* pszName = static_cast<const CultureData*>(culture)->name.c_str();
    wchar_t scripts[64] = {};
    if (GetLocaleInfoEx(pszName, LOCALE_SSCRIPTS, scripts, 64) <= 0)
        return std::wstring();
    return scripts;
}

// A search order being built: each culture once (values are interned, so
// equal names are equal pointers), at most KEL_MAX_CULTURE_STEPS of them.
class SearchOrder
{
public:
    void Add(KelCultureValue culture, int nRule)
    {
        if (culture == nullptr || m_nCount == KEL_MAX_CULTURE_STEPS)
            return;
        for (int i = 0; i < m_nCount; ++i) {
            if (m_steps[i].culture == culture)
                return;
        }
        m_steps[m_nCount++] = KelCultureStep{culture, nRule};
    }

    // The culture, then its chain: each culture of it followed by its default
    // regional culture, then its parent. Cultures already in the order are
    // passed over but their chains still followed, since a culture that came
    // in as another one's default has not had its own parents added. A default
    // written in another script than the culture the chain starts from is
    // left out: zh's default is zh-CN, which a reader of zh-Hant-TW cannot
    // read any better than the fallback.
    void AddWithChain(KelCultureValue culture, int nRule)
    {
        // Platform chains are a few links long; the bound only guards against
        // a cycle in locale data.
        const int kMaxChain = 8;
        Add(culture, nRule);
        const std::wstring scripts = culture != nullptr ? ScriptsOf(culture) : std::wstring();
        for (int i = 0; culture != nullptr && i < kMaxChain; ++i) {
            const KelCultureValue regional = DefaultOf(culture);
            if (regional != nullptr) {
                const std::wstring regionalScripts = ScriptsOf(regional);
                if (scripts.empty() || regionalScripts.empty() || regionalScripts == scripts)
                    Add(regional, KEL_CULTURE_DEFAULT);
            }
            culture = ParentOf(culture);
            Add(culture, KEL_CULTURE_PARENT);
        }
    }

    int Count() const { return m_nCount; }
    const KelCultureStep* Steps() const { return m_steps; }

private:
    KelCultureStep m_steps[KEL_MAX_CULTURE_STEPS] = {};
    int m_nCount = 0;
};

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

BOOL KelSetPreferredUiCultures(const wchar_t* const* ppszNames, int nCount)
{
    if (nCount < 0 || (nCount > 0 && ppszNames == nullptr))
        return FALSE;
    try {
        std::vector<KelCultureValue> list;
        for (int i = 0; i < nCount; ++i) {
            KelCultureValue culture = Intern(ppszNames[i]);
            if (culture == nullptr)
                return FALSE;
            list.push_back(culture);
        }
        CultureState& state = State();
        std::lock_guard<std::mutex> guard(state.lock);
        state.preferred.swap(list);
        state.preferredSet = true;
        return TRUE;
    } catch (...) {
        return FALSE;
    }
}

void KelClearPreferredUiCultures()
{
    CultureState& state = State();
    std::lock_guard<std::mutex> guard(state.lock);
    state.preferredSet = false;
    state.preferred.clear();
}

int KelGetPreferredUiCultures(KelCultureValue* pCultures, int nCapacity)
{
    try {
        const std::vector<KelCultureValue> list = PreferredCultures(State());
        for (int i = 0; pCultures != nullptr && i < nCapacity && i < static_cast<int>(list.size()); ++i)
            pCultures[i] = list[static_cast<size_t>(i)];
        return static_cast<int>(list.size());
    } catch (...) {
        return 0;
    }
}

const wchar_t* KelGetCultureRuleName(int nRule)
{
    static const wchar_t* const s_names[] = {L"requested", L"parent", L"default", L"ui", L"preferred", L"fallback"};
    if (nRule < 0 || nRule >= static_cast<int>(sizeof(s_names) / sizeof(s_names[0])))
        return L"";
    return s_names[nRule];
}

int KelGetCultureSearchOrder(KelCultureValue requested, KelCultureValue fallback, KelCultureStep* pSteps, int nCapacity)
{
    SearchOrder order;
    try {
        order.AddWithChain(requested, KEL_CULTURE_REQUESTED);
        order.AddWithChain(KelGetUiCulture(KelGetCurrentCultureContext()), KEL_CULTURE_UI);
        for (KelCultureValue culture : PreferredCultures(State()))
            order.AddWithChain(culture, KEL_CULTURE_PREFERRED);
    } catch (...) {
        // Out of memory for the list of languages: the fallback culture still
        // gets its turn.
    }
    order.AddWithChain(fallback, KEL_CULTURE_FALLBACK);
    for (int i = 0; pSteps != nullptr && i < nCapacity && i < order.Count(); ++i)
        pSteps[i] = order.Steps()[i];
    return order.Count();
}

}  // extern "C"

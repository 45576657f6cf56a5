#include "KelRmCulture.h"

#include "KelRmCheck.h"

#include <KelSystemToolsExtras.h>

#include <new>

#ifndef KEL_SYSTEMTOOLS_DLL_NAME
#define KEL_SYSTEMTOOLS_DLL_NAME L"KelSystemTools.dll"
#endif

namespace {

const wchar_t kSource[] = L"Src\\ResourceObjects\\KelRmCulture";
const int kCategory = 12;

// The cultures to try, in order. The support library knows the cultures'
// parents and the user's list of languages and gives the whole order. The
// library imports only the support library's twelve ordinals, so that it runs
// beside an application's support DLL that has none of the named extras; such
// a DLL gets the requested, the UI and the fallback culture, repeats
// included.
int CultureSearchOrder(KelCultureValue requested, KelCultureValue fallback, KelCultureStep* pSteps)
{
    // Looked up on every search rather than kept, so that the search holds no
    // state between calls; the cost is small beside the loads that follow.
    typedef decltype(&KelGetCultureSearchOrder) SearchOrderFn;
    const HMODULE hSupport = GetModuleHandleW(KEL_SYSTEMTOOLS_DLL_NAME);
    const FARPROC pfn = hSupport != nullptr ? GetProcAddress(hSupport, "KelGetCultureSearchOrder") : nullptr;
    if (pfn != nullptr) {
        const int nCount = reinterpret_cast<SearchOrderFn>(reinterpret_cast<void (*)()>(pfn))(
            requested, fallback, pSteps, KEL_MAX_CULTURE_STEPS);
        return nCount < 0 ? 0 : (nCount < KEL_MAX_CULTURE_STEPS ? nCount : KEL_MAX_CULTURE_STEPS);
    }
    int nCount = 0;
    if (requested != nullptr)
        pSteps[nCount++] = KelCultureStep{requested, KEL_CULTURE_REQUESTED};
    pSteps[nCount++] = KelCultureStep{KelGetUiCulture(KelGetCurrentCultureContext()), KEL_CULTURE_UI};
    if (fallback != nullptr)
        pSteps[nCount++] = KelCultureStep{fallback, KEL_CULTURE_FALLBACK};
    return nCount;
}

}  // namespace

KelRmCulture::KelRmCulture(const wchar_t* folder, const wchar_t* baseName, KelCultureContext cultureContext)
    : KelCulture(cultureContext != nullptr ? cultureContext : KelGetCurrentCultureContext()), m_folder(folder),
      m_fileName(baseName), m_module(nullptr)
{
    m_fileName += L"Res.dll";
}

KelRmCulture::~KelRmCulture() = default;

HMODULE KelRmCulture::LoadDll(const wchar_t* path)
{
    // A path that did not fit its buffer comes back empty; an empty name would
    // let the system pick some module, so it counts as not found.
    if (path == nullptr || path[0] == 0) {
        return nullptr;
    }
    if (KelPlatformTest(1)) {
        return LoadLibraryExW(path, nullptr, LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE);
    }
    return LoadLibraryW(path);
}

HMODULE KelRmCulture::LoadResourceDll()
{
    // A second search on one object is a caller's mistake, but it still
    // searches again.
    KelRmCheck(m_filePath.IsEmpty(), kSource, __LINE__, L"m_filePath.IsEmpty()", kCategory);
    KelRmCheck(m_module == nullptr, kSource, __LINE__, L"m_module == NULL", kCategory);
    KelRmCheck(m_uiCurrent == nullptr, kSource, __LINE__, L"m_uiCurrent == nullptr", kCategory);

    KelCultureStep steps[KEL_MAX_CULTURE_STEPS];
    const int nSteps = CultureSearchOrder(m_requested, m_fallback, steps);
    for (int i = 0; i < nSteps; ++i) {
        if (LoadCultureDll(steps[i].culture)) {
            return m_module;
        }
    }
    if (LoadDllByName(m_fileName)) {
        KelRmReportCheck(
            kSource, __LINE__,
            L"!\"Loading resource dll with unknown culture from standard search locations, not recommend.\"",
            kCategory);
        return m_module;
    }
    // TrimRight with a set of characters, not a suffix: "CoreRes.dll" gives
    // "Cor". Older installations shipped such trimmed names.
    CString trimmed(m_fileName);
    trimmed.TrimRight(L"Res.dll");
    if (LoadDllByName(trimmed)) {
        KelRmReportCheck(
            kSource, __LINE__,
            L"!\"Loading resource dll with specific full file name from standard search locations, deprecated.\"",
            kCategory);
        return m_module;
    }

    KelRmReportCheck(kSource, __LINE__, L"!\"Resource dll not found.\"", kCategory);
    CString text(m_fileName);
    text += L" not found.";
    MessageBoxW(nullptr, text, L"Resource Manager Error", MB_OK | MB_ICONEXCLAMATION);
    return nullptr;
}

bool KelRmCulture::LoadCultureDll(KelCultureValue culture)
{
    wchar_t buffer[KEL_MAX_PATH] = {};
    const wchar_t* pszCultureName = KelGetCultureName(culture);
    KelCombinePath(buffer, m_folder, pszCultureName);
    // A path that does not fit comes back empty. Joined with the file name,
    // that would be the bare name, and the system's search would answer for
    // the culture folder: such a culture is not found.
    const bool bFits = buffer[0] != 0 || (m_folder.IsEmpty() && (pszCultureName == nullptr || pszCultureName[0] == 0));
    if (bFits) {
        KelCombinePath(buffer, buffer, m_fileName);
    }
    // The support library never writes past the buffer; the terminator is
    // ours to guarantee before the text is read back.
    buffer[KEL_MAX_PATH - 1] = 0;

    m_module = bFits ? LoadDll(buffer) : nullptr;
    if (m_module == nullptr) {
        return false;
    }
    m_filePath = buffer;
    void* pStorage = ::operator new(sizeof(KelCultureRecord), std::nothrow);
    m_uiCurrent = pStorage != nullptr ? new (pStorage) KelCultureRecord(culture) : nullptr;
    return true;
}

bool KelRmCulture::LoadDllByName(const wchar_t* name)
{
    m_module = LoadDll(name);
    if (m_module == nullptr) {
        return false;
    }
    m_filePath = name;
    return true;
}

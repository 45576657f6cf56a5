#include "KelRmCulture.h"

#include "KelRmCheckInternal.h"
#include "KelRmCultureCandidates.h"
#include "KelRmSupportExtrasInternal.h"

#include <new>

namespace {

const wchar_t kSource[] = L"Src\\ResourceObjects\\KelRmCulture";
const int kCategory = 12;

// The cultures to try, in order: the support library knows the cultures'
// parents and the user's list of languages and gives the whole order, when
// it has that extra.
std::vector<KelCultureStep> SearchOrder(KelCultureValue requested, KelCultureValue fallback)
{
    const FARPROC pfn = KelRmFindSupportExtra("KelGetCultureSearchOrder");
    return KelRmCultureSearchOrder(reinterpret_cast<KelRmSearchOrderFn>(reinterpret_cast<void (*)()>(pfn)), requested,
                                   fallback);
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
    // An empty name would let the system pick some module: not found.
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

    m_later.clear();
    CString appFolder;
    CString systemFolder;
    KelRmSafeFolders(appFolder, systemFolder);
    const KelRmCultureCandidates candidates =
        KelRmListCultureCandidates(SearchOrder(m_requested, m_fallback), m_folder, m_fileName, appFolder, systemFolder);
    const std::vector<KelRmCultureCandidate>& list = candidates.list;
    for (size_t i = 0; i < list.size(); ++i) {
        if (list[i].kind != KelRmCandidateKind::Culture || !LoadCandidate(list[i].path, list[i].step.culture)) {
            continue;
        }
        // What a string missing from this DLL is looked for in.
        for (size_t j = i + 1; j < list.size() && list[j].kind == KelRmCandidateKind::Culture; ++j) {
            m_later.push_back(list[j].step.culture);
        }
        return m_module;
    }
    if (candidates.folderTooLong) {
        // The plain name would be searched for the culture folders the
        // buffers could not name: the folder's own error instead.
        CString check(L"!\"");
        check += kKelRmFolderTooLong;
        check += L'"';
        KelRmReportCheck(kSource, __LINE__, check, kCategory);
        return NotFound();
    }
    const CString trimmed = KelRmTrimmedFileName(m_fileName);
    for (const KelRmCultureCandidate& candidate : list) {
        if (candidate.kind == KelRmCandidateKind::Culture || (m_module = LoadCulturePath(candidate.path)) == nullptr) {
            continue;
        }
        if (candidate.kind == KelRmCandidateKind::Plain) {
            m_filePath = m_fileName;
            KelRmReportCheck(
                kSource, __LINE__,
                L"!\"Loading resource dll with unknown culture from standard search locations, not recommend.\"",
                kCategory);
        } else {
            m_filePath = trimmed;
            KelRmReportCheck(
                kSource, __LINE__,
                L"!\"Loading resource dll with specific full file name from standard search locations, deprecated.\"",
                kCategory);
        }
        return m_module;
    }
    return NotFound();
}

HMODULE KelRmCulture::NotFound()
{
    KelRmReportCheck(kSource, __LINE__, L"!\"Resource dll not found.\"", kCategory);
    CString text(m_fileName);
    text += L" not found.";
    KelRmShowErrorBox(text);
    return nullptr;
}

HMODULE KelRmCulture::LoadCulturePath(const CString& path)
{
    for (const CString& form : KelRmLoadForms(path)) {
        if (HMODULE hModule = LoadDll(form)) {
            return hModule;
        }
    }
    return nullptr;
}

bool KelRmCulture::LoadCandidate(const CString& path, KelCultureValue culture)
{
    m_module = LoadCulturePath(path);
    if (m_module == nullptr) {
        return false;
    }
    m_filePath = path;
    void* pStorage = ::operator new(sizeof(KelCultureRecord), std::nothrow);
    m_uiCurrent = pStorage != nullptr ? new (pStorage) KelCultureRecord(culture) : nullptr;
    return true;
}

HMODULE KelRmCulture::LoadFallbackDll(KelCultureValue culture, CString* pPath) const
{
    bool bTooLong = false;
    *pPath = KelRmCultureFilePath(m_folder, culture, m_fileName, &bTooLong);
    return LoadCulturePath(*pPath);
}

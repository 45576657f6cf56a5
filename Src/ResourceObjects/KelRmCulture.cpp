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
    return KelRmCultureSearchOrder(KelFindSupportFunction<KelRmSearchOrderFn>("KelGetCultureSearchOrder"), requested,
                                   fallback);
}

bool IsSeparator(wchar_t ch)
{
    return ch == L'\\' || ch == L'/';
}

}  // namespace

bool KelRmIsAbsolutePath(const wchar_t* path)
{
    if (path == nullptr) {
        return false;
    }
    // C:\... or a UNC or device path (\\server\share, \\?\...).
    const bool bDrive = ((path[0] >= L'A' && path[0] <= L'Z') || (path[0] >= L'a' && path[0] <= L'z')) &&
                        path[1] == L':' && IsSeparator(path[2]);
    return bDrive || (IsSeparator(path[0]) && IsSeparator(path[1]));
}

CString KelRmAbsoluteModuleFolder(const wchar_t* folder)
{
    CString text(folder);
    if (KelRmIsAbsolutePath(text)) {
        return text;
    }
    const CString app = KelRmApplicationFolder();
    CString joined;
    if (text.GetLength() >= 2 && text[1] == L':') {
        // C:name means the current directory of drive C, which is anyone's:
        // the drive's root instead.
        joined = text.Left(2) + L"\\" + text.Mid(2);
    } else if (app.IsEmpty()) {
        return CString();
    } else if (text.IsEmpty()) {
        joined = app;
    } else if (IsSeparator(text[0])) {
        // \name: the root of the application's drive (or share).
        joined = app.Left(2) == L"\\\\" ? app : app.Left(2);
        joined += text;
    } else {
        joined = app + L"\\" + text;
    }
    // "." and ".." taken out; the path is absolute, so the current directory
    // plays no part.
    const DWORD nNeeded = GetFullPathNameW(joined, 0, nullptr, nullptr);
    if (nNeeded == 0) {
        return joined;
    }
    CString full;
    const DWORD nWritten = GetFullPathNameW(joined, nNeeded, full.GetBuffer(static_cast<int>(nNeeded)), nullptr);
    full.ReleaseBuffer(nWritten < nNeeded ? static_cast<int>(nWritten) : 0);
    return KelRmIsAbsolutePath(full) ? full : joined;
}

KelRmCulture::KelRmCulture(const wchar_t* folder, const wchar_t* baseName, KelCultureContext cultureContext)
    : KelCulture(cultureContext != nullptr ? cultureContext : KelGetCurrentCultureContext()), m_folder(folder),
      m_fileName(baseName), m_module(nullptr)
{
    // Made absolute by the registration already; a folder that comes here
    // relative (from another caller) is taken the same way.
    m_folder = KelRmAbsoluteModuleFolder(m_folder);
    m_fileName += L"Res.dll";
}

KelRmCulture::~KelRmCulture() = default;

HMODULE KelRmCulture::LoadDll(const wchar_t* path)
{
    // An empty name would let the system pick some module, and a relative
    // one would be looked for in the current directory and on PATH: not
    // found.
    if (path == nullptr || !KelRmIsAbsolutePath(path)) {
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

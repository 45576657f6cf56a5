#include "KelRmCulture.h"

#include "KelRmCheckInternal.h"
#include "KelRmSupportExtrasInternal.h"

#include <new>

namespace {

const wchar_t kSource[] = L"Src\\ResourceObjects\\KelRmCulture";
const int kCategory = 12;

// The cultures to try, in order. The support library knows the cultures'
// parents and the user's list of languages and gives the whole order. A
// support DLL without that extra gets the requested, the UI and the fallback
// culture, repeats included.
int CultureSearchOrder(KelCultureValue requested, KelCultureValue fallback, KelCultureStep* pSteps)
{
    typedef decltype(&KelGetCultureSearchOrder) SearchOrderFn;
    const FARPROC pfn = KelRmFindSupportExtra("KelGetCultureSearchOrder");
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

bool EndsInSeparator(const CString& text)
{
    const int nLength = text.GetLength();
    return nLength > 0 && (text[nLength - 1] == L'\\' || text[nLength - 1] == L'/');
}

bool IsSeparator(wchar_t ch)
{
    return ch == L'\\' || ch == L'/';
}

// The folder of the application's executable, without a trailing separator;
// empty when the system cannot name it.
CString ApplicationFolder()
{
    CString exe;
    for (DWORD nRoom = MAX_PATH + 1; nRoom <= 32768; nRoom *= 4) {
        const DWORD nExe = GetModuleFileNameW(nullptr, exe.GetBuffer(static_cast<int>(nRoom)), nRoom);
        exe.ReleaseBuffer(nExe < nRoom ? static_cast<int>(nExe) : 0);
        if (nExe == 0 || nExe < nRoom) {
            break;
        }
    }
    const int nSep = exe.ReverseFind(L'\\');
    return nSep >= 0 ? exe.Left(nSep) : CString();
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
    const CString app = ApplicationFolder();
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

HMODULE KelRmCulture::LoadFromSafeFolders(const wchar_t* name)
{
    if (name == nullptr || name[0] == 0) {
        return nullptr;
    }
    // The application's folder, then the system folder: never the current
    // directory or PATH, where anyone may have put a DLL of that name. Each
    // as a full path: a data-file load does not keep to the system's search
    // flags everywhere (LOAD_LIBRARY_SEARCH_DEFAULT_DIRS), a full path does.
    // The system appends ".dll" to a name without an extension, as it does
    // to a plain name.
    const CString exeFolder = ApplicationFolder();
    wchar_t system[MAX_PATH + 1] = {};
    const UINT nSystem = GetSystemDirectoryW(system, MAX_PATH);
    const CString systemFolder =
        nSystem > 0 && nSystem < MAX_PATH ? CString(system, static_cast<int>(nSystem)) : CString();
    for (const CString& dir : {exeFolder, systemFolder}) {
        if (dir.IsEmpty()) {
            continue;
        }
        CString path(dir);
        if (!EndsInSeparator(path)) {
            path += L'\\';
        }
        path += name;
        if (HMODULE hModule = LoadCulturePath(path)) {
            return hModule;
        }
    }
    return nullptr;
}

HMODULE KelRmCulture::LoadResourceDll()
{
    // A second search on one object is a caller's mistake, but it still
    // searches again.
    KelRmCheck(m_filePath.IsEmpty(), kSource, __LINE__, L"m_filePath.IsEmpty()", kCategory);
    KelRmCheck(m_module == nullptr, kSource, __LINE__, L"m_module == NULL", kCategory);
    KelRmCheck(m_uiCurrent == nullptr, kSource, __LINE__, L"m_uiCurrent == nullptr", kCategory);

    m_later.clear();
    KelCultureStep steps[KEL_MAX_CULTURE_STEPS];
    const int nSteps = CultureSearchOrder(m_requested, m_fallback, steps);
    bool bTooLong = false;
    for (int i = 0; i < nSteps; ++i) {
        if (LoadCultureDll(steps[i].culture, &bTooLong)) {
            // What a string missing from this DLL is looked for in.
            for (int j = i + 1; j < nSteps; ++j) {
                m_later.push_back(steps[j].culture);
            }
            return m_module;
        }
    }
    if (bTooLong) {
        // The plain name would be searched for the culture folders the
        // buffers could not name: the folder's own error instead.
        KelRmReportCheck(kSource, __LINE__, L"!\"Module folder does not fit the path buffers.\"", kCategory);
        return NotFound();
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

CString KelRmCulture::CulturePath(KelCultureValue culture, bool* pbTooLong) const
{
    wchar_t buffer[KEL_MAX_PATH] = {};
    const wchar_t* pszCultureName = KelGetCultureName(culture);
    KelCombinePath(buffer, m_folder, pszCultureName);
    // A path that does not fit comes back empty. Joined with the file name,
    // that would be the bare name, and the system's search would answer for
    // the culture folder.
    const bool bFits = buffer[0] != 0 || (m_folder.IsEmpty() && (pszCultureName == nullptr || pszCultureName[0] == 0));
    if (bFits) {
        KelCombinePath(buffer, buffer, m_fileName);
        // The support library never writes past the buffer; the terminator
        // is ours to guarantee before the text is read back.
        buffer[KEL_MAX_PATH - 1] = 0;
        if (buffer[0] != 0 || m_folder.IsEmpty()) {
            return CString(buffer);
        }
    }
    // Longer than the support library's buffers: joined here, for a
    // platform that takes long paths.
    *pbTooLong = true;
    CString path(m_folder);
    if (!EndsInSeparator(path)) {
        path += L'\\';
    }
    path += pszCultureName != nullptr ? pszCultureName : L"";
    path += L'\\';
    path += m_fileName;
    return path;
}

HMODULE KelRmCulture::LoadCulturePath(const CString& path)
{
    HMODULE hModule = LoadDll(path);
    if (hModule != nullptr || path.GetLength() < MAX_PATH) {
        return hModule;
    }
    // A loader that is not long-path aware may still take the path's short
    // form, or its extended one.
    CString extended;
    if (path.GetLength() > 2 && path[1] == L':') {
        extended = L"\\\\?\\";
        extended += path;
    } else if (path.Left(2) == L"\\\\" && path.Left(4) != L"\\\\?\\") {
        extended = L"\\\\?\\UNC\\";
        extended += path.Mid(2);
    } else {
        extended = path;
    }
    const DWORD nShort = GetShortPathNameW(extended, nullptr, 0);
    if (nShort > 0) {
        CString shortPath;
        const DWORD nWritten = GetShortPathNameW(extended, shortPath.GetBuffer(static_cast<int>(nShort)), nShort);
        shortPath.ReleaseBuffer(nWritten < nShort ? static_cast<int>(nWritten) : 0);
        // Without the prefix when it then fits: what every loader takes.
        if (shortPath.Left(4) == L"\\\\?\\" && shortPath.Left(8) != L"\\\\?\\UNC\\" &&
            shortPath.GetLength() - 4 < MAX_PATH) {
            shortPath = shortPath.Mid(4);
        }
        if (!shortPath.IsEmpty() && shortPath != extended && (hModule = LoadDll(shortPath)) != nullptr) {
            return hModule;
        }
    }
    return LoadDll(extended);
}

bool KelRmCulture::LoadCultureDll(KelCultureValue culture, bool* pbTooLong)
{
    bool bTooLong = false;
    const CString path = CulturePath(culture, &bTooLong);
    if (bTooLong && pbTooLong != nullptr) {
        *pbTooLong = true;
    }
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
    *pPath = CulturePath(culture, &bTooLong);
    return LoadCulturePath(*pPath);
}

bool KelRmCulture::LoadDllByName(const wchar_t* name)
{
    m_module = LoadFromSafeFolders(name);
    if (m_module == nullptr) {
        return false;
    }
    m_filePath = name;
    return true;
}

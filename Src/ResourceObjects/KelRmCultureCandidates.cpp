#include "KelRmCultureCandidates.h"

const wchar_t kKelRmFolderTooLong[] = L"Module folder does not fit the path buffers.";

namespace {

bool EndsInSeparator(const CString& text)
{
    const int nLength = text.GetLength();
    return nLength > 0 && (text[nLength - 1] == L'\\' || text[nLength - 1] == L'/');
}

CString Join(const CString& folder, const wchar_t* name)
{
    CString path(folder);
    if (!EndsInSeparator(path)) {
        path += L'\\';
    }
    path += name;
    return path;
}

}  // namespace

std::vector<KelCultureStep> KelRmCultureSearchOrder(KelRmSearchOrderFn pfnOrder, KelCultureValue requested,
                                                    KelCultureValue fallback)
{
    std::vector<KelCultureStep> steps;
    if (pfnOrder != nullptr) {
        KelCultureStep order[KEL_MAX_CULTURE_STEPS] = {};
        const int nCount = pfnOrder(requested, fallback, order, KEL_MAX_CULTURE_STEPS);
        steps.assign(order,
                     order + (nCount < 0 ? 0 : (nCount < KEL_MAX_CULTURE_STEPS ? nCount : KEL_MAX_CULTURE_STEPS)));
        return steps;
    }
    if (requested != nullptr) {
        steps.push_back(KelCultureStep{requested, KEL_CULTURE_REQUESTED});
    }
    steps.push_back(KelCultureStep{KelGetUiCulture(KelGetCurrentCultureContext()), KEL_CULTURE_UI});
    if (fallback != nullptr) {
        steps.push_back(KelCultureStep{fallback, KEL_CULTURE_FALLBACK});
    }
    return steps;
}

CString KelRmApplicationFolder()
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

void KelRmSafeFolders(CString& appFolder, CString& systemFolder)
{
    appFolder = KelRmApplicationFolder();
    wchar_t system[MAX_PATH + 1] = {};
    const UINT nSystem = GetSystemDirectoryW(system, MAX_PATH);
    systemFolder = nSystem > 0 && nSystem < MAX_PATH ? CString(system, static_cast<int>(nSystem)) : CString();
}

CString KelRmCultureFilePath(const CString& folder, KelCultureValue culture, const CString& fileName, bool* pbTooLong)
{
    wchar_t buffer[KEL_MAX_PATH] = {};
    const wchar_t* pszCultureName = KelGetCultureName(culture);
    KelCombinePath(buffer, folder, pszCultureName);
    // A path that does not fit comes back empty. Joined with the file name,
    // that would be the bare name, and the system's search would answer for
    // the culture folder.
    const bool bFits = buffer[0] != 0 || (folder.IsEmpty() && (pszCultureName == nullptr || pszCultureName[0] == 0));
    if (bFits) {
        KelCombinePath(buffer, buffer, fileName);
        // The support library never writes past the buffer; the terminator
        // is ours to guarantee before the text is read back.
        buffer[KEL_MAX_PATH - 1] = 0;
        if (buffer[0] != 0 || folder.IsEmpty()) {
            return CString(buffer);
        }
    }
    // Longer than the support library's buffers: joined here, for a
    // platform that takes long paths.
    *pbTooLong = true;
    CString path = Join(folder, pszCultureName != nullptr ? pszCultureName : L"");
    path += L'\\';
    path += fileName;
    return path;
}

CString KelRmTrimmedFileName(const CString& fileName)
{
    CString trimmed(fileName);
    trimmed.TrimRight(L"Res.dll");
    return trimmed;
}

KelRmCultureCandidates KelRmListCultureCandidates(const std::vector<KelCultureStep>& order, const CString& folder,
                                                  const CString& fileName, const CString& appFolder,
                                                  const CString& systemFolder)
{
    KelRmCultureCandidates candidates;
    for (const KelCultureStep& step : order) {
        candidates.list.push_back(
            KelRmCultureCandidate{KelRmCandidateKind::Culture, step,
                                  KelRmCultureFilePath(folder, step.culture, fileName, &candidates.folderTooLong)});
    }
    if (candidates.folderTooLong) {
        return candidates;
    }
    // The application's folder, then the system folder: never the current
    // directory or PATH, where anyone may have put a DLL of that name. Each
    // as a full path: a data-file load does not keep to the system's search
    // flags everywhere (LOAD_LIBRARY_SEARCH_DEFAULT_DIRS), a full path does.
    // The system appends ".dll" to a name without an extension, as it does
    // to a plain name.
    const CString trimmed = KelRmTrimmedFileName(fileName);
    const struct
    {
        KelRmCandidateKind kind;
        const CString* name;
    } names[] = {{KelRmCandidateKind::Plain, &fileName}, {KelRmCandidateKind::Trimmed, &trimmed}};
    for (const auto& name : names) {
        // An empty name would let the system pick some module.
        if (name.name->IsEmpty()) {
            continue;
        }
        for (const CString* dir : {&appFolder, &systemFolder}) {
            if (!dir->IsEmpty()) {
                candidates.list.push_back(
                    KelRmCultureCandidate{name.kind, KelCultureStep{nullptr, 0}, Join(*dir, *name.name)});
            }
        }
    }
    return candidates;
}

std::vector<CString> KelRmLoadForms(const CString& path)
{
    std::vector<CString> forms{path};
    if (path.GetLength() < MAX_PATH) {
        return forms;
    }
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
        if (!shortPath.IsEmpty() && shortPath != extended) {
            forms.push_back(shortPath);
        }
    }
    forms.push_back(extended);
    return forms;
}

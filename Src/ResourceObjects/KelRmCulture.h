// KelRmCulture: finds and loads the resource DLL of one registered module.
//
// The file is <base name>Res.dll. It is looked for in <folder>\<culture>\ for
// the requested culture, the user-interface culture, the user's other
// preferred UI languages and the fallback culture, each followed by its parent
// cultures (de-AT, de, de-DE), every culture once, in the order the support
// library gives (KelGetCultureSearchOrder); then under its plain name and
// under a trimmed name in the application's folder and the system folders
// (never the current directory or PATH). A folder too long for the support
// library's path buffers is joined at full length and loaded by its long
// path; when nothing is found there, the search ends with the not-found box
// rather than ask for the plain name. The list of files, in that order, is
// KelRmCultureCandidates.h's (kelrm resolve prints the same list). DLLs are mapped as image-resource data files when
// the loader can do that. The culture object never frees the handles it
// found: the resource object that takes them over does.
#pragma once

#include "KelSupportLib.h"

#include <KelFrameworkString.h>

#include <vector>

// A registration's folder as the search uses it: an absolute folder as it is;
// a relative one joined to the application's folder (the executable's), an
// empty one the application's folder itself, "\\name" under the root of the
// application's drive and "C:name" under the root of drive C; "." and ".."
// taken out. Never relative to the current directory. Empty when the
// application's folder cannot be found for a folder that needs it.
CString KelRmAbsoluteModuleFolder(const wchar_t* folder);
// C:\... or \\...: a path the loader takes as it is.
bool KelRmIsAbsolutePath(const wchar_t* path);

class KelRmCulture : public KelCulture
{
public:
    // A null context means the current one.
    KelRmCulture(const wchar_t* folder, const wchar_t* baseName, KelCultureContext cultureContext);
    virtual ~KelRmCulture();

    KelRmCulture(const KelRmCulture&) = delete;
    KelRmCulture& operator=(const KelRmCulture&) = delete;

    // Runs the whole search; null (after one message box) when nothing was
    // found.
    HMODULE LoadResourceDll();
    // The cultures the last search would have tried after the one it loaded
    // (none when it loaded nothing or a plain name): where a string that DLL
    // lacks is looked for, in this order.
    const std::vector<KelCultureValue>& GetLaterCultures() const { return m_later; }
    // Loads the DLL of one of those cultures, without changing this object;
    // *pPath is the path tried.
    HMODULE LoadFallbackDll(KelCultureValue culture, CString* pPath) const;

    // The full path (culture folder) or the plain name that was loaded; empty
    // until something was loaded.
    const CString& GetFilePath() const { return m_filePath; }
    HMODULE GetModule() const { return m_module; }
    const KelCultureRecord* GetCurrentCulture() const { return m_uiCurrent; }

private:
    static HMODULE LoadDll(const wchar_t* path);
    // Loads a candidate by each of its forms (KelRmLoadForms).
    static HMODULE LoadCulturePath(const CString& path);
    // Loads culture's candidate at path; true when loaded.
    bool LoadCandidate(const CString& path, KelCultureValue culture);
    // The check, the not-found box and null.
    HMODULE NotFound();

    CString m_folder;
    CString m_fileName;
    CString m_filePath;
    HMODULE m_module;
    std::vector<KelCultureValue> m_later;
};

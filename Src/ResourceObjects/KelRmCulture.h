// KelRmCulture: finds and loads the resource DLL of one registered module.
//
// The file is <base name>Res.dll. It is looked for in <folder>\<culture>\ for
// the requested culture, the user-interface culture, the user's other
// preferred UI languages and the fallback culture, each followed by its parent
// cultures (de-AT, de, de-DE), every culture once, in the order the support
// library gives (KelGetCultureSearchOrder); then under its plain name and
// under a trimmed name through the system's DLL search. DLLs are mapped as image-resource data files when
// the loader can do that. The culture object never frees the handle it
// found: the resource object that takes it over does.
#pragma once

#include "KelSupportLib.h"

#include <KelFrameworkString.h>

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
    // Loads <folder>\<name of culture>\<file name>; true when loaded.
    bool LoadCultureDll(KelCultureValue culture);
    // Loads name through the system's DLL search; true when loaded.
    bool LoadDllByName(const wchar_t* name);

    // The full path (culture folder) or the plain name that was loaded; empty
    // until something was loaded.
    const CString& GetFilePath() const { return m_filePath; }
    HMODULE GetModule() const { return m_module; }
    const KelCultureRecord* GetCurrentCulture() const { return m_uiCurrent; }

private:
    static HMODULE LoadDll(const wchar_t* path);

    CString m_folder;
    CString m_fileName;
    CString m_filePath;
    HMODULE m_module;
};

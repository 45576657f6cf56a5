// The files the culture search tries for a module, in its order: one per
// step of the culture order, then the plain file name and the name trimmed of
// the characters of "Res.dll", each in the application's folder and then the
// system folder, by full path (never the current directory or PATH). A module
// folder too long for the support library's path buffers ends the list after
// the culture steps.
//
// Written once: the library's culture object loads from this list, and kelrm
// resolve (which compiles this file in too) prints and probes the same list.
// Nothing here loads anything.
#pragma once

#include "KelSupportLib.h"

#include <KelFrameworkString.h>
#include <KelSystemToolsExtras.h>

#include <vector>

// The check text of a module folder too long for the path buffers.
extern const wchar_t kKelRmFolderTooLong[];

enum class KelRmCandidateKind
{
    Culture,  // <folder>\<culture>\<file name>
    Plain,    // the file name in a safe folder
    Trimmed,  // the trimmed name in a safe folder
};

struct KelRmCultureCandidate
{
    KelRmCandidateKind kind;
    KelCultureStep step;  // the culture and its rule; a null culture for the plain and trimmed names
    CString path;
};

struct KelRmCultureCandidates
{
    std::vector<KelRmCultureCandidate> list;
    // Set when a culture path did not fit the buffers: the list then ends
    // after the culture steps, and the search ends with the folder's error.
    bool folderTooLong = false;
};

// The support library's KelGetCultureSearchOrder.
typedef int (*KelRmSearchOrderFn)(KelCultureValue requested, KelCultureValue fallback, KelCultureStep* pSteps,
                                  int nCapacity);

// The cultures to try, in order: pfnOrder's answer, or (a support DLL without
// that extra, pfnOrder null) the requested, the UI and the fallback culture,
// repeats included. Null requested and fallback cultures are left out.
std::vector<KelCultureStep> KelRmCultureSearchOrder(KelRmSearchOrderFn pfnOrder, KelCultureValue requested,
                                                    KelCultureValue fallback);

// The folder of the application's executable, without a trailing separator;
// empty when the system cannot name it.
CString KelRmApplicationFolder();

// The safe folders as the search finds them: the application's folder and
// the system folder, each empty when the system cannot name it (that folder
// is then skipped; the system folder is taken only when it fits MAX_PATH).
void KelRmSafeFolders(CString& appFolder, CString& systemFolder);

// The list for fileName under folder.
KelRmCultureCandidates KelRmListCultureCandidates(const std::vector<KelCultureStep>& order, const CString& folder,
                                                  const CString& fileName, const CString& appFolder,
                                                  const CString& systemFolder);

// <folder>\<culture>\<file name>, joined by the support library; a path its
// buffers cannot hold is joined here at full length and sets *pbTooLong.
CString KelRmCultureFilePath(const CString& folder, KelCultureValue culture, const CString& fileName, bool* pbTooLong);

// TrimRight with the set of characters of "Res.dll", not the suffix:
// "CoreRes.dll" gives "Cor". Older installations shipped such trimmed names.
CString KelRmTrimmedFileName(const CString& fileName);

// The forms a candidate is loaded by, in order: the path as it is; when it
// is MAX_PATH or longer, then its short form (without the extended prefix
// when it then fits, and only when it differs from the extended form) and its
// extended form (\\?\ or \\?\UNC\), for a loader that is not long-path aware.
std::vector<CString> KelRmLoadForms(const CString& path);

// What layout, preview and report do, once their arguments are read: plain
// requests in, output on kelrm's streams, the exit code out (0 done, 1 texts
// that do not fit or dialogs that cannot be laid out, errors thrown as
// KelRmToolError).
#pragma once

#include "Files/KelRmCultureFolders.h"
#include "Image/KelRmStringTable.h"
#include "Layout/KelRmLayoutRun.h"

#include <functional>
#include <string>
#include <vector>

struct KelRmLayoutRequest
{
    std::wstring dll;  // one DLL; or the culture folders below
    std::wstring folder;
    std::wstring base;
    std::wstring reference = kKelRmDefaultReference;
    bool json = false;
    KelRmLayoutOptions options;  // scales; a language (one DLL only)
};
int KelRmRunLayout(const KelRmLayoutRequest& request);

// The value of --scale: per cent values separated by commas ("100,150").
// Throws a usage error naming the option otherwise.
std::vector<int> KelRmScaleOption(const std::wstring& text);

struct KelRmPreviewRequest
{
    std::wstring dll;
    std::wstring outDir;
    std::wstring dialog;  // only this dialog (no menus); empty: every dialog and menu
    KelRmLayoutOptions options;
};
int KelRmRunPreview(const KelRmPreviewRequest& request);

// The coverage findings of one culture's DLL against the reference DLL, one
// line each (what `kelrm coverage` lists for it).
typedef std::function<std::vector<std::wstring>(const std::wstring& referenceFile, const std::wstring& culture,
                                                const std::wstring& file)>
    KelRmCoverageLines;

struct KelRmReportRequest
{
    std::wstring folder;
    std::wstring base;
    std::wstring outDir;
    std::wstring reference = kKelRmDefaultReference;
    KelRmCoverageLines coverage;
    std::vector<int> scales = {100};
};
// Writes outDir\index.html and the pictures under outDir\pictures\<culture>.
int KelRmRunReport(const KelRmReportRequest& request);

// The layout findings of a folder of cultures as coverage --layout adds
// them: what does not fit and what could not be laid out, as lines and as
// JSON.
struct KelRmLayoutSummary
{
    size_t overflows = 0;
    size_t errors = 0;
    std::vector<std::wstring> lines;  // "<culture>  dialog N  control ..." as layout prints them
    std::wstring json;                // the same findings as a JSON array of objects
};
KelRmLayoutSummary KelRmLayoutOfFolder(const std::wstring& folder, const std::wstring& base,
                                       const std::wstring& reference);

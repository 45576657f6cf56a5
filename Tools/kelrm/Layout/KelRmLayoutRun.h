// Laying out every dialog of one resource DLL, and drawing the pictures
// that preview and report write: one dialog's failure (a damaged template,
// a class the system refuses) is that dialog's error, not the DLL's.
#pragma once

#include "Image/KelRmStringTable.h"
#include "Layout/KelRmDialogLayout.h"

#include <string>
#include <vector>

struct KelRmLaidOutDialog
{
    std::wstring name;
    int scale = 100;  // per cent
    KelRmDialogFit fit;
    std::wstring error;
    std::wstring picture;  // the PNG written, when pictures were asked for
};

struct KelRmLayoutOptions
{
    std::vector<int> scales = {100};  // each dialog is laid out at each, in this order
    bool outline = true;              // pictures outline the texts that do not fit
    LANGID language = 0;              // the dialogs of this language only (0: the loader's pick)
};

// Every dialog of image (or only the one named onlyDialog, when not empty),
// measured at each scale (one entry per dialog and scale, the scales of a
// dialog together); with pictureFolder, each also drawn to
// pictureFolder\dialog-<part>.png (dialog-<part>@<scale>.png at another scale
// than 100; <part> is KelRmFileNamePart of the name) with its overflows
// outlined (the folder is created when missing).
std::vector<KelRmLaidOutDialog> KelRmLayOutDialogs(const KelRmResourceImage& image,
                                                   const std::wstring& pictureFolder = std::wstring(),
                                                   const std::wstring& onlyDialog = std::wstring(),
                                                   const KelRmLayoutOptions& options = KelRmLayoutOptions());

// The picture's file name of a dialog at a scale.
std::wstring KelRmDialogPictureName(const std::wstring& dialog, int scale);

// Every menu of image (of language, when not 0) drawn to
// pictureFolder\menu-<part>.png; the files written.
std::vector<std::wstring> KelRmDrawMenus(const KelRmResourceImage& image, const std::wstring& pictureFolder,
                                         LANGID language = 0);

// Creates folder and its parents when missing. Throws KelRmToolError naming
// the folder when it cannot (or when a file is in the way).
void KelRmMakeFolders(const std::wstring& folder);

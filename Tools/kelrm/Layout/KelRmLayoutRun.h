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
    KelRmDialogFit fit;
    std::wstring error;
    std::wstring picture;  // the PNG written, when pictures were asked for
};

// Every dialog of image (or only the one named onlyDialog, when not empty),
// measured; with pictureFolder, each also drawn to
// pictureFolder\dialog-<name>.png with its overflows outlined (the folder is
// created when missing).
std::vector<KelRmLaidOutDialog> KelRmLayOutDialogs(const KelRmResourceImage& image,
                                                   const std::wstring& pictureFolder = std::wstring(),
                                                   const std::wstring& onlyDialog = std::wstring());

// Every menu of image drawn to pictureFolder\menu-<name>.png; the files
// written.
std::vector<std::wstring> KelRmDrawMenus(const KelRmResourceImage& image, const std::wstring& pictureFolder);

// Creates folder and its parents when missing. Throws KelRmToolError naming
// the folder when it cannot (or when a file is in the way).
void KelRmMakeFolders(const std::wstring& folder);

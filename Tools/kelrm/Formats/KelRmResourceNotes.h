// What a translator must know about a text of a dialog, a menu, a version
// resource or a message table: what it is, how much room it has (in dialog
// units, and in pixels at the dialog's font), and what to keep: the hotkey
// '&', the accelerator part after '\t', the inserts a message takes.
#pragma once

#include "Image/KelRmResourceEntries.h"

#include <string>
#include <vector>

// A dialog font's average character width and height in pixels at 96 dots
// per inch: what one dialog unit is (a quarter of the width, an eighth of
// the height).
struct KelRmDialogBaseUnits
{
    int x = 0;
    int y = 0;
};

// Measured with the system's font mapper as the dialog manager measures
// it; when no font can be measured (no graphics driver), the base units of
// the common dialog fonts scaled by size.
KelRmDialogBaseUnits KelRmMeasureDialogFont(const std::wstring& face, WORD pointSize);

// Pixels of a box in dialog units.
int KelRmDialogUnitsToPixelsX(int units, const KelRmDialogBaseUnits& base);
int KelRmDialogUnitsToPixelsY(int units, const KelRmDialogBaseUnits& base);

// The notes of t, one line each; base gives the pixels of dialog texts.
std::vector<std::wstring> KelRmResourceTextNotes(const KelRmResourceText& t, const KelRmDialogBaseUnits& base);

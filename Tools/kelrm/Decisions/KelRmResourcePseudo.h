// The pseudo forms of the resources a person reads: every text of a dialog,
// a menu, a version resource or a message table in its pseudo form, the
// accelerator part of a menu text ("\tCtrl+O") kept as it is, since it
// names keys; with mirror, texts marked right-to-left, dialogs laid out
// right to left and menus ordered right to left.
#pragma once

#include "Image/KelRmResourceEntries.h"

// expandPercent < 0: by each text's length (KelRmExpansionPercent).
std::wstring KelRmPseudoResourceText(const KelRmResourceText& text, int expandPercent, bool mirror);

// The entry's data in its pseudo form; the data as it is for a type without
// texts. Counts the texts changed into count when not null.
KelRmBytes KelRmPseudoResource(const KelRmResourceEntry& entry, int expandPercent, bool mirror,
                               size_t* count = nullptr);

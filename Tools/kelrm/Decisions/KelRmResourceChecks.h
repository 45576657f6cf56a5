// What a translation of dialogs and menus must keep, decided on plain data:
// the structure an application relies on (the dialogs, their control ids
// and kinds, the menu item ids: GetDlgItem with an id the German dialog
// lacks gives null) and the keyboard (one hotkey per text where the
// reference has one, distinct hotkeys within a dialog or a menu level, the
// accelerator part after '\t' as it is).
#pragma once

#include "Image/KelRmResourceEntries.h"

#include <string>
#include <vector>

struct KelRmResourceFinding
{
    std::wstring check;  // the check that found it: "structure", "hotkeys", ...
    std::wstring where;  // "dialog 100 control 1004", "menu 200 item 40001", "dialog 100"
    std::wstring what;   // "missing", "not in the reference", "kind edit, reference button", ...
};

// The translation's dialogs and menus against the reference's: resources
// missing or added, controls missing, added or of another kind, menu items
// missing or added. Resources are matched by type and name, whatever their
// language; the ids a resource gives several controls are matched in order.
std::vector<KelRmResourceFinding> KelRmCompareStructure(const std::vector<KelRmResourceEntry>& reference,
                                                        const std::vector<KelRmResourceEntry>& translation);

// The translated texts (named by the reference's contexts) against the
// reference's: a hotkey lost or doubled, two texts of one scope with the
// same hotkey (unless the reference has them share it too), an accelerator
// part changed or dropped.
std::vector<KelRmResourceFinding> KelRmCheckHotkeys(const std::vector<KelRmResourceText>& reference,
                                                    const std::vector<KelRmResourceText>& translation);

// Of the entries of one type and name, the one in language, else the first;
// null when there is none.
const KelRmResourceEntry* KelRmFindEntry(const std::vector<KelRmResourceEntry>& entries, const KelRmResourceKey& type,
                                         const KelRmResourceKey& name, WORD language = 0);

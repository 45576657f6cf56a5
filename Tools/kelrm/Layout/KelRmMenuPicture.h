// A menu resource drawn as the list of its items: one item a line, each
// submenu's items indented under it, separators as rules, shortcut texts
// (after a tab) in a column of their own. Menus are never opened for this:
// LoadMenuIndirectW needs no display.
#pragma once

#include "Layout/KelRmDialogTemplate.h"
#include "Layout/KelRmPicture.h"

#include <string>
#include <vector>

struct KelRmMenuLine
{
    int depth = 0;
    bool separator = false;
    bool popup = false;
    bool grayed = false;
    UINT id = 0;
    std::wstring text;
};

// The items of a menu resource, depth first. Throws KelRmToolError (no file
// named) when the system cannot read the menu.
std::vector<KelRmMenuLine> KelRmReadMenuLines(const KelRmNamedResource& menu);

KelRmPicture KelRmDrawMenu(const std::vector<KelRmMenuLine>& lines);

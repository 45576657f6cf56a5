// Writing a resource DLL: a copy of a template with the resources given,
// built beside the target and renamed over it only when complete.
#pragma once

#include "Image/KelRmStringTable.h"

#include <windows.h>

#include <vector>

// The blocks that hold strings (id -> text) in one language; ids whose text
// is empty are left out (an empty entry is an absent string).
std::vector<KelRmStringBlock> KelRmBlocksOf(const KelRmStringMap& strings, WORD language);

struct KelRmResourceEntry;

// Writes a copy of the DLL at templatePath to target that holds exactly
// resources (string tables included) and none of the template's own. Through
// a temporary file beside target, renamed when complete.
void KelRmWriteResourcesDll(const std::wstring& templatePath, const std::wstring& target,
                            const std::vector<KelRmResourceEntry>& resources);

// The entries of string blocks, for such a list.
std::vector<KelRmResourceEntry> KelRmStringBlockEntries(const std::vector<KelRmStringBlock>& blocks);

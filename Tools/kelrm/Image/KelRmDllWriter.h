// Writing a resource DLL: a copy of a template with its string tables
// replaced, built beside the target and renamed over it only when complete.
#pragma once

#include "Image/KelRmStringTable.h"

#include <windows.h>

#include <vector>

// Writes a copy of the DLL at templatePath to target with the given blocks
// stored in it. When removed is not empty, every string block of the
// template (every language) is dropped first; every other resource is kept. Through a temporary file
// beside target, renamed when complete.
void KelRmWriteStringDll(const std::wstring& templatePath, const std::wstring& target,
                         const std::vector<KelRmStringBlock>& removed, const std::vector<KelRmStringBlock>& written);

// The blocks that hold strings (id -> text) in one language; ids whose text
// is empty are left out (an empty entry is an absent string).
std::vector<KelRmStringBlock> KelRmBlocksOf(const KelRmStringMap& strings, WORD language);

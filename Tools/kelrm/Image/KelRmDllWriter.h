// Writing a resource DLL: a copy of a template with its resources
// replaced, built beside the target and renamed over it only when complete,
// after the new file has been read back and found to hold exactly what was
// meant (else exit 2 and nothing left behind).
#pragma once

#include "Image/KelRmResourceWriter.h"
#include "Image/KelRmStringTable.h"

#include <windows.h>

#include <vector>

// Every resource of a template, after the checks every reader of kelrm
// makes and the writer's own (sound headers, every part inside the file).
// Throws KelRmToolError naming the template.
std::vector<KelRmResourceEntry> KelRmReadTemplateResources(const std::wstring& templatePath);

// Writes a copy of the template holding exactly resources (every type: what
// is not in the list is not in the copy) to target.
void KelRmWriteResourceDll(const std::wstring& templatePath, const std::wstring& target,
                           const std::vector<KelRmResourceEntry>& resources);

// Writes a copy of the DLL at templatePath to target with the given blocks
// stored in it. When removed is not empty, every string block of the
// template (every language) is dropped first; every other resource is kept. Through a temporary file
// beside target, renamed when complete.
void KelRmWriteStringDll(const std::wstring& templatePath, const std::wstring& target,
                         const std::vector<KelRmStringBlock>& removed, const std::vector<KelRmStringBlock>& written);

// The blocks that hold strings (id -> text) in one language; ids whose text
// is empty are left out (an empty entry is an absent string).
std::vector<KelRmStringBlock> KelRmBlocksOf(const KelRmStringMap& strings, WORD language);

// The entries of string blocks, for a list of resources to write.
std::vector<KelRmResourceEntry> KelRmStringBlockEntries(const std::vector<KelRmStringBlock>& blocks);

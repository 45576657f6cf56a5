// Reading the string tables of a resource DLL mapped as a resource-only image.
//
// A string table is stored in blocks of 16 counted UTF-16 strings; block n
// holds the ids (n - 1) * 16 to (n - 1) * 16 + 15. A zero-length entry is an
// absent id, exactly as LoadStringW sees it.
#pragma once

#include <windows.h>

#include <map>
#include <string>
#include <vector>

// The resource type of the string-table blocks (RT_STRING).
const WORD kKelRmStringTableType = 6;

// id -> text, sorted by id.
typedef std::map<UINT, std::wstring> KelRmStringMap;

// One stored block in one language, with its 16 entries.
struct KelRmStringBlock
{
    WORD blockId = 0;
    WORD language = 0;
    std::vector<std::wstring> entries;  // always 16
};

// A DLL mapped with LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE:
// no code runs, nothing is resolved, only its resources are reachable.
class KelRmResourceImage
{
public:
    // Throws KelRmToolError naming path and the reason: a missing file, a
    // folder, a file that is not a PE image, one the loader refuses, or one
    // with a damaged resource in any language (a directory, name or datum
    // outside the file's data, a dialog, menu, version resource or message
    // table that cannot be read). Every command opens a DLL through here, so
    // a damaged file gets one verdict whatever is asked of it.
    explicit KelRmResourceImage(const std::wstring& path);
    ~KelRmResourceImage();
    KelRmResourceImage(const KelRmResourceImage&) = delete;
    KelRmResourceImage& operator=(const KelRmResourceImage&) = delete;

    HMODULE Handle() const { return m_module; }
    const std::wstring& Path() const { return m_path; }

    // True when the image holds at least one string-table block.
    bool HasStringTable() const;
    // Every string, in the language the loader picks for each block (the one
    // LoadStringW returns). Throws KelRmToolError when there is no string
    // table at all.
    KelRmStringMap ReadStrings() const;
    // Every block in every language it is stored in, sorted by block and
    // language: what a rewrite of the tables has to cover.
    std::vector<KelRmStringBlock> ReadAllBlocks() const;

private:
    void Release();

    std::wstring m_path;
    HMODULE m_module;
    bool m_ownMapping = false;  // mapped here (a path too long for the loader), unmapped here
};

// Throws KelRmToolError unless path names an existing file (not a folder)
// whose headers are those of a PE image.
void KelRmCheckPeFile(const std::wstring& path);

// The 16 entries of a raw block; a block that ends early leaves the rest empty.
std::vector<std::wstring> KelRmParseStringBlock(const void* data, DWORD size);
// The raw form of 16 entries (counted strings, no terminators).
std::vector<BYTE> KelRmBuildStringBlock(const std::vector<std::wstring>& entries);

// The resources of a PE image, read from and written into the file's bytes
// by this code alone. The platform's update API is not used: some
// implementations leave the resource section's sizes behind when it grows
// and keep a COFF symbol-table pointer that no longer points at the table,
// and the loader still maps such files, so nothing downstream would notice.
//
// Writing builds a new resource section (directory, names and data, all
// inside the section's VirtualSize and SizeOfRawData) in the place of the
// old one. Sections behind it that nothing but the headers refers to
// (.reloc, debug information: discardable sections) move with it; any other
// section behind it stays where it is, and the resources must then fit in
// the old section's address range. The headers follow: the resource and
// moved data directories, SizeOfImage, the symbol-table pointer (moved with
// the table, or cleared with its count when the table is gone), the
// certificate table (cleared: a signature no longer holds) and the checksum
// (recomputed when the template had one).
#pragma once

#include <windows.h>

#include <string>
#include <vector>

// A resource type or name: a number, or a string when name is not empty.
struct KelRmResourceKey
{
    WORD id = 0;
    std::wstring name;

    static KelRmResourceKey Id(WORD id)
    {
        KelRmResourceKey k;
        k.id = id;
        return k;
    }
    static KelRmResourceKey Named(const std::wstring& name)
    {
        KelRmResourceKey k;
        k.name = name;
        return k;
    }
    bool IsName() const { return !name.empty(); }
    bool operator==(const KelRmResourceKey& other) const { return id == other.id && name == other.name; }
    bool operator!=(const KelRmResourceKey& other) const { return !(*this == other); }
    // "6" or "\"NAME\"", for messages.
    std::wstring Text() const;
};

// One resource: type, name, language and its bytes.
struct KelRmResourceEntry
{
    KelRmResourceKey type;
    KelRmResourceKey name;
    WORD language = 0;
    std::vector<BYTE> data;
};

// What is wrong with an image or a set of resources.
struct KelRmImageError
{
    std::wstring reason;
};

enum class KelRmResourceCheck
{
    // Each directory, name and datum must lie in data the file holds.
    InFile,
    // Also inside the resource section's VirtualSize and SizeOfRawData and
    // inside the size the data directory gives: what a written file must hold.
    InSection
};

// Throws KelRmImageError unless the headers and the section table are sound:
// alignments that are powers of two in the ranges the format allows, every
// section's file data inside the file and aligned, sections in address order
// without overlap, SizeOfImage covering them.
void KelRmCheckImage(const std::string& image);

// Every resource of the image, in directory order. Throws KelRmImageError
// when the image is not sound or a part of the directory lies outside what
// check allows.
std::vector<KelRmResourceEntry> KelRmReadResources(const std::string& image,
                                                   KelRmResourceCheck check = KelRmResourceCheck::InFile);

// A copy of templateImage that holds exactly resources (in any order; the
// directory is sorted as the loader searches it) and is otherwise the
// template. Throws KelRmImageError when the template is not sound, when two
// resources share type, name and language, or when the resources cannot be
// placed (see above).
std::string KelRmWriteResources(const std::string& templateImage, const std::vector<KelRmResourceEntry>& resources);

// The PE checksum of an image (its CheckSum field counted as zero).
DWORD KelRmImageChecksum(const std::string& image);

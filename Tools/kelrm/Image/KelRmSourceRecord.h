// The record of what a written DLL was made from (its form:
// Common/SourceRecord/KelSourceRecord.h), as the commands see it: built by
// import and pseudo, read by every command that shows or judges a
// translation. A DLL without one (written by a resource compiler, or by an
// older kelrm) keeps working everywhere; its texts' states are unknown.
#pragma once

#include "Image/KelRmResourceBytes.h"
#include "Image/KelRmResourceWriter.h"
#include "Image/KelRmStringTable.h"

#include <KelSourceRecord.h>

#include <cstdint>
#include <map>
#include <string>
#include <vector>

struct KelRmRecordedText
{
    std::wstring name;    // the unit's key: a string id in decimal, or a context ("dialog 100 caption")
    KelTextState state = KelTextState::Translated;
    std::uint64_t hash = 0;
    std::wstring source;  // the reference text it was made from
};

struct KelRmSourceRecord
{
    std::wstring referenceFile;     // "XRes.dll"
    std::wstring referenceVersion;  // "7.1.0", empty when the reference had no version resource
    std::wstring referenceCulture;  // "en-US"
    std::vector<KelRmRecordedText> texts;

    const KelRmRecordedText* Find(const std::wstring& name) const;
    void Add(const std::wstring& name, KelTextState state, const std::wstring& source);
};

// The resource's bytes, and the record read from them. Parse throws
// KelRmToolError{"", reason} on a damaged record.
KelRmBytes KelRmBuildSourceRecord(const KelRmSourceRecord& record);
KelRmSourceRecord KelRmParseSourceRecord(const void* data, size_t size);

bool KelRmIsSourceRecord(const KelRmResourceEntry& entry);
// The record as a resource entry to write (language neutral).
KelRmResourceEntry KelRmSourceRecordEntry(const KelRmSourceRecord& record);

// The record among a DLL's resources, if any (found = false when none).
struct KelRmFoundRecord
{
    bool found = false;
    KelRmSourceRecord record;
};
KelRmFoundRecord KelRmFindSourceRecord(const std::vector<KelRmResourceEntry>& entries);
class KelRmResourceImage;

// The record of a mapped DLL; throws KelRmToolError naming the image's path
// when its record is damaged.
KelRmFoundRecord KelRmReadSourceRecord(const KelRmResourceImage& image);
KelRmFoundRecord KelRmReadSourceRecord(const std::wstring& path);

// The file version of a DLL's version resource ("7.1.0"), empty when it has
// none: among entries, or of a mapped image.
std::wstring KelRmVersionOfEntries(const std::vector<KelRmResourceEntry>& entries);
std::wstring KelRmImageVersion(const KelRmResourceImage& image);

// The file name of a reference's path ("XRes.dll"), and the culture it is
// of: its folder's name when that is a culture, else named, else en-US.
std::wstring KelRmReferenceFileName(const std::wstring& path);
std::wstring KelRmReferenceCulture(const std::wstring& path, const std::wstring& named);

// The texts of a reference by the name the record gives them: string ids in
// decimal and the contexts of the other resources' texts.
struct KelRmResourceText;
class KelRmResourceImage;
std::map<std::wstring, std::wstring> KelRmTextsByName(const KelRmStringMap& strings,
                                                       const std::vector<KelRmResourceText>& texts);

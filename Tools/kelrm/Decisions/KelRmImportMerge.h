// What import makes of a translation file: for every id of the reference,
// the text the translated DLL gets, with the reasons counted; and whether
// the DLL may be written at all. Plain data in and out, nothing read or
// written here.
#pragma once

#include "Formats/KelRmTranslation.h"
#include "Image/KelRmStringTable.h"

#include <KelSourceRecord.h>

#include <map>

#include <string>
#include <vector>

struct KelRmImportMismatch
{
    UINT id = 0;
    size_t line = 0;
    std::wstring reference;    // the reference's placeholders, described
    std::wstring translation;  // the translation's
};

struct KelRmImportTooLong
{
    UINT id = 0;
    size_t line = 0;
    size_t length = 0;  // in UTF-16 units
};

struct KelRmImportMerge
{
    KelRmStringMap strings;  // what the translated DLL holds
    // Every reference id's state, for the record the DLL carries (omitted ids too).
    std::map<UINT, KelTextState> states;
    std::vector<KelRmImportMismatch> mismatches;
    std::vector<KelRmImportTooLong> tooLong;
    size_t translated = 0;  // taken from the file
    size_t review = 0;      // translated but marked for review (PO fuzzy, XLIFF needs-...)
    size_t stale = 0;       // translated from a source that is no longer the reference's
    size_t missing = 0;     // no translation (no unit, or an empty one)
    size_t unknown = 0;     // units of ids the reference does not have
    std::vector<const KelRmTranslationUnit*> changedSource;  // the stale units, in the reference's order

    // Nothing may be written when a translation does not fit a table entry,
    // nor when inserts differ unless forced.
    bool Refused(bool force) const { return !tooLong.empty() || (!mismatches.empty() && !force); }
};

// Whether unit (null when the file has none) is taken for a reference text:
// translated, not to review and made from that very text. When it is not,
// the reason is counted in stale, missing or review.
bool KelRmTakeUnit(const KelRmTranslationUnit* unit, const std::wstring& reference, size_t& stale, size_t& missing,
                   size_t& review);

// Only a unit that is translated, not to review and made from the
// reference's current text is taken; every other id takes the reference text,
// or with omitUntranslated is left out. When the file holds an id twice the
// last unit counts.
KelRmImportMerge KelRmMergeImport(const KelRmStringMap& reference, const std::vector<KelRmTranslationUnit>& units,
                                  bool omitUntranslated);

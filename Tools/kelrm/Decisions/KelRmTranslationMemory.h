// A translation memory for export, decided on plain data: translations of
// earlier files (PO, XLIFF, or a translated DLL with its reference) offered
// for the texts a file leaves untranslated. A text with exactly the same
// source gets the memory's translation as a suggestion to review (fuzzy,
// with a note naming where it came from), never as a translation: import
// takes no fuzzy unit, so an untouched file keeps those texts untranslated.
// Near matches are only named in notes.
//
// Similarity of two sources is 100 * (1 - d / n), rounded down, where d is
// the edit distance (insertions, deletions and substitutions of one UTF-16
// unit each) and n the length of the longer text; equal texts are 100 %.
#pragma once

#include "Formats/KelRmTranslation.h"

#include <string>
#include <vector>

struct KelRmMemoryEntry
{
    std::wstring source;
    std::wstring target;
    std::wstring origin;  // "old\de.po, 1003", "de-DE\AppRes.dll, dialog 100 control 1"
};

// Near matches below this are not offered.
const int kKelRmSimilarEnough = 75;
// At most this many near matches are named for one text.
const size_t kKelRmMostSimilar = 3;

// The similarity of a and b in per cent (see above).
int KelRmSimilarity(const std::wstring& a, const std::wstring& b);

// The memory's entries of a file's units: the translated ones (not fuzzy,
// not empty, not the source itself), each with origin and the unit's key.
std::vector<KelRmMemoryEntry> KelRmMemoryOfUnits(const std::vector<KelRmTranslationUnit>& units,
                                                 const std::wstring& origin);

// Fills the units without a translation from the memory: the first exact
// match of the source is the target, fuzzy, with the note "from the memory:
// <origin>"; otherwise the most similar sources, best first, are notes
// "similar: "<target>" (92 %), source "<source>", <origin>". Units that have
// a translation are left alone. Returns the counts of both kinds.
struct KelRmMemoryCounts
{
    size_t exact = 0;
    size_t similar = 0;
};
KelRmMemoryCounts KelRmApplyMemory(std::vector<KelRmTranslationUnit>& units,
                                   const std::vector<KelRmMemoryEntry>& memory);

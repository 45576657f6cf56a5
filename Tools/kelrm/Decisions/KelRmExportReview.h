// What export marks for review: plain data in and out, nothing read or
// written here.
#pragma once

#include "Formats/KelRmTranslation.h"
#include "Image/KelRmStringTable.h"

#include <string>
#include <vector>

// The units of a reference DLL's strings with the current translation (may
// be empty) and, when previous is not null, the reference the translation
// was made from: a text changed since then makes its unit fuzzy, an id new
// since then is untranslated.
std::vector<KelRmTranslationUnit> KelRmBuildUnits(const KelRmStringMap& reference, const KelRmStringMap& translation,
                                                  const KelRmStringMap* previous);

// True when translation can stand for source as it is: the same inserts and
// printf conversions (the check coverage applies), a line break at the start
// and at the end where the source has one (the check msgfmt applies), and
// short enough for a table entry.
bool KelRmTranslationFits(const std::wstring& source, const std::wstring& translation);

struct KelRmReviewCounts
{
    size_t total = 0;
    size_t translated = 0;  // translated and not to review
    size_t fuzzy = 0;       // to review
};
KelRmReviewCounts KelRmCountReview(const std::vector<KelRmTranslationUnit>& units);

// gettext PO files of one string table: msgctxt is the string id (identical
// source texts stay separate entries), msgid the reference text, msgstr the
// translation. The header carries Language and the fields msgfmt
// --check-header wants.
#pragma once

#include "Formats/KelRmTranslation.h"

#include <string>

std::string KelRmWritePo(const KelRmTranslation& translation);
// The id of an entry is its msgctxt, or else the number of its "#:"
// reference (tools that drop msgctxt keep those).
KelRmTranslation KelRmParsePo(const std::string& bytes, const std::wstring& path);

// True when text is a printf format that msgfmt --check can check: it has
// conversions, no FormatMessage inserts or escapes, and every '%' starts a
// standard C conversion or is "%%".
bool KelRmIsCFormat(const std::wstring& text);
// True when every '%' of text starts a standard C conversion or is "%%"
// (no conversion at all is fine): what msgfmt --check wants of a msgstr
// marked c-format.
bool KelRmIsCFormatText(const std::wstring& text);

// XLIFF 1.2 files of one string table, read and written by kelrm's own XML
// reader and writer, the same on every platform: one <file>, one
// <trans-unit> per string id (id and resname the id), <source>,
// <target state="...">, <note>s.
#pragma once

#include "Formats/KelRmTranslation.h"

#include <string>

// Throws KelRmToolError naming the file a text came from (the translation's
// referencePath or translationPath) and its id when XML cannot carry it.
std::string KelRmWriteXliff(const KelRmTranslation& translation);
// Also reads what other tools make of a PO file (XLIFF 1.1, ids in the
// "po-reference" context group, the gettext header as a unit).
KelRmTranslation KelRmParseXliff(const std::string& bytes, const std::wstring& path);

// XLIFF 1.2 files of one string table, read and written through XmlLite, the
// platform's XML reader and writer: one <file>, one <trans-unit> per string
// id (id and resname the id), <source>, <target state="...">, <note>s.
#pragma once

#include "Formats/KelRmTranslation.h"

#include <string>

std::string KelRmWriteXliff(const KelRmTranslation& translation);
// Also reads what other tools make of a PO file (XLIFF 1.1, ids in the
// "po-reference" context group, the gettext header as a unit).
KelRmTranslation KelRmParseXliff(const std::string& bytes, const std::wstring& path);

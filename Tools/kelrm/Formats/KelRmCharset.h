// The charsets translation files name (a PO header's Content-Type charset),
// as the platform's code pages, and the conversion of such a file to UTF-8
// before it is parsed: a parser then meets only UTF-8, and a double-byte
// charset whose second bytes look like '\' or '"' cannot mislead it.
#pragma once

#include <windows.h>

#include <string>

// The code page of a charset name, compared without case and without '-',
// '_' and ' ' (utf-8, UTF8 and utf_8 are one name). Every spelling of UTF-8,
// ASCII (a subset of it) and the template placeholder "CHARSET" give CP_UTF8;
// an unknown name gives 0.
UINT KelRmCodePageOfCharset(const std::wstring& name);

// The charset= value of a PO file's header, read from its raw bytes (the
// header is ASCII in every charset it can name); empty when there is none.
std::wstring KelRmPoCharset(const std::string& bytes);

// Converts bytes in codePage to UTF-8. False when the platform lacks the code
// page or a byte sequence is not in it; badLine is then the 1-based line of
// the first such sequence (0 when the code page is missing).
bool KelRmConvertToUtf8(const std::string& bytes, UINT codePage, std::string& out, size_t& badLine);

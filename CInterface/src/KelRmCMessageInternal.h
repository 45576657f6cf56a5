// Messages that count and choose: the MessageFormat syntax of a string-table
// entry ({n, plural, one {# file} other {# files}}, selectordinal, select,
// {name}, {n, number}, nesting, apostrophe quoting), parsed whole and then
// formatted with the plural rules and the number format of one culture.
#pragma once

#include "KelResMgrC.h"

#include <windows.h>

#include <cstddef>
#include <string>

// Why a message gave no text.
struct KelRmCMessageError
{
    DWORD dwError = ERROR_SUCCESS;  // the interface's last-error value
    size_t nColumn = 0;             // 1-based position in the pattern (UTF-16 units); 0: none
    std::wstring text;              // what is wrong, for the check report
};

// Formats pattern in the culture's rules and number format. ERROR_SUCCESS
// with the text in strResult; otherwise the error (strResult unspecified):
// a syntax error, an argument the message names that args lacks, or a plural
// or select without other (KELRMC_ERROR_INVALID_PARAMETER), an argument of a
// kind the message cannot take, such as a text where it counts
// (KELRMC_ERROR_INVALID_DATATYPE). May throw std::bad_alloc.
DWORD KelRmCFormatArgs(const wchar_t* pszCulture, const wchar_t* pszPattern, const KelRmC_Arg* pArgs, size_t nArgs,
                       std::wstring& strResult, KelRmCMessageError& error);

// The text of a number as the culture shows it (GetNumberFormatEx, with the
// given digits: "-12.5"); the digits themselves when the platform does not
// know the culture.
std::wstring KelRmCShowNumber(const wchar_t* pszCulture, const std::wstring& strDigits);

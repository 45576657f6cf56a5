// The framework's element functions for KelRmCString, so that the framework's
// collections can hold, compare, hash and archive strings of this type.
//
// In an archive a string is the framework's length prefix (wide form)
// followed by its UTF-16 code units, NULs inside the length included, with
// nothing between one string and the next. Reading accepts the narrow form
// too. Exceptions (invalid argument, end of file, memory) reach the caller.
#pragma once

#include "KelRmCString.h"

#include <KelFrameworkElements.h>

// Writes or reads nCount strings in array order. A null array with a non-zero
// count raises CInvalidArgException* before the archive is touched. A stream
// that ends inside a string raises CArchiveException* endOfFile: that element
// keeps its text, the ones before it have been read.
template <>
void SerializeElements<KelRmCString>(CArchive& ar, KelRmCString* pElements, INT_PTR nCount);

// TRUE when the texts are equal up to their first NUL, case-sensitive.
template <>
BOOL CompareElements<KelRmCString, KelRmCString>(const KelRmCString* pElement1, const KelRmCString* pElement2);

// The hash of the text up to its first NUL: equal texts hash alike.
template <>
UINT HashKey<const KelRmCString&>(const KelRmCString& key);

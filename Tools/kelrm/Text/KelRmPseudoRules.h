// Rules of the pseudo forms that depend on a text's length or direction:
// how much longer a translation of a text of a given length tends to be,
// and the right-to-left form that shows a mirrored layout before any real
// right-to-left translation exists.
#pragma once

#include <cstddef>
#include <string>

// The growth to allow for a text of length UTF-16 units, in percent: short
// texts grow most (a word becomes two), long ones least. Up to 10 units
// 100, 11-20 80, 21-30 60, 31-50 40, 51-70 35, beyond 30.
int KelRmExpansionPercent(size_t length);

// The text marked right-to-left: a right-to-left mark, then the text as a
// right-to-left embedding, so it reads and aligns as Arabic or Hebrew text
// would while its letters stay legible. An empty text stays empty.
std::wstring KelRmMirrorText(const std::wstring& text);

// The culture folder of the mirrored pseudo-locale.
extern const wchar_t kKelRmMirrorCulture[];

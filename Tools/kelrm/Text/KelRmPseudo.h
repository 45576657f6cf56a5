// Pseudo-localization: a text that still reads as the original but shows at
// a glance where an interface cuts, hard-codes or garbles its strings.
#pragma once

#include <string>

// The pseudo form of text: every ASCII letter replaced by an accented one,
// the whole wrapped in '[' ... ']', and '~' padding before the ']' of
// ceil(length * expandPercent / 100) characters, where length is the
// original's length in UTF-16 units. Placeholders (inserts with their types,
// escapes, printf conversions) are copied unchanged, and so is everything of
// a message in MessageFormat syntax but its literal text (argument names,
// keywords, select keys, braces and '#'). An empty text stays
// empty: an empty entry is an absent string. The result never exceeds the
// 0xFFFF units of a table entry: the padding is shortened first, and a text
// too long for its brackets is only accented.
std::wstring KelRmPseudoText(const std::wstring& text, int expandPercent);

// Messages x cultures x values that both the library and ICU's own
// MessageFormat format; the test compares their texts. UTF-8, so that the
// host program (wchar_t of 32 bits) and the Windows one read the same table.
// Numbers stay below 1,000 and are never shown negative: grouping and the
// minus sign (U+2212 in Swedish, a left-to-right mark before it in Arabic)
// are where the platform's format and ICU's differ. Hebrew and Romanian are
// left out: the host's ICU carries a later CLDR, whose rules for them differ.
#pragma once

#include <cstddef>

struct KelMessageCulture
{
    const char* culture;    // for the library
    const char* icuLocale;  // for ICU: the same, with Latin digits
};

static const KelMessageCulture kMessageCultures[] = {
    {"en-US", "en-US"}, {"de-DE", "de-DE"}, {"fr-FR", "fr-FR"}, {"pl-PL", "pl-PL"},
    {"ru-RU", "ru-RU"}, {"uk-UA", "uk-UA"}, {"cs-CZ", "cs-CZ"}, {"ar-EG", "ar-EG@numbers=latn"},
    {"ja-JP", "ja-JP"}, {"pt-PT", "pt-PT"}, {"pt-BR", "pt-BR"}, {"cy-GB", "cy-GB"},
    {"lv-LV", "lv-LV"}, {"ga-IE", "ga-IE"}, {"lt-LT", "lt-LT"}, {"sl-SI", "sl-SI"},
    {"it-IT", "it-IT"}, {"sv-SE", "sv-SE"},
};

static const char* const kMessagePatterns[] = {
    // Every keyword, with an explicit value before them.
    "{n, plural, =0 {none} zero {zero #} one {one #} two {two #} few {few #} many {many #} other {other #}}",
    // Offset: '#' is the number minus the offset, =N the number itself.
    "{n, plural, offset:1 =0 {nobody} =1 {{who}} one {{who} and # other} other {{who} and # others}}",
    "{n, selectordinal, zero {#z} one {#st} two {#nd} few {#rd} many {#m} other {#th}}",
    // Nesting: a plural inside a select, a select inside a plural, number.
    "{g, select, female {she has {n, plural, one {# cat} other {# cats}}} male {he has {n, number}} other {they: {n}}}",
    "{n, plural, one {{g, select, female {her #} other {their #}}} other {{g, select, female {her #s} other {# of "
    "theirs}}}}",
    // Quoting: '' is an apostrophe, '{' and '#' start quoted text.
    "It''s '{'n'}' = {n}, {n, plural, other {'#' is # and '{x}' isn''t}}",
    "{n, number} and {n, number, integer} of {who}",
    "{n, plural, one {{n, selectordinal, one {#st} two {#nd} few {#rd} other {#th}} one} other {#: {n, selectordinal, "
    "one {#st} other {#th}}}}",
};

static const char* const kMessageGenders[] = {"female", "male", "x"};

struct KelMessageValue
{
    bool isDouble;
    long long i;
    double d;
};

static const KelMessageValue kMessageValues[] = {
    {false, 0, 0},     {false, 1, 0},   {false, 2, 0},     {false, 3, 0},      {false, 4, 0},   {false, 5, 0},
    {false, 6, 0},     {false, 7, 0},   {false, 11, 0},    {false, 12, 0},     {false, 13, 0},  {false, 19, 0},
    {false, 20, 0},    {false, 21, 0},  {false, 22, 0},    {false, 25, 0},     {false, 42, 0},  {false, 100, 0},
    {false, 101, 0},   {false, 102, 0}, {false, 111, 0},   {false, 112, 0},    {false, 999, 0}, {true, 0, 0.0},
    {true, 0, 1.0},    {true, 0, 0.5},  {true, 0, 1.5},    {true, 0, 2.25},    {true, 0, 21.1}, {true, 0, 0.1234},
    {true, 0, 3.9996}, {true, 0, 12.5}, {true, 0, 101.75}, {true, 0, 999.001},
};

// Whether a value goes through a pattern: the offset message would show
// the doubles below 1 as negative numbers.
static bool KelMessageCaseTaken(size_t pattern, const KelMessageValue& value)
{
    return !(pattern == 1 && value.isDouble && value.d > 0 && value.d < 1);
}

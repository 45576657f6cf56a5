// The MessageFormat syntax of messages that count and choose, parsed whole:
// text, {name}, {name, number[, integer]}, {name, plural|selectordinal|select,
// ...} with offset:, =N and keyword branches, '#' in a plural's branches,
// nesting, and ICU's apostrophe quoting. Each part keeps where it lies in the
// pattern, so that tools can take a message apart and put it together again.
// Internal: the C interface formats with it, kelrm checks and converts with
// it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace KelMessage {

enum class PartKind
{
    Text,
    Pound,   // '#' of a plural or selectordinal branch
    Simple,  // {name}
    Number,  // {name, number}
    Plural,
    Ordinal,  // selectordinal
    Select
};

struct Part;
typedef std::vector<Part> Message;

struct Branch
{
    std::wstring key;  // a plural keyword, a select key, or "=N"
    bool bExplicit = false;
    double explicitValue = 0;
    size_t nKey = 0;    // where the key starts
    size_t nOpen = 0;   // its '{'
    size_t nClose = 0;  // its '}'
    Message message;
};

struct Part
{
    PartKind kind = PartKind::Text;
    std::wstring text;  // the literal text (quoting resolved), or the argument's name
    size_t nBegin = 0;  // the part in the pattern: [nBegin, nEnd)
    size_t nEnd = 0;
    bool bInteger = false;  // {n, number, integer}
    int64_t offset = 0;
    std::vector<Branch> branches;

    bool IsArgument() const { return kind != PartKind::Text && kind != PartKind::Pound; }
    bool IsChoice() const { return kind == PartKind::Plural || kind == PartKind::Ordinal || kind == PartKind::Select; }
};

struct Error
{
    size_t nColumn = 0;  // 1-based, in UTF-16 units
    std::wstring text;   // "a plural without other"
};

// The keywords of CLDR's categories, in their order (zero ... other).
extern const wchar_t* const kKeywords[6];
// The category of a keyword, -1 for none.
int KeywordCategory(const std::wstring& key);

// False with the first error; a plural or select must have other, a plural's
// keywords must be CLDR's, no selector may come twice.
bool Parse(const std::wstring& pattern, Message& message, Error& error);

// Whether the message has a plural, selectordinal or select anywhere.
bool HasChoice(const Message& message);

// The text of a message part for a pattern again: apostrophes doubled, and
// braces (and '#' where it would count) quoted.
std::wstring Quote(const std::wstring& text, bool bInPluralBranch);

}  // namespace KelMessage

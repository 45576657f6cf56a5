// Messages that count and choose on their way through translators' tools.
// A message whose choice is one plural argument with keyword branches (text
// around it allowed) becomes a plural entry: the reference's one and other
// forms as its sources, its forms in the order of the target language's
// gettext plural forms; import makes the message again with the target
// language's categories. Every other message (select, selectordinal, =N
// branches, offset, several choices) is one entry, flagged and with a note.
// Plain data in and out.
#pragma once

#include "Formats/KelRmTranslation.h"
#include "Image/KelRmStringTable.h"

#include <string>
#include <utility>
#include <vector>

// A message that is one plural argument: its name and its forms by category,
// each form the branch with the text around the argument put into it.
struct KelRmPluralMessage
{
    std::wstring argument;
    std::vector<std::pair<std::wstring, std::wstring>> forms;  // category, form (message syntax)

    // The form of a category; null when the message has none.
    const std::wstring* Form(const std::wstring& category) const;
};

// Whether text is a message of that shape (and what it is made of).
bool KelRmSplitPlural(const std::wstring& text, KelRmPluralMessage& message);
// The message of a plural argument with these forms, in the order given.
std::wstring KelRmJoinPlural(const KelRmPluralMessage& message);

// Export: string units whose reference text is a message become plural
// units for culture (forms of the current translation where it has them) or
// are flagged as messages, each with the notes a translator needs. Sets the
// translation's Plural-Forms header when there is a plural unit.
void KelRmMessagesForExport(KelRmTranslation& translation);

// Import: plural units read from a file become string units again, made
// from the reference's messages: the source is the reference text when the
// entry's msgid and msgid_plural are its one and other forms (else the entry
// is stale), the target the message of the forms for culture (none when a
// form is missing or the file's forms are not the culture's). Gives a
// warning ("line 8: ...") for each plural entry that cannot be one: its
// reference text is no plural message, or it has another count of forms.
std::vector<std::wstring> KelRmMessagesFromImport(std::vector<KelRmTranslationUnit>& units,
                                                  const KelRmStringMap& reference, const std::wstring& culture);

// What changed between two texts of a message, form by form: one line per
// branch added, removed or changed, named by its argument and key ("count
// few", "gender female / count one"). Empty when either is no message.
std::vector<std::wstring> KelRmCompareMessageForms(const std::wstring& before, const std::wstring& after);

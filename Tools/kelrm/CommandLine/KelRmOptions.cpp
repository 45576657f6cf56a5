/*
 * Renders command declarations as text and looks options up in them for the parser. For a usage
 * line, UsageWords turns one form of a declaration into words and Wrap breaks them to the width.
 * KelRmCommandHelp joins those lines with the descriptive texts, whose placeholders ExpandedHelp
 * fills in, and an aligned option table. KelRmOverview uses the same pieces to list the commands
 * beside their summaries. Nothing here changes a declaration, and the find functions return
 * pointers into it.
 */
#include "CommandLine/KelRmOptions.h"

#include "Files/KelRmCultureFolders.h"
#include "Image/KelRmResourceKinds.h"

#include <algorithm>
#include <cwchar>
#include <utility>

namespace {

const size_t kWidth = 80;
// Where the overview's summaries start.
const size_t kSummaryColumn = 44;

// Gives "--base B" for an option with a value and "--json" for a flag. UsageWords passes the
// result on as one word, so Wrap does not part an option from its value.
std::wstring Spelled(const KelRmOption& option)
{
    std::wstring text = std::wstring(L"--") + option.name;
    if (option.value != nullptr)
        text += std::wstring(L" ") + option.value;
    return text;
}

bool InForm(const KelRmOption& option, size_t form)
{
    // forms is a bit mask: 3 puts an option in the first and second form. The bound comes first
    // because shifting a 32-bit value by 32 or more is undefined.
    return form < 32 && (option.forms & (1u << form)) != 0;
}

// The words of a usage line: the positionals, then each option as the usage
// shows it; options of one OneOf run are one word.
std::vector<std::wstring> UsageWords(const KelRmCommandDecl& decl, size_t form)
{
    std::vector<std::wstring> words;
    // form must be less than decl.forms.size(); it is not checked here, nor in KelRmUsageOf, which
    // passes its argument through.
    std::wstring positionals = decl.forms[form];
    size_t start = 0;
    while (start < positionals.size()) {
        size_t space = positionals.find(L' ', start);
        if (space == std::wstring::npos)
            space = positionals.size();
        // Doubled spaces give no empty words, and an empty form string gives no words.
        if (space > start)
            words.push_back(positionals.substr(start, space - start));
        start = space + 1;
    }
    const std::vector<KelRmOption>& options = decl.options;
    for (size_t i = 0; i < options.size(); ++i) {
        if (!InForm(options[i], form))
            continue;
        switch (options[i].use) {
        case KelRmOption::Use::Optional:
            words.push_back(L"[" + Spelled(options[i]) + L"]" + (options[i].repeatable ? L"..." : L""));
            break;
        case KelRmOption::Use::Required:
            words.push_back(Spelled(options[i]));
            break;
        case KelRmOption::Use::OneOf: {
            std::wstring group = L"(" + Spelled(options[i]);
            // Moves the outer loop's i along, so the options taken into the group are not written
            // again. The run ends at the first neighbour that has another use or is not in this
            // form.
            while (i + 1 < options.size() && options[i + 1].use == KelRmOption::Use::OneOf &&
                   InForm(options[i + 1], form))
                group += L" | " + Spelled(options[++i]);
            words.push_back(group + L")");
            break;
        }
        }
    }
    return words;
}

// words after first, broken before a word that would pass kWidth; the lines
// after the first start with indent.
std::wstring Wrap(const std::wstring& first, const std::vector<std::wstring>& words, const std::wstring& indent)
{
    std::wstring text;
    std::wstring line = first;
    bool lineHasWord = false;
    for (const std::wstring& word : words) {
        // The test for a word already on the line lets a word longer than the width stand there
        // alone, instead of leaving an empty line before it. With 70 characters on the line, a
        // word of 9 still fits (70 + 1 + 9 = 80) and one of 10 breaks.
        if (lineHasWord && line.size() + 1 + word.size() > kWidth) {
            text += line + L"\n";
            line = indent;
            lineHasWord = false;
        }
        // The space also follows the indent, so words on further lines start one column after it.
        // An empty line gets none.
        if (lineHasWord || !line.empty())
            line += L" ";
        line += word;
        lineHasWord = true;
    }
    return text + line;
}

// The lines of text, which breaks them with '\n'.
std::vector<std::wstring> Lines(const std::wstring& text)
{
    std::vector<std::wstring> lines;
    size_t start = 0;
    // A '\n' at the very end starts no further line, while blank lines in between are kept as
    // empty strings.
    while (start < text.size()) {
        size_t end = text.find(L'\n', start);
        if (end == std::wstring::npos)
            end = text.size();
        lines.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    return lines;
}

size_t IndentOf(const std::wstring& line)
{
    size_t indent = line.find_first_not_of(L' ');
    // A line of spaces only is indent through its whole length.
    return indent == std::wstring::npos ? line.size() : indent;
}

// The lists a help text names by placeholder, from the table of resource kinds:
// {kinds} the kinds with texts beside the string tables ("dialogs, menus, ...
// and message tables"), {text kinds} every kind of text ("strings, dialogs, ...").
std::wstring ExpandedLine(std::wstring line)
{
    std::wstring textKinds;
    for (const KelRmResourceKind& kind : KelRmResourceKinds()) {
        if (kind.textKind != KelRmTextKind::Count)
            textKinds += (textKinds.empty() ? L"" : L", ") + std::wstring(kind.textKindName);
    }
    const std::pair<const wchar_t*, std::wstring> lists[] = {{L"{kinds}", KelRmResourceKindList(L"and")},
                                                             {L"{text kinds}", textKinds}};
    for (const auto& list : lists) {
        // The search resumes at the start of the inserted text, so it ends only because a list
        // does not contain its own placeholder.
        for (size_t at = line.find(list.first); at != std::wstring::npos; at = line.find(list.first, at))
            line.replace(at, std::wcslen(list.first), list.second);
    }
    return line;
}

// A help text with its placeholders expanded; each paragraph (or item of an
// indented list) that holds one is filled again to kWidth, its first line's
// indent and its second line's kept.
std::wstring ExpandedHelp(const wchar_t* text)
{
    std::wstring whole = text;
    // Without a placeholder the text goes out untouched, with the line breaks it was written with.
    if (ExpandedLine(whole) == whole)
        return whole;
    std::vector<std::wstring> lines = Lines(whole);
    std::wstring out;
    for (size_t i = 0; i < lines.size();) {
        // A paragraph: its first line, then the lines indented as its second
        // one (no less than the first), up to a blank line.
        size_t end = i + 1;
        // An item at indent 2 whose second line is at 12 runs on through the lines at 12 and ends
        // at the next one at 2. If the next line is blank or indented less, the paragraph is this
        // one line.
        if (!lines[i].empty() && end < lines.size() && !lines[end].empty() &&
            IndentOf(lines[end]) >= IndentOf(lines[i])) {
            const size_t indent = IndentOf(lines[end]);
            while (end < lines.size() && !lines[end].empty() && IndentOf(lines[end]) == indent)
                ++end;
        }
        bool holds = false;
        for (size_t k = i; k < end; ++k)
            holds = holds || ExpandedLine(lines[k]) != lines[k];
        if (!holds) {
            for (size_t k = i; k < end; ++k)
                out += lines[k] + L"\n";
        } else {
            // Any run of spaces parts two words, so spacing inside a refilled paragraph shrinks to
            // single spaces.
            std::vector<std::wstring> words;
            for (size_t k = i; k < end; ++k) {
                std::wstring line = ExpandedLine(lines[k]);
                for (size_t at = line.find_first_not_of(L' '); at != std::wstring::npos;) {
                    size_t space = line.find(L' ', at);
                    words.push_back(line.substr(at, space == std::wstring::npos ? std::wstring::npos : space - at));
                    at = space == std::wstring::npos ? space : line.find_first_not_of(L' ', space);
                }
            }
            // words[0] is read next, so there must be at least one word.
            if (words.empty())
                words.push_back(L"");
            std::wstring first = std::wstring(IndentOf(lines[i]), L' ') + words[0];
            // Wrap puts a space after the indent of each further line.
            size_t further = IndentOf(lines[end > i + 1 ? i + 1 : i]);
            // Further lines at column 12 need an indent of 11 here; at column 0 it stays empty,
            // and Wrap then adds no space.
            std::wstring indent(further > 0 ? further - 1 : 0, L' ');
            out += Wrap(first, std::vector<std::wstring>(words.begin() + 1, words.end()), indent) + L"\n";
        }
        i = end;
    }
    // Lines() drops the break at the very end only when the text has none.
    if (!whole.empty() && whole.back() != L'\n' && !out.empty())
        out.pop_back();
    return out;
}

std::wstring Padded(std::wstring text, size_t column)
{
    // Text that already reaches the column still gets two spaces, so that it does not run into
    // what follows.
    if (text.size() < column)
        text.append(column - text.size(), L' ');
    else
        text += L"  ";
    return text;
}

std::wstring CommonNames()
{
    std::wstring names;
    const std::vector<KelRmCommonOption>& common = KelRmCommonOptions();
    for (size_t i = 0; i < common.size(); ++i) {
        // With three options the joints are ", " and then " and ": "--quiet, --progress and
        // --help".
        if (i > 0)
            names += i + 1 == common.size() ? L" and " : L", ";
        names += std::wstring(L"--") + common[i].name;
    }
    return names;
}

}  // namespace

const std::vector<KelRmCommonOption>& KelRmCommonOptions()
{
    // Built on the first call and kept for the rest of the program, so pointers to its entries
    // stay valid. KelRmCommandLine compares these names as text: a new entry would be accepted
    // there but do nothing until the constructor handles it.
    static const std::vector<KelRmCommonOption> common = {
        {L"quiet", {L"-q"}, L"no progress lines and no closing summary"},
        {L"progress", {}, L"progress lines on stderr even when it is not a console"},
        {L"help", {L"-h", L"/?"}, L"the command's description instead of running it"},
    };
    return common;
}

KelRmOption KelRmFolderOption(unsigned forms)
{
    return {L"folder", L"F", L"the folder that holds the culture folders", KelRmOption::Use::Required, forms};
}

KelRmOption KelRmBaseOption(unsigned forms)
{
    return {L"base", L"B", L"the module: its DLLs are named <B>Res.dll", KelRmOption::Use::Required, forms};
}

KelRmOption KelRmReferenceOption(unsigned forms)
{
    KelRmOption option{L"reference", L"C", L"the reference culture", KelRmOption::Use::Optional, forms};
    // Set by name because shortName and repeatable stand between forms and defaultValue in the
    // struct.
    option.defaultValue = kKelRmDefaultReference;
    return option;
}

const KelRmOption* KelRmFindShortOption(const KelRmCommandDecl& decl, const std::wstring& arg)
{
    for (const KelRmOption& option : decl.options) {
        // The parser passes the first two characters of an argument, so a short name must be a
        // dash and one character to be found.
        if (option.shortName != nullptr && arg == option.shortName)
            return &option;
    }
    return nullptr;
}

const KelRmOption* KelRmFindOption(const KelRmCommandDecl& decl, const std::wstring& name)
{
    for (const KelRmOption& option : decl.options) {
        if (name == option.name)
            return &option;
    }
    return nullptr;
}

std::wstring KelRmUsageOf(const KelRmCommandDecl& decl, size_t form)
{
    std::wstring text = decl.name;
    for (const std::wstring& word : UsageWords(decl, form))
        text += L" " + word;
    return text;
}

std::wstring KelRmCommandHelp(const KelRmCommandDecl& decl)
{
    std::wstring text;
    for (size_t form = 0; form < decl.forms.size(); ++form) {
        // Both prefixes are 13 characters wide, which lines up the command names of several forms.
        std::wstring first = std::wstring(form == 0 ? L"usage: kelrm " : L"       kelrm ") + decl.name;
        text += Wrap(first, UsageWords(decl, form), std::wstring(first.size(), L' ')) + L"\n";
    }
    text += L"\n";
    text += ExpandedHelp(decl.about);
    if (!decl.options.empty()) {
        size_t column = 0;
        for (const KelRmOption& option : decl.options)
            column = std::max(column, Spelled(option).size());
        // Two for the leading spaces and three for the gap: a longest spelling of 28 characters
        // puts the help texts at column 33.
        column += 5;
        text += L"\n";
        for (const KelRmOption& option : decl.options)
            text += Padded(L"  " + Spelled(option), column) + option.help +
                    (option.defaultValue != nullptr ? L" (default " + std::wstring(option.defaultValue) + L")" : L"") +
                    (option.shortName != nullptr ? L" (also " + std::wstring(option.shortName) + L")" : L"") + L"\n";
    }
    // more is dereferenced, so a command without such a text must leave it empty, not nullptr.
    if (*decl.more != L'\0')
        text += std::wstring(L"\n") + ExpandedHelp(decl.more);
    text += L"\nEvery command also takes " + CommonNames() + L"; '--' ends the options.\n";
    return text;
}

std::wstring KelRmOverview(const std::vector<const KelRmCommandDecl*>& commands)
{
    std::wstring text = L"usage: kelrm <command> [arguments]\n"
                        L"\n"
                        L"Commands for localized resource DLLs (<base>Res.dll in culture folders):\n";
    const std::wstring summaryIndent(kSummaryColumn, L' ');
    for (const KelRmCommandDecl* decl : commands) {
        std::vector<std::wstring> summary = Lines(decl->summary);
        std::wstring usage;
        for (size_t form = 0; form < decl->forms.size(); ++form) {
            std::wstring first = std::wstring(L"  ") + decl->name;
            std::vector<std::wstring> words = UsageWords(*decl, form);
            if (!usage.empty())
                usage += L"\n";
            // The indent is one wider than the name's part, so with Wrap's own space the further
            // lines sit one column deeper than the first line's words.
            usage += Wrap(first, words, std::wstring(first.size() + 1, L' '));
        }
        // The summary starts on the usage's last line when it fits there.
        size_t lastLine = usage.rfind(L'\n');
        // Only the last line's length matters for the summary, but Padded measures the whole
        // string, hence the sum below. With 100 characters in total and 30 on the last line, the
        // target is 100 - 30 + 44 = 114, which adds 14 spaces and brings that line to 44.
        size_t lastSize = usage.size() - (lastLine == std::wstring::npos ? 0 : lastLine + 1);
        size_t i = 0;
        if (!summary.empty() && lastSize + 2 <= kSummaryColumn)
            usage = Padded(usage, usage.size() - lastSize + kSummaryColumn) + summary[i++];
        text += usage + L"\n";
        // When the last usage line was too long, i is still 0 and the summary starts on a line of
        // its own.
        for (; i < summary.size(); ++i)
            text += summaryIndent + summary[i] + L"\n";
    }
    text += L"\nEvery command takes:\n";
    for (const KelRmCommonOption& option : KelRmCommonOptions()) {
        std::wstring spelled = std::wstring(L"  --") + option.name;
        for (const wchar_t* alias : option.aliases)
            spelled += std::wstring(L", ") + alias;
        text += Padded(spelled, 22) + option.help + L"\n";
    }
    text += L"and '--', after which only files follow.\n"
            L"'kelrm <command> --help' describes one command; 'kelrm --version' the tool.\n"
            L"Exit codes: 0 done, 1 problems found or differences (coverage, diff, import),\n"
            L"2 error.\n";
    return text;
}

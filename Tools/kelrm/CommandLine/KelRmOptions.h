// What a kelrm command accepts, declared once: the parser, the command's
// --help and the tool's overview are all made from these declarations, so
// that none of them can name an option the others do not know.
#pragma once

#include <string>
#include <vector>

struct KelRmOption
{
    enum class Use
    {
        Optional,  // [--name VALUE] in the usage line
        Required,  // --name VALUE
        OneOf,     // with the OneOf options next to it: (--a | --b), one of them required
    };

    const wchar_t* name;   // without the leading "--"
    const wchar_t* value;  // what the value stands for ("F", "DLL"); nullptr for a flag
    const wchar_t* help;   // one line
    Use use = Use::Optional;
    // The usage forms the option belongs to (bit 0 the first form); most
    // commands have one form.
    unsigned forms = 1;
    // The one-letter form gettext's tools give the same option ("-o"), or nullptr.
    const wchar_t* shortName = nullptr;
    // Given any number of times (--check a=warn --check b=off); Values has them all.
    bool repeatable = false;
    // The value when the option is not given, or nullptr: the parser's Value
    // gives it, and the help adds "(default X)" to the option's line.
    const wchar_t* defaultValue = nullptr;
};

// The options of the commands that walk a module's culture folders, declared
// once: --folder F (required), --base B (required) and --reference C
// (optional, default en-US), in the given usage forms.
KelRmOption KelRmFolderOption(unsigned forms = 1);
KelRmOption KelRmBaseOption(unsigned forms = 1);
KelRmOption KelRmReferenceOption(unsigned forms = 1);

struct KelRmCommandDecl
{
    const wchar_t* name;
    // One entry per usage form: the positionals written before the options
    // ("DLL", "OLD NEW", or empty).
    std::vector<const wchar_t*> forms;
    // The overview's description; '\n' breaks its lines.
    const wchar_t* summary;
    std::vector<KelRmOption> options;
    // The command's --help: about stands between the usage and the options,
    // more (may be empty) after them. Both end with '\n'. Either may name the
    // resource kinds by {kinds} ("dialogs, menus, ... and message tables") or
    // {text kinds} ("strings, dialogs, ..."), from the table of kinds; a
    // paragraph that does is filled again to the help's width.
    const wchar_t* about;
    const wchar_t* more = L"";
};

// The options every command takes besides its own; the parser gives them to
// KelRmSetChatter and Help(). Each may also be written as its alias.
struct KelRmCommonOption
{
    const wchar_t* name;
    std::vector<const wchar_t*> aliases;
    const wchar_t* help;
};
const std::vector<KelRmCommonOption>& KelRmCommonOptions();

// The option of decl whose short form arg is ("-o"); nullptr when none.
const KelRmOption* KelRmFindShortOption(const KelRmCommandDecl& decl, const std::wstring& arg);
// The option of decl by name; nullptr when it declares none of that name.
const KelRmOption* KelRmFindOption(const KelRmCommandDecl& decl, const std::wstring& name);

// The command's --help text.
std::wstring KelRmCommandHelp(const KelRmCommandDecl& decl);
// The tool's overview: every command's usage and summary, and the common options.
std::wstring KelRmOverview(const std::vector<const KelRmCommandDecl*>& commands);
// The usage of one form without "kelrm": "coverage --folder F --base B [--json]".
std::wstring KelRmUsageOf(const KelRmCommandDecl& decl, size_t form);

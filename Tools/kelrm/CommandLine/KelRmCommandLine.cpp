/*
 * Sorts a command's arguments into flags, option values and positionals, and hands them out
 * through typed accessors. The constructor does the whole parse, with TakeValue storing the
 * values, and throws KelRmToolError at the first argument it cannot place. The option accessors
 * then read the filled containers and report an absent, empty or malformed value when the command
 * asks for it. They go through CheckDeclared first, so that a name the command forgot to declare
 * shows up as a programming error.
 */
#include "CommandLine/KelRmCommandLine.h"

#include "Text/KelRmToolText.h"

#include <KelSystemToolsExtras.h>

#include <cstddef>
#include <cwchar>
#include <stdexcept>

namespace {

// The common option arg spells, or nullptr.
const KelRmCommonOption* Common(const std::wstring& arg)
{
    for (const KelRmCommonOption& option : KelRmCommonOptions()) {
        if (arg == std::wstring(L"--") + option.name)
            return &option;
        for (const wchar_t* alias : option.aliases) {
            if (arg == alias)
                return &option;
        }
    }
    return nullptr;
}

}  // namespace

// Keeps a reference to decl, which must therefore outlive this object.
KelRmCommandLine::KelRmCommandLine(const std::vector<std::wstring>& args, const KelRmCommandDecl& decl) : m_decl(decl)
{
    bool quiet = false;
    bool progress = false;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::wstring& arg = args[i];
        if (arg == L"--") {
            // Everything after it is a file, even "--out" or "-h".
            m_positionals.insert(m_positionals.end(), args.begin() + static_cast<std::ptrdiff_t>(i) + 1, args.end());
            break;
        }
        // Tried before the declaration, so a command cannot give a common option's name a meaning
        // of its own. Help does not stop the parse: a later unknown option still throws.
        if (const KelRmCommonOption* common = Common(arg)) {
            std::wstring name = common->name;
            quiet = quiet || name == L"quiet";
            progress = progress || name == L"progress";
            m_help = m_help || name == L"help";
            continue;
        }
        // -o FILE or -oFILE, as gettext's tools take them.
        if (arg.size() >= 2 && arg[0] == L'-' && arg[1] != L'-') {
            if (const KelRmOption* option = KelRmFindShortOption(decl, arg.substr(0, 2))) {
                TakeValue(args, i, option->name, arg.substr(0, 2), arg.size() > 2, arg.substr(2));
                continue;
            }
        }
        if (arg.size() > 2 && arg.compare(0, 2, L"--") == 0) {
            std::wstring name = arg.substr(2);
            std::wstring value;
            bool inlineValue = false;
            // The first '=' splits, so "--check=a=warn" gives the name "check" and the value
            // "a=warn".
            size_t eq = name.find(L'=');
            if (eq != std::wstring::npos) {
                value = name.substr(eq + 1);
                name.erase(eq);
                inlineValue = true;
            }
            const KelRmOption* option = KelRmFindOption(decl, name);
            // A flag with an inline value, such as "--json=1", matches neither branch and is
            // reported as unknown.
            if (option != nullptr && option->value == nullptr && !inlineValue) {
                m_flags.insert(name);
            } else if (option != nullptr && option->value != nullptr) {
                TakeValue(args, i, name, L"--" + name, inlineValue, value);
            } else {
                throw KelRmToolError{L"", L"unknown option " + arg};
            }
            continue;
        }
        m_positionals.push_back(arg);
    }
    KelRmSetChatter(quiet, progress);
}

// Advances the caller's i past a value taken from the next argument, so that the loop does not
// read it again. That argument is taken as it stands: "--base --json" makes "--json" the value of
// base.
void KelRmCommandLine::TakeValue(const std::vector<std::wstring>& args, size_t& i, const std::wstring& name,
                                 const std::wstring& spelled, bool inlineValue, std::wstring value)
{
    if (!inlineValue) {
        if (i + 1 >= args.size())
            throw KelRmToolError{L"", L"option " + spelled + L" needs a value"};
        value = args[++i];
    }
    // A repeatable option's values are collected in m_repeated while m_values keeps the last one,
    // so Has and Value work for it too. For other options a second value throws before the first
    // is overwritten.
    const KelRmOption* option = KelRmFindOption(m_decl, name);
    if (option != nullptr && option->repeatable)
        m_repeated[name].push_back(value);
    else if (m_values.count(name) != 0)
        throw KelRmToolError{L"", L"option --" + name + L" given twice"};
    m_values[name] = value;
}

std::vector<std::wstring> KelRmCommandLine::Values(const std::wstring& name) const
{
    CheckDeclared(name, false);
    auto it = m_repeated.find(name);
    return it != m_repeated.end() ? it->second : std::vector<std::wstring>();
}

void KelRmCommandLine::CheckDeclared(const std::wstring& name, bool flag) const
{
    const KelRmOption* option = KelRmFindOption(m_decl, name);
    // A flag is an option whose value is nullptr; the comparison throws when the kind asked for is
    // not the kind declared.
    if (option == nullptr || (option->value == nullptr) != flag)
        throw std::logic_error("kelrm " + KelRmToUtf8(m_decl.name) + " asks for --" + KelRmToUtf8(name) +
                               ", which it does not declare as a " + (flag ? "flag" : "value option"));
}

bool KelRmCommandLine::Flag(const std::wstring& name) const
{
    CheckDeclared(name, true);
    return m_flags.count(name) != 0;
}

bool KelRmCommandLine::Has(const std::wstring& name) const
{
    CheckDeclared(name, false);
    return m_values.count(name) != 0;
}

std::wstring KelRmCommandLine::Value(const std::wstring& name, const std::wstring& fallback) const
{
    CheckDeclared(name, false);
    auto it = m_values.find(name);
    if (it != m_values.end())
        return it->second;
    const KelRmOption* option = KelRmFindOption(m_decl, name);
    // An option given as "--name=" was already returned above as empty. The default stands in only
    // for an option not given, and a non-empty fallback goes before it.
    return fallback.empty() && option != nullptr && option->defaultValue != nullptr ? option->defaultValue : fallback;
}

std::vector<std::wstring> KelRmCommandLine::List(const std::wstring& name) const
{
    // Has decides, not Value, so a declared default is not split into a list.
    if (!Has(name))
        return {};
    const std::wstring text = Value(name);
    std::vector<std::wstring> entries = KelRmSplitList(text);
    for (const std::wstring& entry : entries) {
        if (entry.empty())
            throw KelRmToolError{L"", L"option --" + name + L": an empty entry in '" + text + L"'"};
    }
    return entries;
}

namespace {

void CheckCulture(const std::wstring& option, const std::wstring& name)
{
    if (KelGetCulture(name.c_str()) == nullptr)
        throw KelRmToolError{L"", L"option --" + option + L": '" + name + L"' is not a culture name"};
}

}  // namespace

std::vector<std::wstring> KelRmCommandLine::Cultures(const std::wstring& name) const
{
    std::vector<std::wstring> entries = List(name);
    for (const std::wstring& entry : entries)
        CheckCulture(name, entry);
    return entries;
}

std::wstring KelRmCommandLine::Culture(const std::wstring& name) const
{
    const std::wstring value = Value(name);
    // Only a culture given on the command line is checked; a declared default is returned as it
    // is.
    if (Has(name))
        CheckCulture(name, value);
    return value;
}

std::wstring KelRmCommandLine::Required(const std::wstring& name) const
{
    CheckDeclared(name, false);
    auto it = m_values.find(name);
    // Stricter than Has: "--base=" counts as not given, and a declared default does not help.
    if (it == m_values.end() || it->second.empty())
        throw KelRmToolError{L"", L"option --" + name + L" is required"};
    return it->second;
}

int KelRmCommandLine::Number(const std::wstring& name, int fallback, int minimum, int maximum) const
{
    CheckDeclared(name, false);
    auto it = m_values.find(name);
    if (it == m_values.end())
        return fallback;
    const std::wstring& text = it->second;
    wchar_t* end = nullptr;
    long value = std::wcstol(text.c_str(), &end, 10);
    // wcstol stops at the first character it cannot use, so "12x" leaves end at 'x' and is
    // refused. Empty text leaves end at the terminator and needs its own test.
    if (text.empty() || end == nullptr || *end != L'\0' || value < minimum || value > maximum)
        throw KelRmToolError{L"", L"option --" + name + L" takes a whole number from " + KelRmNumber(minimum) +
                                      L" to " + KelRmNumber(maximum) + L", not '" + text + L"'"};
    return static_cast<int>(value);
}

void KelRmCommandLine::ExpectPositionals(size_t count, const wchar_t* what) const
{
    if (m_positionals.size() < count)
        throw KelRmToolError{L"", std::wstring(L"missing ") + what};
    if (m_positionals.size() > count)
        throw KelRmToolError{L"", L"unexpected argument '" + m_positionals[count] + L"'"};
}

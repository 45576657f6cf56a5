// The arguments of one kelrm command: positionals, "--name value" options
// and "--flag" switches, as the command's declaration (KelRmOptions.h) has
// them. Anything unknown, a missing value or a wrong count of positionals is
// a usage error (KelRmToolError with an empty file). "--" ends the options;
// the common options are known to every command (--quiet and --progress go
// to KelRmSetChatter).
#pragma once

#include "CommandLine/KelRmOptions.h"

#include <map>
#include <set>
#include <string>
#include <vector>

class KelRmCommandLine
{
public:
    KelRmCommandLine(const std::vector<std::wstring>& args, const KelRmCommandDecl& decl);

    bool Help() const { return m_help; }
    // Asking for an option the command does not declare (or a flag's value)
    // is a fault of the command, not of its user: std::logic_error.
    bool Flag(const std::wstring& name) const;
    bool Has(const std::wstring& name) const;
    // The option's value; when it was not given, fallback, else the option's
    // declared default, else empty.
    std::wstring Value(const std::wstring& name, const std::wstring& fallback = std::wstring()) const;
    // Every value of a repeatable option, in the order given.
    std::vector<std::wstring> Values(const std::wstring& name) const;
    // The option's comma-separated list, in order; empty when the option was
    // not given. An empty entry is a usage error naming the option and the list.
    std::vector<std::wstring> List(const std::wstring& name) const;
    // The same for a list of culture names: an entry that is no culture name
    // is a usage error naming it.
    std::vector<std::wstring> Cultures(const std::wstring& name) const;
    // The option's culture name (empty when not given); one that is no
    // culture name is a usage error naming it.
    std::wstring Culture(const std::wstring& name) const;
    // The option's value, which must be given.
    std::wstring Required(const std::wstring& name) const;
    // The option's value as a whole number in [minimum, maximum].
    int Number(const std::wstring& name, int fallback, int minimum, int maximum) const;
    const std::vector<std::wstring>& Positionals() const { return m_positionals; }
    // Throws a usage error unless exactly count positionals were given.
    void ExpectPositionals(size_t count, const wchar_t* what) const;

private:
    void CheckDeclared(const std::wstring& name, bool flag) const;
    // Stores the value of option name (written as spelled): the rest of the
    // argument when inlineValue, else the next argument.
    void TakeValue(const std::vector<std::wstring>& args, size_t& i, const std::wstring& name,
                   const std::wstring& spelled, bool inlineValue, std::wstring value);

    const KelRmCommandDecl& m_decl;
    bool m_help = false;
    std::set<std::wstring> m_flags;
    std::map<std::wstring, std::wstring> m_values;
    std::map<std::wstring, std::vector<std::wstring>> m_repeated;
    std::vector<std::wstring> m_positionals;
};

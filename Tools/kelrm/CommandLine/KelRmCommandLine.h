// The arguments of one kelrm command: positionals, "--name value" options
// and "--flag" switches. Anything unknown, a missing value or a wrong count
// of positionals is a usage error (KelRmToolError with an empty file).
// "--" ends the options; --quiet and --progress are known to every command
// (see KelRmSetChatter).
#pragma once

#include <map>
#include <set>
#include <string>
#include <vector>

class KelRmCommandLine
{
public:
    // valueOptions and flags are names without the leading "--".
    KelRmCommandLine(const std::vector<std::wstring>& args, const std::set<std::wstring>& valueOptions,
                     const std::set<std::wstring>& flags);

    bool Help() const { return m_help; }
    bool Flag(const std::wstring& name) const { return m_flags.count(name) != 0; }
    bool Has(const std::wstring& name) const { return m_values.count(name) != 0; }
    // The option's value, or fallback when it was not given.
    std::wstring Value(const std::wstring& name, const std::wstring& fallback = std::wstring()) const;
    // The option's value, which must be given.
    std::wstring Required(const std::wstring& name) const;
    // The option's value as a whole number in [minimum, maximum].
    int Number(const std::wstring& name, int fallback, int minimum, int maximum) const;
    const std::vector<std::wstring>& Positionals() const { return m_positionals; }
    // Throws a usage error unless exactly count positionals were given.
    void ExpectPositionals(size_t count, const wchar_t* what) const;

private:
    bool m_help = false;
    std::set<std::wstring> m_flags;
    std::map<std::wstring, std::wstring> m_values;
    std::vector<std::wstring> m_positionals;
};

#include "CommandLine/KelRmCommandLine.h"

#include "Text/KelRmToolText.h"

#include <cstddef>
#include <cwchar>

KelRmCommandLine::KelRmCommandLine(const std::vector<std::wstring>& args, const std::set<std::wstring>& valueOptions,
                                   const std::set<std::wstring>& flags)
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
        if (arg == L"--quiet" || arg == L"-q") {
            quiet = true;
            continue;
        }
        if (arg == L"--progress") {
            progress = true;
            continue;
        }
        if (arg == L"--help" || arg == L"-h" || arg == L"/?") {
            m_help = true;
            continue;
        }
        if (arg.size() > 2 && arg.compare(0, 2, L"--") == 0) {
            std::wstring name = arg.substr(2);
            std::wstring value;
            bool inlineValue = false;
            size_t eq = name.find(L'=');
            if (eq != std::wstring::npos) {
                value = name.substr(eq + 1);
                name.erase(eq);
                inlineValue = true;
            }
            if (flags.count(name) != 0 && !inlineValue) {
                m_flags.insert(name);
            } else if (valueOptions.count(name) != 0) {
                if (!inlineValue) {
                    if (i + 1 >= args.size())
                        throw KelRmToolError{L"", L"option --" + name + L" needs a value"};
                    value = args[++i];
                }
                if (m_values.count(name) != 0)
                    throw KelRmToolError{L"", L"option --" + name + L" given twice"};
                m_values[name] = value;
            } else {
                throw KelRmToolError{L"", L"unknown option " + arg};
            }
            continue;
        }
        m_positionals.push_back(arg);
    }
    KelRmSetChatter(quiet, progress);
}

std::wstring KelRmCommandLine::Value(const std::wstring& name, const std::wstring& fallback) const
{
    auto it = m_values.find(name);
    return it != m_values.end() ? it->second : fallback;
}

std::wstring KelRmCommandLine::Required(const std::wstring& name) const
{
    auto it = m_values.find(name);
    if (it == m_values.end() || it->second.empty())
        throw KelRmToolError{L"", L"option --" + name + L" is required"};
    return it->second;
}

int KelRmCommandLine::Number(const std::wstring& name, int fallback, int minimum, int maximum) const
{
    auto it = m_values.find(name);
    if (it == m_values.end())
        return fallback;
    const std::wstring& text = it->second;
    wchar_t* end = nullptr;
    long value = std::wcstol(text.c_str(), &end, 10);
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

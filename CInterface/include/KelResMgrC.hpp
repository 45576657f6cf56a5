// KelResMgrC.hpp: messages that count and choose for C++ clients, a
// header-only layer over KelResMgrC.h (any C++11 compiler; link
// KelResMgr::C as for the C interface).
//
//   std::wstring text = KelRmC::Message(L"hello", 3, {{L"count", 5}, {L"name", L"Anna"}});
//   std::wstring line = KelRmC::MessageText(L"pl-PL", L"{n, plural, one {# plik} few {# pliki} many {# plików} other {#
//   pliku}}", {{L"n", 22}}); int category = KelRmC::PluralCategory(L"pl-PL", L"22");  // KelRmC::Few
//
// A message in error gives an empty text.
#ifndef KELRESMGRC_HPP
#define KELRESMGRC_HPP

#include "KelResMgrC.h"

#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

namespace KelRmC {

// The plural categories, as KelRmC_GetPluralCategory numbers them.
enum PluralCategory
{
    Zero,
    One,
    Two,
    Few,
    Many,
    Other
};

// One named argument: {L"count", 3}, {L"share", 0.5}, {L"name", L"Anna"}.
// A text argument points at the caller's text, which must outlive the call
// (a temporary std::wstring does: it lives to the end of the statement).
class Arg
{
public:
    Arg(const wchar_t* name, int value) { SetInt(name, value); }
    Arg(const wchar_t* name, long value) { SetInt(name, value); }
    Arg(const wchar_t* name, long long value) { SetInt(name, value); }
    Arg(const wchar_t* name, unsigned value) { SetInt(name, value); }
    Arg(const wchar_t* name, unsigned long value) { SetInt(name, static_cast<long long>(value)); }
    Arg(const wchar_t* name, unsigned long long value) { SetInt(name, static_cast<long long>(value)); }
    Arg(const wchar_t* name, double value)
    {
        m_arg.name = name;
        m_arg.type = KELRMC_ARG_DOUBLE;
        m_arg.value.d = value;
    }
    Arg(const wchar_t* name, const wchar_t* text)
    {
        m_arg.name = name;
        m_arg.type = KELRMC_ARG_TEXT;
        m_arg.value.s = text;
    }
    Arg(const wchar_t* name, const std::wstring& text) : Arg(name, text.c_str()) {}

    const KelRmC_Arg& Get() const { return m_arg; }

private:
    void SetInt(const wchar_t* name, long long value)
    {
        m_arg.name = name;
        m_arg.type = KELRMC_ARG_INT64;
        m_arg.value.i = static_cast<int64_t>(value);
    }

    KelRmC_Arg m_arg;
};

namespace Detail {

inline std::vector<KelRmC_Arg> Args(std::initializer_list<Arg> args)
{
    std::vector<KelRmC_Arg> result;
    result.reserve(args.size());
    for (const Arg& arg : args)
        result.push_back(arg.Get());
    return result;
}

// Calls a text function of the C interface, once more with the size it
// asks for; empty for a 0 result.
template <class Call>
std::wstring Text(Call call)
{
    wchar_t buffer[256];
    int n = call(buffer, 256);
    if (n >= 0)
        return std::wstring(buffer, static_cast<size_t>(n));
    std::vector<wchar_t> big(static_cast<size_t>(-n));
    n = call(big.data(), static_cast<int>(big.size()));
    return n > 0 ? std::wstring(big.data(), static_cast<size_t>(n)) : std::wstring();
}

}  // namespace Detail

// Message id of the module registered under key, formatted in the rules of
// the culture whose DLL served it (KelRmC_FormatMessageArgs); empty when
// there is no such string or the message is in error (the check reporter
// says why, GetLastError which error).
inline std::wstring Message(const wchar_t* key, unsigned id, std::initializer_list<Arg> args = {})
{
    const std::vector<KelRmC_Arg> c = Detail::Args(args);
    return Detail::Text([&](wchar_t* buffer, int length) {
        return KelRmC_FormatMessageArgs(key, id, c.empty() ? nullptr : c.data(), c.size(), buffer, length);
    });
}

// A message given as text, in the culture's rules and number format (null:
// the user-interface culture).
inline std::wstring MessageText(const wchar_t* culture, const wchar_t* pattern, std::initializer_list<Arg> args = {})
{
    const std::vector<KelRmC_Arg> c = Detail::Args(args);
    return Detail::Text([&](wchar_t* buffer, int length) {
        return KelRmC_FormatMessageArgsText(culture, pattern, c.empty() ? nullptr : c.data(), c.size(), buffer, length);
    });
}

// KelRmC_GetPluralCategory: a PluralCategory, or -1.
inline int PluralCategory(const wchar_t* culture, const wchar_t* number, bool ordinal = false)
{
    return KelRmC_GetPluralCategory(culture, number, ordinal ? 1 : 0);
}

}  // namespace KelRmC

#endif  // KELRESMGRC_HPP

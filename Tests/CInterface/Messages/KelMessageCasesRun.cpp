// The library's side of the ICU comparison: the same table through
// KelRmC_FormatMessageArgsText, printed as the judge prints it (UTF-8).
#include "KelMessageCases.h"

#include <KelResMgrC.h>

#include <windows.h>

#include <cstdio>
#include <string>

namespace {

// Sizes the text with a first call and converts with a second. The length -1 makes both count the
// final null, so "ja-JP" gives 6 and the resize cuts it to 5.
std::wstring Wide(const char* psz)
{
    const int n = MultiByteToWideChar(CP_UTF8, 0, psz, -1, nullptr, 0);
    std::wstring text(static_cast<size_t>(n), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, psz, -1, &text[0], n);
    text.resize(static_cast<size_t>(n - 1));
    return text;
}

// The way back, with the same two calls and the same cut of the counted null.
std::string Utf8(const std::wstring& text)
{
    const int n = WideCharToMultiByte(CP_UTF8, 0, text.c_str(), -1, nullptr, 0, nullptr, nullptr);
    std::string out(static_cast<size_t>(n), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text.c_str(), -1, &out[0], n, nullptr, nullptr);
    out.resize(static_cast<size_t>(n - 1));
    return out;
}

}  // namespace

int main()
{
    // Collected whole and written once as raw bytes, so that no text-mode stream turns line ends
    // into CR LF or changes the UTF-8.
    std::string out;
    for (const KelMessageCulture& culture : kMessageCultures) {
        const std::wstring name = Wide(culture.culture);
        for (size_t p = 0; p < sizeof kMessagePatterns / sizeof *kMessagePatterns; ++p) {
            const std::wstring pattern = Wide(kMessagePatterns[p]);
            for (size_t v = 0; v < sizeof kMessageValues / sizeof *kMessageValues; ++v) {
                // A skipped value still uses up its index, which keeps the numbers in step with
                // the judge's lines.
                if (!KelMessageCaseTaken(p, kMessageValues[v]))
                    continue;
                for (const char* gender : kMessageGenders) {
                    const KelMessageValue& value = kMessageValues[v];
                    const std::wstring g = Wide(gender);
                    KelRmC_Arg args[3] = {};
                    args[0].name = L"n";
                    if (value.isDouble) {
                        args[0].type = KELRMC_ARG_DOUBLE;
                        args[0].value.d = value.d;
                    } else {
                        args[0].type = KELRMC_ARG_INT64;
                        args[0].value.i = value.i;
                    }
                    args[1].name = L"g";
                    args[1].type = KELRMC_ARG_TEXT;
                    // The argument holds only the pointer, so g has to live until the call below
                    // is done.
                    args[1].value.s = g.c_str();
                    args[2].name = L"who";
                    args[2].type = KELRMC_ARG_TEXT;
                    args[2].value.s = L"Anna";
                    wchar_t buffer[512];
                    const int n = KelRmC_FormatMessageArgsText(name.c_str(), pattern.c_str(), args, 3, buffer, 512);
                    // Only a positive result is a whole text. Zero is an error, and a negative
                    // size means 512 characters were too few; both print as an error line.
                    const std::string text = n > 0 ? Utf8(buffer) : "error " + std::to_string(GetLastError());
                    // Holds just the leading columns; the message is appended as a string, so its
                    // length does not count against the 64.
                    char line[64];
                    std::snprintf(line, sizeof line, "%s\t%u\t%u\t%s\t", culture.culture, static_cast<unsigned>(p),
                                  static_cast<unsigned>(v), gender);
                    out += line + text + "\n";
                }
            }
        }
    }
    DWORD written = 0;
    WriteFile(GetStdHandle(STD_OUTPUT_HANDLE), out.data(), static_cast<DWORD>(out.size()), &written, nullptr);
    return 0;
}

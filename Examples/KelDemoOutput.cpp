/*
 * Writes wide text to standard output, choosing the form by what the handle is; the line and field
 * functions build on KelDemoPrint.
 */
#include "KelDemoOutput.h"

#include <windows.h>

#include <string>

void KelDemoPrint(const wchar_t* pszText)
{
    HANDLE hOut = GetStdHandle(STD_OUTPUT_HANDLE);
    int nLength = lstrlenW(pszText);
    if (hOut == nullptr || hOut == INVALID_HANDLE_VALUE || nLength == 0) {
        return;
    }
    DWORD dwMode = 0;
    DWORD dwWritten = 0;
    // Succeeds only for a console handle, so redirected output goes on to the UTF-8 path.
    if (GetConsoleMode(hOut, &dwMode)) {
        WriteConsoleW(hOut, pszText, static_cast<DWORD>(nLength), &dwWritten, nullptr);
        return;
    }
    // The first call only measures; with an explicit length, no terminating NUL is counted or
    // written.
    int nBytes = WideCharToMultiByte(CP_UTF8, 0, pszText, nLength, nullptr, 0, nullptr, nullptr);
    std::string utf8(static_cast<size_t>(nBytes), '\0');
    WideCharToMultiByte(CP_UTF8, 0, pszText, nLength, &utf8[0], nBytes, nullptr, nullptr);
    WriteFile(hOut, utf8.data(), static_cast<DWORD>(utf8.size()), &dwWritten, nullptr);
}

void KelDemoPrintLine(const wchar_t* pszText)
{
    KelDemoPrint(pszText);
    KelDemoPrint(L"\n");
}

// Label "box" with text "a\nb" prints "  box: a" and then "    b".
void KelDemoPrintField(const wchar_t* pszLabel, const wchar_t* pszText)
{
    std::wstring line(L"  ");
    line += pszLabel;
    line += L": ";
    // Multi-line texts (the library's boxes) stay indented.
    for (const wchar_t* p = pszText; *p != 0; ++p) {
        line += *p;
        if (*p == L'\n') {
            line += L"    ";
        }
    }
    KelDemoPrintLine(line.c_str());
}

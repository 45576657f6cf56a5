// Text output of the demo. Wine hands a console program's output to a Linux
// terminal or pipe as bytes: wide text is written as UTF-8 so that umlauts
// arrive intact; a real console gets it through WriteConsoleW.
#pragma once

void KelDemoPrint(const wchar_t* pszText);
void KelDemoPrintLine(const wchar_t* pszText = L"");
// "  <label>: <text>"
void KelDemoPrintField(const wchar_t* pszLabel, const wchar_t* pszText);

// A dialog as the system shows it, for the tests: created hidden from a
// template, its texts read back from the windows. Creating windows without
// a display needs Wine's null graphics driver, which the test prefix has.
#pragma once

#include <windows.h>

#include <map>
#include <string>
#include <vector>

// The caption under 0, each control's text under its id. The template's menu
// is left out (it names a menu of a resource DLL, not of the test), and so is
// WS_VISIBLE; exStyle, when not null, receives the created dialog's extended
// style. A dialog that cannot be created is a test failure.
std::map<int, std::wstring> ShownDialogTexts(const std::vector<BYTE>& dialogTemplate, DWORD* exStyle = nullptr);

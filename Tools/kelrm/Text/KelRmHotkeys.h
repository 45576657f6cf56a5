// The keyboard parts of a dialog's or a menu's text: the hotkey after '&'
// (underlined, pressed with Alt) and a menu item's accelerator part after
// '\t' (the keys of its shortcut, as shown beside it).
#pragma once

#include <string>

// The hotkeys of a text: each character after a single '&' ("&&" is a
// literal ampersand), upper-cased.
std::wstring KelRmHotkeys(const std::wstring& text);

// The accelerator part of a menu text: from the first '\t' on, or empty.
std::wstring KelRmAcceleratorPart(const std::wstring& text);

/*
 * Picks the hotkeys and the accelerator part out of a text by a plain scan.
 */
#include "Text/KelRmHotkeys.h"

#include <windows.h>

std::wstring KelRmHotkeys(const std::wstring& text)
{
    std::wstring keys;
    for (size_t i = 0; i + 1 < text.size(); ++i) {
        if (text[i] != L'&')
            continue;
        if (text[i + 1] == L'&') {
            // Steps over the pair: "&&File" gives no key, "&&&File" gives F.
            ++i;
            continue;
        }
        wchar_t key = text[i + 1];
        CharUpperBuffW(&key, 1);
        keys += key;
    }
    return keys;
}

std::wstring KelRmAcceleratorPart(const std::wstring& text)
{
    size_t tab = text.find(L'\t');
    return tab == std::wstring::npos ? std::wstring() : text.substr(tab);
}

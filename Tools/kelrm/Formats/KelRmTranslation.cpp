#include "Formats/KelRmTranslation.h"

#include "Text/KelRmPlaceholders.h"
#include "Text/KelRmToolText.h"

std::vector<std::wstring> KelRmTranslatorNotes(const std::wstring& source)
{
    std::vector<std::wstring> notes;
    std::wstring keep = KelRmDescribePlaceholders(source);
    if (!keep.empty())
        notes.push_back(L"keep: " + keep);
    notes.push_back(L"at most " + KelRmNumber(static_cast<long long>(kKelRmMaxEntry)) + L" UTF-16 units");
    return notes;
}

std::wstring KelRmGettextLanguage(const std::wstring& culture)
{
    std::wstring out = culture;
    for (wchar_t& ch : out) {
        if (ch == L'-')
            ch = L'_';
    }
    return out;
}

std::wstring KelRmCultureOfGettext(const std::wstring& language)
{
    // "sr_RS@latin": the modifier has no place in a culture name.
    std::wstring out = language.substr(0, language.find(L'@'));
    for (wchar_t& ch : out) {
        if (ch == L'_')
            ch = L'-';
    }
    return out;
}

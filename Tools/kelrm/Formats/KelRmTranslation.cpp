#include "Formats/KelRmTranslation.h"

#include "Text/KelRmPlaceholders.h"
#include "Text/KelRmToolText.h"

#include <cctype>

std::vector<std::wstring> KelRmTranslatorNotes(const std::wstring& source)
{
    std::vector<std::wstring> notes;
    std::wstring keep = KelRmDescribePlaceholders(source);
    if (!keep.empty())
        notes.push_back(L"keep: " + keep);
    notes.push_back(L"at most " + KelRmNumber(static_cast<long long>(kKelRmMaxEntry)) + L" UTF-16 units");
    return notes;
}

std::vector<std::wstring> KelRmNotesOf(const KelRmTranslationUnit& unit)
{
    std::vector<std::wstring> notes = unit.IsString() ? KelRmTranslatorNotes(unit.source) : unit.notes;
    // A message's notes come after those of every string.
    if (unit.IsString())
        notes.insert(notes.end(), unit.notes.begin(), unit.notes.end());
    notes.insert(notes.end(), unit.moreNotes.begin(), unit.moreNotes.end());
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

std::wstring KelRmTranslationUnit::Key() const
{
    return context.empty() ? KelRmNumber(id) : context;
}

std::wstring KelRmEncodeReferencePlace(const std::wstring& context)
{
    std::wstring out;
    for (wchar_t ch : context) {
        if (ch == L' ')
            out += L"%20";
        else if (ch == L'%')
            out += L"%25";
        else if (ch == L':')
            out += L"%3A";
        else if (ch == L'+')
            out += L"%2B";
        else if (ch == L'\t')
            out += L"%09";
        else
            out += ch;
    }
    return out;
}

std::wstring KelRmDecodeReferencePlace(const std::wstring& place, bool plusIsSpace)
{
    // Escapes stand for bytes of UTF-8, as URL encodings write them.
    std::string bytes = KelRmToUtf8(place);
    std::string out;
    for (size_t i = 0; i < bytes.size(); ++i) {
        char ch = bytes[i];
        if (ch == '+' && plusIsSpace) {
            out += ' ';
        } else if (ch != '%') {
            out += ch;
        } else {
            if (i + 2 >= bytes.size() || !isxdigit(static_cast<unsigned char>(bytes[i + 1])) ||
                !isxdigit(static_cast<unsigned char>(bytes[i + 2])))
                return std::wstring();
            out += static_cast<char>(std::stoi(bytes.substr(i + 1, 2), nullptr, 16));
            i += 2;
        }
    }
    try {
        return KelRmFromUtf8(out, L"", L"");
    } catch (const KelRmToolError&) {
        return std::wstring();
    }
}

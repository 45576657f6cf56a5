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

namespace {

// gettext names a script or a variant by a modifier after '@' (sr_RS@latin),
// a culture name by a subtag (sr-Latn-RS).
const struct
{
    const wchar_t* modifier;
    const wchar_t* subtag;
    bool script;  // a script goes after the language, a variant at the end
} kModifiers[] = {
    {L"latin", L"Latn", true},       {L"cyrillic", L"Cyrl", true}, {L"arabic", L"Arab", true},
    {L"devanagari", L"Deva", true},  {L"adlam", L"Adlm", true},    {L"mongolian", L"Mong", true},
    {L"valencia", L"valencia", false},
};

bool SameNoCase(const std::wstring& a, const wchar_t* b)
{
    return CompareStringOrdinal(a.c_str(), -1, b, -1, TRUE) == CSTR_EQUAL;
}

}  // namespace

std::wstring KelRmGettextLanguage(const std::wstring& culture)
{
    std::vector<std::wstring> parts;
    for (size_t start = 0; start <= culture.size();) {
        size_t end = culture.find(L'-', start);
        if (end == std::wstring::npos)
            end = culture.size();
        parts.push_back(culture.substr(start, end - start));
        start = end + 1;
    }
    std::wstring modifier;
    for (size_t i = 1; i < parts.size() && modifier.empty(); ++i) {
        for (const auto& m : kModifiers) {
            // ca-ES-valencia's variant, sr-Latn-RS's script: each once, in its place.
            if (SameNoCase(parts[i], m.subtag) && (m.script ? i == 1 : i + 1 == parts.size())) {
                modifier = m.modifier;
                parts.erase(parts.begin() + static_cast<std::ptrdiff_t>(i));
                break;
            }
        }
    }
    std::wstring out;
    for (const std::wstring& part : parts)
        out += (out.empty() ? L"" : L"_") + part;
    return modifier.empty() ? out : out + L"@" + modifier;
}

std::wstring KelRmCultureOfGettext(const std::wstring& language)
{
    const size_t at = language.find(L'@');
    std::wstring out = language.substr(0, at);
    for (wchar_t& ch : out) {
        if (ch == L'_')
            ch = L'-';
    }
    if (at == std::wstring::npos)
        return out;
    const std::wstring modifier = language.substr(at + 1);
    // de_DE@euro names a currency of old, not another culture.
    if (SameNoCase(modifier, L"euro"))
        return out;
    for (const auto& m : kModifiers) {
        if (!SameNoCase(modifier, m.modifier))
            continue;
        if (!m.script) {
            // ca@valencia is Catalan of Spain's Valencian variant.
            if (out.find(L'-') == std::wstring::npos && SameNoCase(out, L"ca"))
                out += L"-ES";
            return out + L"-" + m.subtag;
        }
        const size_t dash = out.find(L'-');
        return dash == std::wstring::npos ? out + L"-" + m.subtag
                                          : out.substr(0, dash) + L"-" + m.subtag + out.substr(dash);
    }
    // A modifier without a culture subtag stays, so that the name is refused
    // with it rather than taken for another culture.
    return out + L"@" + modifier;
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
            // Both digits must exist and be hexadecimal before stoi sees them, since it throws on
            // text that holds no number. A place that ends in "%4" gives an empty result.
            if (i + 2 >= bytes.size() || !isxdigit(static_cast<unsigned char>(bytes[i + 1])) ||
                !isxdigit(static_cast<unsigned char>(bytes[i + 2])))
                return std::wstring();
            out += static_cast<char>(std::stoi(bytes.substr(i + 1, 2), nullptr, 16));
            i += 2;
        }
    }
    // Escapes can spell bytes that are not UTF-8; that too ends in the empty result, which tells a
    // caller there is no context.
    try {
        return KelRmFromUtf8(out, L"", L"");
    } catch (const KelRmToolError&) {
        return std::wstring();
    }
}

/*
 * Finds the placeholders of a string in one pass from left to right and compares or lists them. At
 * each '%' the printf form is tried first, then a numbered insert, then an escape; a '%' that fits
 * none of them stays text. The comparison and the description both build on this scan and ignore
 * escapes, so the three functions agree on what a placeholder is.
 */
#include "Text/KelRmPlaceholders.h"

#include <set>
#include <utility>

namespace {

bool IsDigit(wchar_t ch)
{
    return ch >= L'0' && ch <= L'9';
}

bool StartsWith(const std::wstring& text, size_t pos, const wchar_t* prefix)
{
    // pos may equal text.size(), which compares an empty rest and gives false; beyond that compare
    // would throw.
    return text.compare(pos, std::char_traits<wchar_t>::length(prefix), prefix) == 0;
}

// Skips a width or a precision at text[i]: digits, or a '*' that takes an
// argument of its own and so becomes part of the placeholder's type.
void SkipCount(const std::wstring& text, size_t& i, std::wstring& stars)
{
    if (i < text.size() && text[i] == L'*') {
        stars += L'*';
        ++i;
        return;
    }
    while (i < text.size() && IsDigit(text[i]))
        ++i;
}

// Tries a printf conversion at text[pos] == '%'. On success fills p.
bool ScanPrintf(const std::wstring& text, size_t pos, KelRmPlaceholder& p)
{
    size_t i = pos + 1;
    std::wstring stars;
    while (i < text.size() && std::wstring(L"-+#0'").find(text[i]) != std::wstring::npos)
        ++i;
    SkipCount(text, i, stars);
    if (i < text.size() && text[i] == L'.') {
        ++i;
        SkipCount(text, i, stars);
    }
    // The first match wins, so a longer modifier must stand before its own prefix: with "I" ahead
    // of "I64", "%I64u" would stop at the '6' and fail.
    static const wchar_t* const kLengths[] = {L"I64", L"I32", L"hh", L"ll", L"h", L"l", L"L",
                                              L"I",   L"w",   L"z",  L"j",  L"t", L"q"};
    std::wstring lengthModifier;
    for (const wchar_t* m : kLengths) {
        if (StartsWith(text, i, m)) {
            lengthModifier = m;
            i += lengthModifier.size();
            break;
        }
    }
    // 'n' is left out on purpose: in these strings %n is FormatMessageW's line break.
    if (i >= text.size() || std::wstring(L"diouxXeEfFgGaAcCsSpZ").find(text[i]) == std::wstring::npos)
        return false;
    p.kind = KelRmPlaceholder::Kind::Printf;
    p.pos = pos;
    p.length = i + 1 - pos;
    p.number = 0;
    // Flags and numeric widths are left out, stars are kept: "%-*.3ld" gives type "*ld" and length
    // 7.
    p.type = stars + lengthModifier + text[i];
    return true;
}

}  // namespace

std::vector<KelRmPlaceholder> KelRmScanPlaceholders(const std::wstring& text)
{
    std::vector<KelRmPlaceholder> result;
    size_t i = 0;
    while (i < text.size()) {
        if (text[i] != L'%' || i + 1 >= text.size()) {
            ++i;
            continue;
        }
        KelRmPlaceholder p;
        wchar_t next = text[i + 1];
        // p is written only on success, so a failed try leaves it at its defaults for the branches
        // below.
        if (ScanPrintf(text, i, p)) {
            // taken as printf
        } else if (next >= L'1' && next <= L'9') {
            // Takes two digits at most: "%123" is insert 12 followed by the text "3".
            size_t j = i + 2;
            if (j < text.size() && IsDigit(text[j]))
                ++j;
            p.kind = KelRmPlaceholder::Kind::Insert;
            p.pos = i;
            p.number = std::stoi(text.substr(i + 1, j - i - 1));
            p.type = L"s";
            if (j < text.size() && text[j] == L'!') {
                // For "%1!d!" the closing '!' is at offset 4, which gives type "d" and length 5.
                // Without a closing '!' the type stays "s" and the '!' is ordinary text.
                size_t close = text.find(L'!', j + 1);
                if (close != std::wstring::npos) {
                    p.type = text.substr(j + 1, close - j - 1);
                    j = close + 1;
                }
            }
            p.length = j - i;
        } else if (std::wstring(L"%n0.! rt").find(next) != std::wstring::npos) {
            p.kind = KelRmPlaceholder::Kind::Escape;
            p.pos = i;
            p.length = 2;
        } else {
            ++i;  // a lone '%' is text
            continue;
        }
        result.push_back(p);
        // The length is at least 2, so the scan moves past the whole placeholder: in "%%d" the
        // second '%' cannot start a "%d".
        i += p.length;
    }
    return result;
}

bool KelRmSamePlaceholders(const std::wstring& reference, const std::wstring& translation)
{
    // The set makes "%1 %2" equal to "%2 %1 %1", and "%1" equal to "%1!s!"; the vector keeps "%s
    // %d" different from "%d %s".
    auto split = [](const std::wstring& text) {
        std::set<std::pair<int, std::wstring>> inserts;
        std::vector<std::wstring> conversions;
        for (const KelRmPlaceholder& p : KelRmScanPlaceholders(text)) {
            if (p.kind == KelRmPlaceholder::Kind::Insert)
                inserts.insert(std::make_pair(p.number, p.type));
            else if (p.kind == KelRmPlaceholder::Kind::Printf)
                conversions.push_back(p.type);
        }
        return std::make_pair(inserts, conversions);
    };
    return split(reference) == split(translation);
}

std::wstring KelRmDescribePlaceholders(const std::wstring& text)
{
    std::wstring out;
    for (const KelRmPlaceholder& p : KelRmScanPlaceholders(text)) {
        if (p.kind == KelRmPlaceholder::Kind::Escape)
            continue;
        if (!out.empty())
            out += L' ';
        out += text.substr(p.pos, p.length);
    }
    return out;
}

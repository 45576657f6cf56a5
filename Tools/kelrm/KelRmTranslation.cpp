/*
 * Pairs reference strings with their translations and carries them to and from translators' files.
 * On the way out, two string maps become a list of units, doubtful ones marked fuzzy, and the
 * chosen format decides which writer gets them. On the way in, the content of the file, not its
 * name, picks the parser. The rest are helpers for notes, language names and strict UTF-8
 * decoding.
 */
#include "KelRmTranslation.h"

#include "KelRmPlaceholders.h"
#include "KelRmPoFile.h"
#include "KelRmToolText.h"
#include "KelRmXliffFile.h"

#include "KelRmFiles.h"

// Gives one unit per reference string; translations of ids the reference lacks are dropped. A
// previous map holds the reference the translation was made from. If id 101 was `Open` there and
// is `Open file` now, the old target is kept but marked fuzzy, with `Open` as previousSource.
std::vector<KelRmTranslationUnit> KelRmBuildUnits(const KelRmStringMap& reference, const KelRmStringMap& translation,
                                                 const KelRmStringMap* previous)
{
    std::vector<KelRmTranslationUnit> units;
    for (const auto& ref : reference) {
        KelRmTranslationUnit unit;
        unit.id = ref.first;
        unit.source = ref.second;
        auto tr = translation.find(ref.first);
        if (tr != translation.end()) {
            if (previous == nullptr) {
                unit.target = tr->second;
            } else {
                auto old = previous->find(ref.first);
                // New since the translation was made: what it holds for the id belongs to something else.
                if (old != previous->end()) {
                    unit.target = tr->second;
                    if (old->second != ref.second) {
                        unit.fuzzy = true;
                        unit.previousSource = old->second;
                    }
                }
            }
        }
        // A translation that would not pass import's check (or msgfmt's) goes
        // out for review rather than as done.
        if (!unit.target.empty() && !unit.fuzzy && !KelRmTranslationFits(unit.source, unit.target))
            unit.fuzzy = true;
        units.push_back(unit);
    }
    return units;
}

bool KelRmTranslationFits(const std::wstring& source, const std::wstring& translation)
{
    // A source that starts or ends with a line break needs a translation that does the same, and
    // the other way round. Empty text counts as having none.
    auto breaks = [](const std::wstring& text, bool front) {
        return !text.empty() && (front ? text.front() : text.back()) == L'\n';
    };
    return KelRmSamePlaceholders(source, translation) && breaks(source, true) == breaks(translation, true) &&
           breaks(source, false) == breaks(translation, false) && translation.size() <= kKelRmMaxEntry;
}

std::vector<std::wstring> KelRmTranslatorNotes(const std::wstring& source)
{
    std::vector<std::wstring> notes;
    std::wstring keep = KelRmDescribePlaceholders(source);
    // The note on placeholders appears only when the source has some; the length limit is given
    // for every string.
    if (!keep.empty())
        notes.push_back(L"keep: " + keep);
    notes.push_back(L"at most " + KelRmNumber(static_cast<long long>(kKelRmMaxEntry)) + L" UTF-16 units");
    return notes;
}

std::string KelRmWriteTranslation(const KelRmTranslation& translation, KelRmTranslationFormat format)
{
    return format == KelRmTranslationFormat::Po ? KelRmWritePo(translation) : KelRmWriteXliff(translation);
}

KelRmTranslation KelRmReadTranslation(const std::wstring& path)
{
    std::string bytes = KelRmReadFileBytes(path);
    // The byte order mark and leading blanks are skipped only to find the first telling character;
    // the parser still gets all the bytes.
    size_t i = bytes.compare(0, 3, "\xEF\xBB\xBF") == 0 ? 3 : 0;
    while (i < bytes.size() && (bytes[i] == ' ' || bytes[i] == '\t' || bytes[i] == '\r' || bytes[i] == '\n'))
        ++i;
    if (i < bytes.size() && bytes[i] == '<')
        return KelRmParseXliff(bytes, path);
    // PO text starts with a `#` comment or a keyword such as msgid. An empty or blank file matches
    // neither format and ends in the error below.
    if (i < bytes.size() && (bytes[i] == '#' || bytes.compare(i, 3, "msg") == 0))
        return KelRmParsePo(bytes, path);
    throw KelRmToolError{path, L"neither a PO nor an XLIFF file"};
}

// `sr-Latn-RS` becomes `sr_Latn_RS`; only the separator changes.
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

std::wstring KelRmFromUtf8(const std::string& bytes, const std::wstring& path, const std::wstring& where)
{
    // MultiByteToWideChar fails on a length of zero, so empty text would otherwise be reported as
    // not being UTF-8.
    if (bytes.empty())
        return std::wstring();
    // The flag makes malformed bytes fail instead of being replaced. Because the length is passed
    // explicitly, n counts no terminator and embedded nulls survive.
    int n = MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, bytes.data(), static_cast<int>(bytes.size()), nullptr,
                                0);
    if (n <= 0)
        throw KelRmToolError{path, where + L": text is not UTF-8"};
    std::wstring out(static_cast<size_t>(n), L'\0');
    MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, bytes.data(), static_cast<int>(bytes.size()), &out[0], n);
    return out;
}

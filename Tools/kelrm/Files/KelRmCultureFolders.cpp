/*
 * Finds the culture folders under a folder that hold a given file, and converts between culture
 * names and Windows language numbers. KelRmListCultureFolders builds a sorted list,
 * KelRmTakeReference takes one entry out of such a list, and KelRmEachCultureFolder walks one and
 * collects the names that are no cultures. The remaining functions choose and name the language of
 * a DLL's tables and parse a language option. A language of 0 from KelRmCultureLanguage means "not
 * a culture", and both the listing and the option parsing rely on that.
 */
#include "Files/KelRmCultureFolders.h"

#include "Files/KelRmFiles.h"
#include "Text/KelRmToolText.h"

#include <algorithm>
#include <cwchar>

bool KelRmLessNoCase(const std::wstring& a, const std::wstring& b)
{
    int c = CompareStringOrdinal(a.c_str(), static_cast<int>(a.size()), b.c_str(), static_cast<int>(b.size()), TRUE);
    if (c != CSTR_EQUAL)
        return c == CSTR_LESS_THAN;
    // Names that differ only in case still get a fixed order, by code unit: "DE" comes before
    // "de".
    return a < b;
}

bool KelRmEqualNoCase(const std::wstring& a, const std::wstring& b)
{
    // An ordinal comparison does not depend on the user's locale, so "I" and "i" match under
    // Turkish settings too.
    return CompareStringOrdinal(a.c_str(), static_cast<int>(a.size()), b.c_str(), static_cast<int>(b.size()), TRUE) ==
           CSTR_EQUAL;
}

bool KelRmIsPseudoCulture(const std::wstring& culture)
{
    return KelRmEqualNoCase(culture, L"qps-ploc") || KelRmEqualNoCase(culture, L"qps-ploca") ||
           KelRmEqualNoCase(culture, L"qps-plocm");
}

LANGID KelRmCultureLanguage(const std::wstring& culture)
{
    if (culture.empty())
        return 0;
    // The pseudo-locales the manager loads and pseudo makes DLLs for, with
    // the languages Windows gives them, whether or not the system here
    // knows them.
    static const struct
    {
        // KelRmLanguageName holds the same three pairs the other way round; a change here needs
        // the same change there, or names and numbers no longer convert back.
        const wchar_t* name;
        LANGID language;
    } pseudo[] = {{L"qps-ploc", 0x0501}, {L"qps-ploca", 0x05FE}, {L"qps-plocm", 0x09FF}};
    for (const auto& p : pseudo)
        if (KelRmEqualNoCase(culture, p.name))
            return p.language;
    // Neutral cultures ("de") are cultures too: the manager searches their folders.
    LCID lcid = LocaleNameToLCID(culture.c_str(), LOCALE_ALLOW_NEUTRAL_NAMES);
    // Names the system does not know come back as 0 or as the "custom" locales.
    if (lcid == 0 || lcid == LOCALE_CUSTOM_UNSPECIFIED || lcid == LOCALE_CUSTOM_DEFAULT ||
        lcid == LOCALE_CUSTOM_UI_DEFAULT)
        return 0;
    // Keeps the low 16 bits and drops the sort order: "de-DE" gives 0x0407, the neutral "de" gives
    // 0x0007.
    return LANGIDFROMLCID(lcid);
}

std::wstring KelRmLanguageName(LANGID language)
{
    switch (language) {
    case 0x0501:
        return L"qps-ploc";
    case 0x05FE:
        return L"qps-ploca";
    case 0x09FF:
        return L"qps-plocm";
    }
    wchar_t name[LOCALE_NAME_MAX_LENGTH] = {};
    // Without LOCALE_ALLOW_NEUTRAL_NAMES a neutral number comes back under a regional name, 0x0007
    // as "de-DE"; KelRmTableLanguageName cuts that back.
    if (language != 0 && LCIDToLocaleName(MAKELCID(language, SORT_DEFAULT), name, LOCALE_NAME_MAX_LENGTH, 0) > 0)
        return name;
    return KelRmHexNumber(language, 4);
}

std::vector<KelRmCultureFolder> KelRmListCultureFolders(const std::wstring& folder, const std::wstring& fileName)
{
    // Checked up front so that a wrong path is reported as an error and does not look like a
    // folder without cultures.
    DWORD attributes = GetFileAttributesW(KelRmLongPath(folder).c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES)
        throw KelRmToolError{folder, L"folder not found"};
    if (!(attributes & FILE_ATTRIBUTE_DIRECTORY))
        throw KelRmToolError{folder, L"is a file, not a folder"};

    std::vector<KelRmCultureFolder> result;
    WIN32_FIND_DATAW data;
    HANDLE find = FindFirstFileW(KelRmLongPath(KelRmJoinPath(folder, L"*")).c_str(), &data);
    if (find == INVALID_HANDLE_VALUE)
        return result;
    do {
        std::wstring name = data.cFileName;
        if (!(data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) || name == L"." || name == L"..")
            continue;
        KelRmCultureFolder entry;
        entry.name = name;
        entry.file = KelRmJoinPath(KelRmJoinPath(folder, name), fileName);
        DWORD dll = GetFileAttributesW(KelRmLongPath(entry.file).c_str());
        // A folder without the file is left out altogether, whether or not its name is a culture.
        if (dll == INVALID_FILE_ATTRIBUTES)
            continue;
        // The name is judged first, so an unknown name is NotACulture even if its DLL path is a
        // folder. Such entries stay in the list, where KelRmEachCultureFolder reports them as
        // skipped.
        if (KelRmCultureLanguage(name) == 0)
            entry.kind = KelRmCultureFolder::Kind::NotACulture;
        else if (dll & FILE_ATTRIBUTE_DIRECTORY)
            entry.kind = KelRmCultureFolder::Kind::DllIsFolder;
        result.push_back(entry);
    } while (FindNextFileW(find, &data));
    FindClose(find);
    std::sort(result.begin(), result.end(),
              [](const KelRmCultureFolder& a, const KelRmCultureFolder& b) { return KelRmLessNoCase(a.name, b.name); });
    return result;
}

KelRmCultureFolder KelRmTakeReference(std::vector<KelRmCultureFolder>& folders, const std::wstring& folder,
                                      const std::wstring& fileName, const std::wstring& culture)
{
    // Only entries of kind Culture qualify: if the DLL path of the reference culture is a folder,
    // the error below is thrown as well.
    auto it = std::find_if(folders.begin(), folders.end(), [&](const KelRmCultureFolder& c) {
        return c.kind == KelRmCultureFolder::Kind::Culture && KelRmEqualNoCase(c.name, culture);
    });
    if (it == folders.end())
        throw KelRmToolError{KelRmJoinPath(KelRmJoinPath(folder, culture), fileName),
                             L"file not found (the reference culture's DLL)"};
    // Copied before erase, which invalidates the iterator.
    KelRmCultureFolder reference = *it;
    folders.erase(it);
    return reference;
}

LANGID KelRmTableLanguage(LANGID wanted, const std::vector<LANGID>& present)
{
    if (std::find(present.begin(), present.end(), wanted) != present.end())
        return wanted;
    // The neutral form keeps the primary language and clears the sublanguage: 0x0407 becomes
    // 0x0007.
    const LANGID neutral = MAKELANGID(PRIMARYLANGID(wanted), SUBLANG_NEUTRAL);
    if (neutral != wanted && std::find(present.begin(), present.end(), neutral) != present.end())
        return neutral;
    // Also returned when neither language is present, so the result alone does not prove that
    // tables exist.
    return wanted;
}

std::wstring KelRmTableLanguageName(LANGID language)
{
    std::wstring name = KelRmLanguageName(language);
    // "de-DE" for 0x0007 becomes "de"; a name without a hyphen stays whole. The pseudo languages
    // have a sublanguage other than neutral, so "qps-ploc" is not cut.
    if (SUBLANGID(language) == SUBLANG_NEUTRAL && PRIMARYLANGID(language) != LANG_NEUTRAL)
        name = name.substr(0, name.find(L'-'));
    return name;
}

std::wstring KelRmTableLanguageNote(LANGID wanted, LANGID taken)
{
    // The system names a neutral language by a regional culture of it: say which it is.
    const std::wstring name = KelRmTableLanguageName(taken);
    return L"no tables in " + KelRmLanguageName(wanted) + L": those of the neutral language " + name + L" (" +
           KelRmHexNumber(taken, 4) + L"), as the loader takes them";
}

LANGID KelRmLanguageOption(const std::wstring& text)
{
    wchar_t* end = nullptr;
    // Base 0 takes "1031" and "0x407" alike, and reads a leading zero as octal. Trailing
    // characters or a value above 0xFFFF send the text on to the culture names. A plain "0" is
    // accepted as a number, whereas a name that yields 0 is an error.
    unsigned long number = std::wcstoul(text.c_str(), &end, 0);
    if (!text.empty() && end != nullptr && *end == L'\0' && number <= 0xFFFF)
        return static_cast<LANGID>(number);
    LANGID language = KelRmCultureLanguage(text);
    if (language == 0)
        throw KelRmToolError{L"",
                             L"option --language: '" + text + L"' is neither a culture name nor a language number"};
    return language;
}

void KelRmEachCultureFolder(const wchar_t* command, const std::vector<KelRmCultureFolder>& folders,
                            std::vector<std::wstring>& skipped,
                            const std::function<void(const KelRmCultureFolder& folder, size_t i)>& visit)
{
    // i counts skipped entries too, so it stays a valid index into folders for visit, and the
    // progress numbers can have gaps.
    for (size_t i = 0; i < folders.size(); ++i) {
        const KelRmCultureFolder& f = folders[i];
        if (f.kind == KelRmCultureFolder::Kind::NotACulture) {
            skipped.push_back(f.name);
            continue;
        }
        if (KelRmShowProgress()) {
            KelRmErr() << L"kelrm " << command << L": [" << (i + 1) << L"/" << folders.size() << L"] " << f.name
                       << L"\n";
            KelRmErr().Flush();
        }
        // Entries of kind DllIsFolder arrive here as well, so visit has to look at the kind before
        // it opens the file.
        visit(f, i);
    }
}

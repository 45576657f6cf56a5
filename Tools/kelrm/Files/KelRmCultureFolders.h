// The culture folders of a module: F\<culture>\<B>Res.dll, as coverage,
// export and diff walk them.
#pragma once

#include <windows.h>

#include <functional>
#include <string>
#include <vector>

// The culture the others are compared with when none is named (--reference,
// --source-language, a record that names none).
inline constexpr wchar_t kKelRmDefaultReference[] = L"en-US";

struct KelRmCultureFolder
{
    enum class Kind
    {
        Culture,      // a culture's folder holding the DLL
        NotACulture,  // holds the DLL, but its name is no culture: not one of the module's cultures
        DllIsFolder   // named as a culture, but where the DLL belongs there is a folder
    };
    Kind kind = Kind::Culture;
    std::wstring name;  // the folder's name
    std::wstring file;  // the DLL's path
};

// Every folder under folder that holds fileName (as a file or a folder), by
// name. Throws KelRmToolError when folder is missing or a file.
std::vector<KelRmCultureFolder> KelRmListCultureFolders(const std::wstring& folder, const std::wstring& fileName);

// Walks folders as the commands that check every culture do: a folder whose
// name is no culture goes to skipped; each other one gets a progress line on
// stderr ("kelrm <command>: [i/n] <culture>", where asked for) and then
// visit(folder, i), a folder where the DLL should be included (the caller
// reports it).
void KelRmEachCultureFolder(const wchar_t* command, const std::vector<KelRmCultureFolder>& folders,
                            std::vector<std::wstring>& skipped,
                            const std::function<void(const KelRmCultureFolder& folder, size_t i)>& visit);

// Takes the reference culture's entry out of folders (found without regard
// to case). Throws KelRmToolError naming the file it expected when there is none.
KelRmCultureFolder KelRmTakeReference(std::vector<KelRmCultureFolder>& folders, const std::wstring& folder,
                                      const std::wstring& fileName, const std::wstring& culture);

// The language of a culture name as string tables store it; 0 when the name
// is not a culture. The pseudo-locales (qps-ploc, qps-ploca, qps-plocm) are
// cultures, with the languages Windows gives them.
LANGID KelRmCultureLanguage(const std::wstring& culture);

// A pseudo-locale's name: its DLLs are copies of the reference in the
// reference's languages.
bool KelRmIsPseudoCulture(const std::wstring& culture);

// A table language as a culture name ("de-DE"), or its number when it has none.
std::wstring KelRmLanguageName(LANGID language);

// The value of a --language option: a culture name (de-DE) or a language
// number (0x0407, 1031). Throws a usage error naming the option otherwise.
LANGID KelRmLanguageOption(const std::wstring& text);

// The language a DLL's resources are read in for wanted, among the
// languages present: wanted itself, else its neutral language (de, 0x0007,
// for de-DE) as the loader falls back to it; wanted when neither is present.
LANGID KelRmTableLanguage(LANGID wanted, const std::vector<LANGID>& present);
// A table language for people: its culture name, or for a neutral language
// (0x0007) the language alone ("de"), which the system names by a region.
std::wstring KelRmTableLanguageName(LANGID language);
// What a command says when it took taken for wanted: "no tables in de-DE:
// those of the neutral language de (0x0007), as the loader takes them".
std::wstring KelRmTableLanguageNote(LANGID wanted, LANGID taken);

// Culture names compare without regard to case (de-de is de-DE).
bool KelRmEqualNoCase(const std::wstring& a, const std::wstring& b);
bool KelRmLessNoCase(const std::wstring& a, const std::wstring& b);

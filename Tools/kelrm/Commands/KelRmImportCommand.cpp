// kelrm import: a translated resource DLL from a translation file and the
// reference DLL, without a resource compiler.
#include "Commands/KelRmCommands.h"

#include "CommandLine/KelRmCommandLine.h"
#include "Files/KelRmCultureFolders.h"
#include "Files/KelRmFiles.h"
#include "Formats/KelRmTranslationFile.h"
#include "Image/KelRmDllWriter.h"
#include "Image/KelRmStringTable.h"
#include "Text/KelRmPlaceholders.h"
#include "Text/KelRmToolText.h"

#include <map>

namespace {

struct Mismatch
{
    UINT id;
    size_t line;
    std::wstring reference;
    std::wstring translation;
};

}  // namespace

const KelRmCommandSpec kKelRmImportSpec = {
    L"import",
    {L"FILE"},
    L"the translated DLL from a PO or XLIFF file",
    {
        {L"template", L"REFERENCE.dll", L"the reference DLL the translation is a copy of", KelRmOption::Use::Required,
         1},
        {L"out", L"OUT.dll", L"the DLL to write", KelRmOption::Use::Required, 1},
        {L"untranslated", L"omit", L"leave out what has no usable translation", KelRmOption::Use::Optional, 1},
        {L"force", nullptr, L"write even when inserts or conversions differ", KelRmOption::Use::Optional, 1},
        {L"language", L"C", L"the translation's culture (default: FILE's own)", KelRmOption::Use::Optional, 1},
    },
    L"Builds the resource DLL of a translation: a copy of the reference DLL with\n"
    L"every other resource kept and its string tables replaced by tables in the\n"
    L"translation's language. FILE is a PO or an XLIFF file (recognised by its\n"
    L"content); its Language header or target-language names the culture, or\n"
    L"--language does.\n"
    L"\n"
    L"Untranslated entries, entries to review (PO fuzzy, XLIFF needs-... states or\n"
    L"approved=\"no\") and entries whose source text is no longer the reference's\n"
    L"take the reference text, as gettext falls back to the source; with\n"
    L"--untranslated omit they are left out. Ids the reference does not have are\n"
    L"ignored. The template's string tables in every language are removed: the\n"
    L"loader would otherwise pick them over the translation's for some users.\n",
    L"A translation whose FormatMessage inserts or printf conversions differ from\n"
    L"the reference's is reported per id and nothing is written (exit 1), unless\n"
    L"--force. OUT.dll is written to a temporary name beside it and renamed when\n"
    L"complete; it may not be the template or FILE.\n"};

int KelRmImportCommand(const KelRmArgs& args)
{
    KelRmCommandLine cmd(args, kKelRmImportSpec);
    if (cmd.Help()) {
        KelRmOut() << KelRmCommandHelp(kKelRmImportSpec);
        return 0;
    }
    cmd.ExpectPositionals(1, L"the translation file (PO or XLIFF)");
    const std::wstring& path = cmd.Positionals()[0];
    std::wstring templatePath = cmd.Required(L"template");
    std::wstring out = cmd.Required(L"out");
    std::wstring untranslated = cmd.Value(L"untranslated", L"reference");
    if (untranslated != L"omit" && untranslated != L"reference")
        throw KelRmToolError{L"", L"option --untranslated takes 'omit' or 'reference', not '" + untranslated + L"'"};
    const bool omit = untranslated == L"omit";
    KelRmRefuseOverwrite(templatePath, out);
    KelRmRefuseOverwrite(path, out);

    KelRmTranslation translation = KelRmReadTranslation(path);
    std::wstring culture = cmd.Has(L"language") ? cmd.Value(L"language") : translation.culture;
    if (culture.empty())
        throw KelRmToolError{path, L"names no language (PO Language header, XLIFF target-language); give --language"};
    LANGID language = KelRmCultureLanguage(culture);
    if (language == 0)
        throw KelRmToolError{cmd.Has(L"language") ? std::wstring() : path, L"'" + culture + L"' is not a culture name"};

    std::vector<KelRmStringBlock> templateBlocks;
    KelRmStringMap reference;
    {
        KelRmResourceImage image(templatePath);
        reference = image.ReadStrings();
        templateBlocks = image.ReadAllBlocks();
    }

    std::map<UINT, const KelRmTranslationUnit*> units;
    for (const KelRmTranslationUnit& unit : translation.units)
        units[unit.id] = &unit;

    KelRmStringMap result;
    std::vector<Mismatch> mismatches;
    std::vector<const KelRmTranslationUnit*> tooLong;
    size_t translated = 0, review = 0, stale = 0, missing = 0, unknown = 0;
    for (const auto& ref : reference) {
        auto it = units.find(ref.first);
        const KelRmTranslationUnit* unit = it != units.end() ? it->second : nullptr;
        bool use = unit != nullptr && !unit->target.empty() && !unit->fuzzy;
        // A source that is no longer the reference's: the translation says something else.
        if (use && unit->source != ref.second) {
            use = false;
            ++stale;
        } else if (unit == nullptr || unit->target.empty()) {
            ++missing;
        } else if (!use) {
            ++review;
        }
        if (!use) {
            if (!omit)
                result[ref.first] = ref.second;
            continue;
        }
        if (!KelRmSamePlaceholders(ref.second, unit->target))
            mismatches.push_back(Mismatch{ref.first, unit->line, KelRmDescribePlaceholders(ref.second),
                                          KelRmDescribePlaceholders(unit->target)});
        if (unit->target.size() > kKelRmMaxEntry)
            tooLong.push_back(unit);
        result[ref.first] = unit->target;
        ++translated;
    }
    for (const KelRmTranslationUnit& unit : translation.units)
        unknown += reference.count(unit.id) == 0 ? 1 : 0;

    KelRmStream& err = KelRmErr();
    for (const KelRmTranslationUnit* unit : tooLong)
        err << L"kelrm import: " << path << L": line " << unit->line << L": id " << unit->id << L": "
            << unit->target.size() << L" UTF-16 units, more than a table entry holds (" << kKelRmMaxEntry << L")\n";
    for (const Mismatch& m : mismatches)
        err << L"kelrm import: " << path << L": line " << m.line << L": id " << m.id
            << L": inserts differ: reference \"" << KelRmEscapeForTable(m.reference) << L"\"  translation \""
            << KelRmEscapeForTable(m.translation) << L"\"\n";
    if (!tooLong.empty() || (!mismatches.empty() && !cmd.Flag(L"force"))) {
        err << L"kelrm import: nothing written";
        if (tooLong.empty())
            err << L" (--force writes the translations as they are)";
        err << L"\n";
        return 1;
    }
    if (result.empty())
        throw KelRmToolError{path, L"no string would be written (every entry untranslated, with --untranslated omit)"};

    KelRmWriteStringDll(templatePath, out, templateBlocks, KelRmBlocksOf(result, language));

    if (!KelRmQuiet()) {
        KelRmOut() << L"import: " << result.size() << L" strings in " << KelRmLanguageName(language) << L" ("
                   << translated << L" translated, " << review << L" to review, " << stale
                   << L" with a changed source, " << missing << L" untranslated"
                   << (omit ? L", left out" : L", as the reference text") << L")";
        if (unknown > 0)
            KelRmOut() << L"; " << unknown << L" ids not in the template ignored";
        if (!mismatches.empty())
            KelRmOut() << L"; " << mismatches.size() << L" with differing inserts written (--force)";
        KelRmOut() << L" -> " << out << L"\n";
    }
    return 0;
}

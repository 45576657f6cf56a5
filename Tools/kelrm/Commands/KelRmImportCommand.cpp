// kelrm import: a translated resource DLL from a translation file and the
// reference DLL, without a resource compiler.
#include "Commands/KelRmCommands.h"

#include "CommandLine/KelRmCommandLine.h"
#include "Decisions/KelRmImportMerge.h"
#include "Decisions/KelRmMessageChecks.h"
#include "Decisions/KelRmMessageUnits.h"
#include "Decisions/KelRmResourceUnits.h"
#include "Files/KelRmCultureFolders.h"
#include "Files/KelRmFiles.h"
#include "Formats/KelRmTranslationFile.h"
#include "Image/KelRmDllWriter.h"
#include "Image/KelRmResourceEntries.h"
#include "Image/KelRmSourceRecord.h"
#include "Image/KelRmStringTable.h"
#include "Text/KelRmToolText.h"

#include <set>

namespace {

// The culture a file's name spells: de-DE.po, de_DE.xlf, ToolDemo.de-DE.po;
// empty when it spells none.
std::wstring CultureOfFileName(const std::wstring& path)
{
    // Both separators count, so C:\po\ToolDemo.de-DE.po first becomes ToolDemo.de-DE.po, then
    // loses its extension and at last everything up to the remaining dot, which leaves de-DE.
    size_t slash = path.find_last_of(L"\\/");
    std::wstring name = slash == std::wstring::npos ? path : path.substr(slash + 1);
    size_t dot = name.find_last_of(L'.');
    if (dot != std::wstring::npos)
        name.erase(dot);
    // Searched again in the name without its extension: de-DE has no dot left and stays whole,
    // while ToolDemo.de-DE is cut to de-DE.
    dot = name.find_last_of(L'.');
    if (dot != std::wstring::npos)
        name.erase(0, dot + 1);
    std::wstring culture = KelRmCultureOfGettext(name);
    // A result without a hyphen is turned down even when it has a LANGID, so a short file name
    // does not choose a language by chance; the caller then asks for --language.
    return culture.find(L'-') != std::wstring::npos && KelRmCultureLanguage(culture) != 0 ? culture : std::wstring();
}

}  // namespace

// Parser and help text both work from this declaration. The option names must stay the same as the
// strings KelRmImportCommand asks for, and the help spells out the order of culture sources and
// the refusals coded below, so a change to either belongs in both.
const KelRmCommandDecl kKelRmImportDecl = {
    L"import",
    {L"FILE"},
    L"the translated DLL from a PO or XLIFF file",
    {
        {L"template", L"REFERENCE.dll", L"the reference DLL the translation is a copy of", KelRmOption::Use::Required,
         1},
        {L"out", L"OUT.dll", L"the DLL to write", KelRmOption::Use::Required, 1, L"-o"},
        {L"untranslated", L"omit", L"leave out what has no usable translation", KelRmOption::Use::Optional, 1},
        {L"force", nullptr, L"write despite differing inserts, unmatched entries", KelRmOption::Use::Optional, 1},
        {L"language", L"C", L"the culture (default: FILE's own)", KelRmOption::Use::Optional, 1, L"-l"},
        {L"keep-languages", nullptr, L"keep the template's texts in other languages", KelRmOption::Use::Optional, 1},
    },
    L"Builds the resource DLL of a translation: a copy of the reference DLL with\n"
    L"every other resource kept and its string tables replaced by tables in the\n"
    L"translation's language. FILE is a PO or an XLIFF file (recognised by its\n"
    L"content), - for standard input. The culture is --language, else the file's\n"
    L"Language header or target-language, else its name (de-DE.po, de_DE.po).\n"
    L"A PO file in another charset than UTF-8 is converted (the summary names it);\n"
    L"a plural entry (msgid_plural, an XLIFF group of x-gettext-plurals) becomes\n"
    L"the reference's plural message again with the culture's categories (one\n"
    L"whose reference text is no such message is left out with a warning).\n"
    L"\n"
    L"Untranslated entries, entries to review (PO fuzzy, XLIFF needs-... states or\n"
    L"approved=\"no\") and entries whose source text is no longer the reference's\n"
    L"take the reference text, as gettext falls back to the source; with\n"
    L"--untranslated omit they are left out. The template's string tables and\n"
    L"texts in every language are removed (the summary counts those of other\n"
    L"languages): the loader would otherwise pick them over the translation's for\n"
    L"some users; --keep-languages keeps those of every other language than the\n"
    L"translation's, for a DLL that serves several. A text's place is read from\n"
    L"the PO entry's \"#: file:place\" reference in kelrm's form or\n"
    L"translate-toolkit's (file:menu+137+item+32784), which wins over a msgctxt\n"
    L"that says otherwise, else from msgctxt; an entry with several references\n"
    L"goes to each place.\n"
    L"\n"
    L"The {kinds} are written with their\n"
    L"translated texts and every id, style, flag, position and size of the\n"
    L"reference's; the version texts and Translation move to the translation's\n"
    L"language. A text without a usable translation keeps the reference's.\n",
    L"A translation whose FormatMessage inserts or printf conversions differ from\n"
    L"the reference's is reported per id and nothing is written (exit 1), unless\n"
    L"--force; so is a hotkey '&' lost or doubled, two texts of one dialog or menu\n"
    L"level with one hotkey, and a changed accelerator part (\"\\tCtrl+O\"), unless\n"
    L"--force. So is what msgfmt --check refuses in a PO file that reads: a\n"
    L"msgid and msgstr of which only one begins or ends with a line break, and a\n"
    L"msgstr of a c-format entry in which a '%' starts no C conversion. So is an\n"
    L"entry that matches no text of the template (an id or a place it does not\n"
    L"have: a file of another DLL, or of an older reference), each named with its\n"
    L"line; --force leaves those out. So is a file of which not one entry has the\n"
    L"template's text at its place. OUT.dll is written to a temporary name\n"
    L"beside it and renamed when complete; it may not be the template or FILE.\n"};

// Works in phases: settle the options and the culture, read the template, merge the translation
// against it, print every finding, decide once whether to write, then assemble the resources and
// write them. Refused findings return 1 and leave OUT.dll alone; unusable input leaves as a
// KelRmToolError instead. Nothing before KelRmWriteResourceDll touches the output, so new checks
// belong ahead of that call.
int KelRmImportCommand(const KelRmArgs& args)
{
    KelRmCommandLine cmd(args, kKelRmImportDecl);
    // Answered before the positional and the required options are asked for, so help needs neither
    // FILE nor --template.
    if (cmd.Help()) {
        KelRmOut() << KelRmCommandHelp(kKelRmImportDecl);
        return 0;
    }
    // Has to come before the list is indexed, since element 0 of an empty list does not exist.
    cmd.ExpectPositionals(1, L"the translation file (PO or XLIFF)");
    const std::wstring& file = cmd.Positionals()[0];
    const std::wstring path = file == L"-" ? std::wstring(L"standard input") : file;
    std::wstring templatePath = cmd.Required(L"template");
    std::wstring out = cmd.Required(L"out");
    // The default is itself one of the two accepted words, so leaving the option out and giving
    // 'reference' take the same path, and a misspelt value is an error instead of a silent
    // fallback.
    std::wstring untranslated = cmd.Value(L"untranslated", L"reference");
    if (untranslated != L"omit" && untranslated != L"reference")
        throw KelRmToolError{L"", L"option --untranslated takes 'omit' or 'reference', not '" + untranslated + L"'"};
    const bool omit = untranslated == L"omit";
    // Both inputs are compared with the output before anything is read, so a mistaken -o ends the
    // command early.
    KelRmRefuseOverwrite(templatePath, out);
    KelRmRefuseOverwrite(file, out);

    KelRmTranslation translation = KelRmReadTranslation(file);
    for (const std::wstring& warning : translation.warnings)
        KelRmErr() << L"kelrm import: " << path << L": " << warning << L"\n";
    // The option wins over what the file says: with -l de-AT a file whose header names de-DE is
    // imported as de-AT. An empty result here is not yet an error, as the file name is tried next.
    std::wstring culture = cmd.Has(L"language") ? cmd.Value(L"language") : translation.culture;
    // What xliff2po writes names no Language: the file's own name may (de-DE.po, de_DE.po).
    if (culture.empty() && file != L"-")
        culture = CultureOfFileName(file);
    // Standard input has no file name to fall back on, so piped text that names no language needs
    // --language.
    if (culture.empty())
        throw KelRmToolError{path, L"names no language (PO Language header, XLIFF target-language, a file name such as "
                                   L"de-DE.po); give --language"};
    // A LANGID of 0 marks an unknown culture. The error carries the path only when the culture
    // came from the file or its name; with --language the option is at fault and the path stays
    // empty.
    LANGID language = KelRmCultureLanguage(culture);
    if (language == 0)
        throw KelRmToolError{cmd.Has(L"language") ? std::wstring() : path, L"'" + culture + L"' is not a culture name"};

    // Stays empty when the template has no string table, which is allowed as long as it has other
    // texts.
    KelRmStringMap reference;
    std::vector<KelRmResourceEntry> templateEntries;
    std::wstring templateVersion;
    {
        // The image lives only in this block, so it is gone before the same DLL is read again
        // below and later serves as the base of the output.
        KelRmResourceImage image(templatePath);
        if (image.HasStringTable())
            reference = image.ReadStrings();
        templateVersion = KelRmImageVersion(image);
    }
    templateEntries = KelRmReadTemplateResources(templatePath);
    // Two views of the template: templateEntries holds the stored languages and decides what is
    // kept, while textEntries has one entry per resource and is what gets read, merged and
    // translated.
    std::vector<KelRmResourceEntry> textEntries = KelRmOnePerResource(templateEntries);
    // Only a template with neither strings nor other texts is turned down; one with dialogs alone
    // passes.
    if (reference.empty() && textEntries.empty())
        throw KelRmToolError{templatePath, L"has no string table"};
    std::vector<KelRmResourceText> referenceTexts;
    // Caught only to put the template's path into the error; the reason is passed on as it is.
    try {
        referenceTexts = KelRmTextsOfAll(textEntries);
    } catch (const KelRmToolError& error) {
        throw KelRmToolError{templatePath, error.reason};
    }

    // Plural entries are messages again, in the culture's categories.
    for (const std::wstring& warning : KelRmMessagesFromImport(translation.units, reference, culture))
        KelRmErr() << L"kelrm import: " << path << L": " << warning << L"\n";
    // A translated message that would give no text (or a wrong one) is
    // refused as coverage would find it, unless --force.
    for (const KelRmTranslationUnit& unit : translation.units) {
        // Units that are not strings get end() and are skipped, as are those with an empty target,
        // a review mark or another source text: the reference text stands in for these, so their
        // translation needs no check. For a reference "Open %1", a unit made from "Open" is passed
        // over here and reported as a changed source later.
        auto ref = unit.IsString() ? reference.find(unit.id) : reference.end();
        if (ref == reference.end() || unit.target.empty() || unit.fuzzy || unit.source != ref->second)
            continue;
        for (const KelRmResourceFinding& f :
             KelRmCheckMessages({{KelRmNumber(unit.id), ref->second, unit.target}}, culture)) {
            // Findings of other checks are dropped here. Those kept join translation.faults, which
            // makes checksFail true, so a single one stops the write unless --force is given.
            if (f.check == L"messages")
                translation.faults.push_back(L"line " + KelRmNumber(static_cast<long long>(unit.line)) + L": id " +
                                             f.where + L": " + f.what);
        }
    }
    // The omit choice goes to the string merge alone. The resource merge on the next line has no
    // such parameter, so dialog and menu texts without a translation keep the reference's even
    // with --untranslated omit.
    const KelRmImportMerge merge = KelRmMergeImport(reference, translation.units, omit);
    const KelRmResourceMerge texts = KelRmMergeResourceImport(referenceTexts, translation.units);
    // Hotkey findings name a place but no line, so this map leads from a context back to its line
    // in the file. When two units share a context, the later one's line stays.
    std::map<std::wstring, size_t> lines;
    for (const KelRmTranslationUnit& unit : translation.units) {
        if (!unit.IsString())
            lines[unit.context] = unit.line;
    }
    // Entries that match no text of the template: a file of another DLL, or
    // of an older reference, or one whose places a tool lost. Each is named.
    std::set<std::wstring> referenceContexts;
    // Gathered in a set so that each unit's place can be looked up without walking all reference
    // texts again.
    for (const KelRmResourceText& t : referenceTexts)
        referenceContexts.insert(t.context);
    // Holds pointers into translation.units, so that vector must not grow, shrink or be reordered
    // until the reports below are done.
    std::vector<const KelRmTranslationUnit*> unmatched;
    for (const KelRmTranslationUnit& unit : translation.units) {
        // Strings are matched by id and other texts by context, without a look at the wording. A
        // unit with a known id but an outdated source is therefore not unmatched; it is counted as
        // a changed source.
        if (unit.IsString() ? reference.count(unit.id) == 0 : referenceContexts.count(unit.context) == 0)
            unmatched.push_back(&unit);
    }

    // The findings are all printed before the decision to refuse, so one run shows a translator
    // the whole list instead of the first problem.
    KelRmStream& err = KelRmErr();
    for (const KelRmImportTooLong& t : merge.tooLong)
        err << L"kelrm import: " << path << L": line " << t.line << L": id " << t.id << L": " << t.length
            << L" UTF-16 units, more than a table entry holds (" << kKelRmMaxEntry << L")\n";
    for (const KelRmImportMismatch& m : merge.mismatches)
        err << L"kelrm import: " << path << L": line " << m.line << L": id " << m.id
            << L": inserts differ: reference \"" << KelRmEscapeForTable(m.reference) << L"\"  translation \""
            << KelRmEscapeForTable(m.translation) << L"\"\n";
    for (const KelRmResourceMismatch& m : texts.mismatches)
        err << L"kelrm import: " << path << L": line " << m.line << L": " << m.context
            << L": inserts differ: reference \"" << KelRmEscapeForTable(m.reference) << L"\"  translation \""
            << KelRmEscapeForTable(m.translation) << L"\"\n";
    for (const KelRmResourceFinding& f : texts.hotkeys) {
        err << L"kelrm import: " << path << L": ";
        auto line = lines.find(f.where);
        if (line != lines.end() && line->second != 0)
            err << L"line " << line->second << L": ";
        err << f.where << L": " << f.what << L"\n";
    }
    // Made from another text than the reference's: named, so that a translator can look again.
    for (const std::vector<const KelRmTranslationUnit*>* changed : {&merge.changedSource, &texts.changedSource}) {
        // One loop serves strings and resource texts, which differ only in being named by id or by
        // context. A changed source does not stop the write by itself; it counts only toward
        // nothingFits below.
        for (const KelRmTranslationUnit* unit : *changed) {
            err << L"kelrm import: " << path << L": ";
            if (unit->line != 0)
                err << L"line " << unit->line << L": ";
            err << (unit->IsString() ? L"id " + KelRmNumber(unit->id) : unit->context)
                << L": translated from a source that is no longer the reference's (\""
                << KelRmEscapeForTable(unit->source) << L"\"): the reference text is written\n";
        }
    }
    for (const std::wstring& fault : translation.faults)
        err << L"kelrm import: " << path << L": " << fault << L"\n";
    for (const KelRmTranslationUnit* unit : unmatched) {
        err << L"kelrm import: " << path << L": ";
        if (unit->line != 0)
            err << L"line " << unit->line << L": ";
        err << (unit->IsString() ? L"id " + KelRmNumber(unit->id) : L"\"" + unit->context + L"\"") << L" (\""
            << KelRmEscapeForTable(unit->source) << L"\") matches no text of " << templatePath << L"\n";
    }
    // The total follows the single lines, so a reader can tell a few stray entries from a file
    // that belongs elsewhere.
    if (!unmatched.empty())
        err << L"kelrm import: " << path << L": " << unmatched.size() << L" of " << translation.units.size()
            << L" entries match no text of the template\n";
    // Not one entry has the template's text at its place: the ids of another
    // DLL's file met this one's by chance, and an import would write the
    // template's texts as they are.
    const size_t changed = merge.changedSource.size() + texts.changedSource.size();
    // With 10 entries, 4 unmatched and 6 changed make 10 and nothing fits; 4 and 5 make 9, so one
    // entry still fits. Requiring changed > 0 keeps an empty file out, where 0 >= 0 would hold,
    // and a file with only unmatched entries is stopped by checksFail anyway.
    const bool nothingFits = changed > 0 && unmatched.size() + changed >= translation.units.size();
    if (nothingFits)
        err << L"kelrm import: " << path << L": none of its " << translation.units.size()
            << L" entries has the template's text at its place: a file of another DLL?\n";
    const bool force = cmd.Flag(L"force");
    // These findings know nothing of --force, so the condition below adds it; the two merges are
    // handed the flag and judge their own findings.
    const bool checksFail = !unmatched.empty() || !translation.faults.empty() || nothingFits;
    if (merge.Refused(force) || texts.Refused(force) || (checksFail && !force)) {
        err << L"kelrm import: nothing written";
        // The hint is left off when a text is longer than a table entry holds, since that text
        // cannot be written as it is.
        if (merge.tooLong.empty())
            err << L" (--force writes the translations as they are)";
        err << L"\n";
        return 1;
    }
    // Both must be empty: with --untranslated omit a template that has dialogs can still give a
    // useful DLL without a single string.
    if (merge.strings.empty() && referenceTexts.empty())
        throw KelRmToolError{path, L"no string would be written (every entry untranslated, with --untranslated omit)"};

    // The template's string tables and resources with texts, in every
    // language, give way to the translation's: the loader would otherwise
    // pick a leftover reference language over it for some users.
    // With --keep-languages the string tables and texts of every other
    // language stay, for a DLL that serves several.
    const bool keepLanguages = cmd.Flag(L"keep-languages");
    // Collects the resources for the new DLL in turn: those kept from the template, the rebuilt
    // string tables, the translated resources and the source record. A template entry that is not
    // pushed here is left out.
    std::vector<KelRmResourceEntry> written;
    std::set<LANGID> otherLanguages;
    size_t otherResources = 0;
    // Runs by index because each entry is compared with the one before it. This relies on entries
    // of one type and name standing side by side.
    for (size_t i = 0; i < templateEntries.size(); ++i) {
        const KelRmResourceEntry& e = templateEntries[i];
        // No kind means a resource such as an icon, which is copied unchanged. A kind without
        // texts, such as the record of an earlier import, is dropped and not counted, as a new
        // record is added at the end.
        const KelRmResourceKind* kind = KelRmFindResourceKind(e.type);
        bool replaced = kind != nullptr;
        // A kind with texts (the string tables among them), not data such as the record.
        bool texts = kind != nullptr && kind->textKind != KelRmTextKind::Count;
        // Each type and name starts with the language the translation was made from.
        bool source = i == 0 || !(templateEntries[i - 1].type == e.type && templateEntries[i - 1].name == e.name);
        // For a de-DE import of a dialog stored in en-US and then fr-FR, en-US is the source and
        // goes uncounted, while fr-FR is counted and dropped. With --keep-languages both are
        // counted and kept. An entry already in de-DE is dropped either way, or it would collide
        // with the new one.
        if (replaced && texts && e.language != language && (!source || keepLanguages)) {
            otherLanguages.insert(e.language);
            ++otherResources;
            if (keepLanguages) {
                // Copied, not moved: the next round still compares its type and name with this
                // entry.
                written.push_back(e);
                continue;
            }
        }
        if (!replaced)
            written.push_back(e);
    }
    // String tables are built anew from the merged ids. Windows stores strings in blocks of 16, so
    // id 100 belongs to block 7 (100 / 16 + 1) at index 4.
    for (KelRmResourceEntry& e : KelRmStringBlockEntries(KelRmBlocksOf(merge.strings, language)))
        written.push_back(std::move(e));
    // Here texts is the resource merge again; the bool of that name exists only inside the loop
    // above.
    for (KelRmResourceEntry& e : KelRmTranslatedEntries(textEntries, texts.texts, language))
        written.push_back(std::move(e));
    // What the DLL was made from, text by text, for coverage, export and the manager.
    KelRmSourceRecord record;
    record.referenceFile = KelRmReferenceFileName(templatePath);
    record.referenceVersion = templateVersion;
    record.referenceCulture = KelRmReferenceCulture(templatePath, translation.sourceCulture);
    // The record keeps the reference's wording, not the translation. at() throws when an id has no
    // state, so the merge must give one to each reference string, left out or not; the loop after
    // this asks the same of each context.
    for (const auto& ref : reference)
        record.Add(KelRmNumber(ref.first), merge.states.at(ref.first), ref.second);
    for (const KelRmResourceText& ref : referenceTexts)
        record.Add(ref.context, texts.states.at(ref.context), ref.text);
    written.push_back(KelRmSourceRecordEntry(record));
    // The first step that touches the output path, with the template as the base of the copy.
    KelRmWriteResourceDll(templatePath, out, written);

    // The quiet test covers this summary but not the findings printed above.
    if (!KelRmQuiet()) {
        KelRmOut() << L"import: " << merge.strings.size() << L" strings in " << KelRmLanguageName(language) << L" ("
                   << merge.translated << L" translated, " << merge.review << L" to review, " << merge.stale
                   << L" with a changed source, " << merge.missing << L" untranslated"
                   << (omit ? L", left out" : L", as the reference text") << L")";
        if (!translation.charset.empty())
            KelRmOut() << L"; read as " << translation.charset;
        if (!referenceTexts.empty())
            KelRmOut() << L"; " << referenceTexts.size() << L" texts of dialogs, menus and other resources ("
                       << texts.translated << L" translated, " << texts.review << L" to review, " << texts.stale
                       << L" with a changed source, " << texts.missing << L" untranslated, as the reference text)";
        // Reached with unmatched entries only under --force, since they would otherwise have ended
        // the command with exit code 1.
        if (!unmatched.empty())
            KelRmOut() << L"; " << unmatched.size() << L" entries matching no text of the template left out (--force)";
        if (!merge.mismatches.empty() || !texts.mismatches.empty())
            KelRmOut() << L"; " << merge.mismatches.size() + texts.mismatches.size()
                       << L" with differing inserts written (--force)";
        if (!texts.hotkeys.empty())
            KelRmOut() << L"; " << texts.hotkeys.size() << L" hotkey findings written (--force)";
        if (!otherLanguages.empty()) {
            std::wstring names;
            size_t listed = 0;
            for (LANGID other : otherLanguages) {
                // The count is compared before it is raised, so six languages are listed in full
                // and a seventh adds only the dots. The set has already removed duplicates.
                if (listed++ == 6) {
                    names += L", ...";
                    break;
                }
                names += (names.empty() ? L"" : L", ") + KelRmTableLanguageName(other);
            }
            KelRmOut() << L"; " << otherResources << L" string tables and resources with texts in "
                       << otherLanguages.size() << L" other languages (" << names << L")"
                       << (keepLanguages ? L" kept (--keep-languages)" : L" left out (--keep-languages keeps them)");
        }
        KelRmOut() << L" -> " << out << L"\n";
    }
    return 0;
}

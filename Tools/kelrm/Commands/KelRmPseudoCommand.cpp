// kelrm pseudo: a pseudo-localized copy of a resource DLL.
#include "Commands/KelRmCommands.h"

#include "CommandLine/KelRmCommandLine.h"
#include "Decisions/KelRmResourcePseudo.h"
#include "Decisions/KelRmResourceUnits.h"
#include "Files/KelRmFiles.h"
#include "Image/KelRmDllWriter.h"
#include "Image/KelRmResourceEntries.h"
#include "Image/KelRmSourceRecord.h"
#include "Text/KelRmPseudo.h"
#include "Text/KelRmPseudoRules.h"
#include "Text/KelRmToolText.h"

namespace {

struct PseudoCounts
{
    size_t strings = 0;
    size_t texts = 0;
};

// Writes a copy of the DLL at source to target with every string of every
// string table and every text of its dialogs, menus, version resources and
// message tables (in every language they are stored in) in its pseudo form.
// expandPercent < 0 pads each text by its length. The copy is built in a
// temporary file beside target and renamed over it only when complete, so a
// failure leaves target as it was. Throws KelRmToolError on any failure.
PseudoCounts WritePseudoDll(const std::wstring& source, const std::wstring& target, int expandPercent, bool mirror)
{
    std::vector<KelRmStringBlock> blocks;
    std::vector<KelRmResourceEntry> entries;
    KelRmSourceRecord record;
    KelRmStringMap strings;
    {
        // Released before the copy is renamed: the target may be the source itself.
        KelRmResourceImage image(source);
        blocks = image.ReadAllBlocks();
        if (image.HasStringTable())
            strings = image.ReadStrings();
        record.referenceVersion = KelRmImageVersion(image);
    }
    entries = KelRmReadTemplateResources(source);
    bool texts = false;
    for (const KelRmResourceEntry& e : entries)
        texts = texts || KelRmHasTexts(e.type);
    if (blocks.empty() && !texts)
        throw KelRmToolError{source, L"has no string table"};

    PseudoCounts counts;
    for (KelRmStringBlock& block : blocks) {
        for (std::wstring& entry : block.entries) {
            if (entry.empty())
                continue;
            ++counts.strings;
            std::wstring pseudo =
                KelRmPseudoText(entry, expandPercent >= 0 ? expandPercent : KelRmExpansionPercent(entry.size()));
            entry = mirror ? KelRmMirrorText(pseudo) : pseudo;
        }
    }
    // What the copy was made from: every text, in the language the loader picks, as pseudo.
    record.referenceFile = KelRmReferenceFileName(source);
    record.referenceCulture = KelRmReferenceCulture(source, L"");
    for (const auto& s : strings)
        record.Add(KelRmNumber(s.first), KelTextState::Pseudo, s.second);
    try {
        for (const KelRmResourceText& t : KelRmTextsOfAll(entries))
            record.Add(t.context, KelTextState::Pseudo, t.text);
    } catch (const KelRmToolError& error) {
        throw KelRmToolError{source, error.reason};
    }

    std::vector<KelRmResourceEntry> written;
    for (KelRmResourceEntry& e : entries) {
        if (e.type == KelRmResourceKey::Id(kKelRmStringTableType) || KelRmIsSourceRecord(e))
            continue;
        if (KelRmHasTexts(e.type)) {
            size_t count = 0;
            try {
                e.data = KelRmPseudoResource(e, expandPercent, mirror, &count);
            } catch (const KelRmToolError& error) {
                throw KelRmToolError{source, KelRmResourceGroup(e.type, e.name) + L": " + error.reason};
            }
            counts.texts += count;
        }
        written.push_back(std::move(e));
    }
    for (KelRmResourceEntry& e : KelRmStringBlockEntries(blocks))
        written.push_back(std::move(e));
    written.push_back(KelRmSourceRecordEntry(record));
    KelRmWriteResourceDll(source, target, written);
    return counts;
}

}  // namespace

const KelRmCommandDecl kKelRmPseudoDecl = {
    L"pseudo",
    {L"DLL"},
    L"a pseudo-localized copy of a resource DLL",
    {
        {L"out", L"DLL2", L"the copy to write", KelRmOption::Use::Required, 1, L"-o"},
        {L"expand", L"N", L"the padding in percent (0 to 1000; default: by length)", KelRmOption::Use::Optional, 1},
        {L"mirror", nullptr, L"a right-to-left copy (for a qps-plocm folder)", KelRmOption::Use::Optional, 1},
    },
    L"Writes a copy of DLL whose strings are pseudo-localized: accented letters,\n"
    L"'[' ... ']' around each string, and '~' padding that makes each string N\n"
    L"percent longer (0 to 1000). Without --expand each text grows as translations\n"
    L"of its length do: up to 10 characters by 100%, 11-20 by 80%, 21-30 by 60%,\n"
    L"31-50 by 40%, 51-70 by 35%, longer ones by 30%. FormatMessage inserts (%1,\n"
    L"%2!d!), their escapes (%n, %%) and printf conversions (%s, %5d) are kept as\n"
    L"they are. Every language of every string table is converted, and so is every\n"
    L"text of the {kinds}, a menu item's accelerator part after a\n"
    L"tab kept as it is.\n"
    L"\n"
    L"With --mirror the copy is right to left: texts marked right-to-left, dialogs\n"
    L"laid out mirrored (WS_EX_LAYOUTRTL), menus ordered right to left\n"
    L"(MFT_RIGHTORDER); put it in a qps-plocm folder to see the layouts mirrored.\n"
    L"\n"
    L"Put the copy in a culture folder of its own (qps-ploc) and the resource\n"
    L"manager loads it like any translation. The copy is written to a temporary\n"
    L"file beside DLL2 and renamed when complete: on failure DLL2 is untouched.\n"
    L"DLL2 may not be DLL itself, by whatever name.\n",
    L""};

int KelRmPseudoCommand(const KelRmArgs& args)
{
    KelRmCommandLine cmd(args, kKelRmPseudoDecl);
    if (cmd.Help()) {
        KelRmOut() << KelRmCommandHelp(kKelRmPseudoDecl);
        return 0;
    }
    cmd.ExpectPositionals(1, L"the DLL to convert");
    std::wstring target = cmd.Required(L"out");
    int expand = cmd.Has(L"expand") ? cmd.Number(L"expand", 30, 0, 1000) : -1;
    const bool mirror = cmd.Flag(L"mirror");
    const std::wstring& source = cmd.Positionals()[0];
    KelRmRefuseOverwrite(source, target);

    PseudoCounts counts = WritePseudoDll(source, target, expand, mirror);
    if (!KelRmQuiet()) {
        KelRmOut() << L"pseudo: " << counts.strings << L" strings ";
        if (counts.texts > 0)
            KelRmOut() << L"and " << counts.texts << L" texts of dialogs, menus and other resources ";
        KelRmOut() << L"from " << source << L" written to " << target << L" (";
        if (expand >= 0)
            KelRmOut() << L"+" << expand << L"%";
        else
            KelRmOut() << L"padded by length";
        KelRmOut() << (mirror ? L", right to left)\n" : L")\n");
    }
    return 0;
}

// kelrm pseudo: a pseudo-localized copy of a resource DLL.
#include "Commands/KelRmCommands.h"

#include "CommandLine/KelRmCommandLine.h"
#include "Files/KelRmFiles.h"
#include "Image/KelRmDllWriter.h"
#include "Text/KelRmPseudo.h"
#include "Text/KelRmToolText.h"

namespace {

// Writes a copy of the DLL at source to target with every string of every
// string table (in every language it is stored in) in its pseudo form. The
// copy is built in a temporary file beside target and renamed over it only
// when complete, so a failure leaves target as it was. Returns the number of
// strings written. Throws KelRmToolError on any failure.
size_t WritePseudoDll(const std::wstring& source, const std::wstring& target, int expandPercent)
{
    std::vector<KelRmStringBlock> blocks;
    {
        // Released before the copy is renamed: the target may be the source itself.
        KelRmResourceImage image(source);
        blocks = image.ReadAllBlocks();
        if (blocks.empty())
            throw KelRmToolError{source, L"has no string table"};
    }

    size_t count = 0;
    std::vector<KelRmStringBlock> converted = blocks;
    for (KelRmStringBlock& block : converted) {
        for (std::wstring& entry : block.entries) {
            if (!entry.empty())
                ++count;
            entry = KelRmPseudoText(entry, expandPercent);
        }
    }
    KelRmWriteStringDll(source, target, {}, converted);
    return count;
}

}  // namespace

const KelRmCommandSpec kKelRmPseudoSpec = {
    L"pseudo",
    {L"DLL"},
    L"a pseudo-localized copy of a resource DLL",
    {
        {L"out", L"DLL2", L"the copy to write", KelRmOption::Use::Required, 1, L"-o"},
        {L"expand", L"N", L"the padding in percent of the length (default 30, 0 to 1000)", KelRmOption::Use::Optional,
         1},
    },
    L"Writes a copy of DLL whose strings are pseudo-localized: accented letters,\n"
    L"'[' ... ']' around each string, and '~' padding that makes each string N\n"
    L"percent longer (default 30, 0 to 1000). FormatMessage inserts (%1, %2!d!),\n"
    L"their escapes (%n, %%) and printf conversions (%s, %5d) are kept as they are.\n"
    L"Every language of every string table is converted.\n"
    L"\n"
    L"Put the copy in a culture folder of its own (qps-ploc) and the resource\n"
    L"manager loads it like any translation. The copy is written to a temporary\n"
    L"file beside DLL2 and renamed when complete: on failure DLL2 is untouched.\n"
    L"DLL2 may not be DLL itself, by whatever name.\n",
    L""};

int KelRmPseudoCommand(const KelRmArgs& args)
{
    KelRmCommandLine cmd(args, kKelRmPseudoSpec);
    if (cmd.Help()) {
        KelRmOut() << KelRmCommandHelp(kKelRmPseudoSpec);
        return 0;
    }
    cmd.ExpectPositionals(1, L"the DLL to convert");
    std::wstring target = cmd.Required(L"out");
    int expand = cmd.Number(L"expand", 30, 0, 1000);
    const std::wstring& source = cmd.Positionals()[0];
    KelRmRefuseOverwrite(source, target);

    size_t count = WritePseudoDll(source, target, expand);
    if (!KelRmQuiet())
        KelRmOut() << L"pseudo: " << count << L" strings from " << source << L" written to " << target << L" (+"
                   << expand << L"%)\n";
    return 0;
}

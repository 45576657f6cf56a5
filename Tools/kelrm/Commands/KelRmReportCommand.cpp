// kelrm report: one static page on every culture of a module.
#include "Commands/KelRmCommands.h"

#include "CommandLine/KelRmCommandLine.h"
#include "Layout/KelRmLayoutCommands.h"
#include "Text/KelRmToolText.h"

// Writes a page on the state of a module's cultures, with pictures of their dialogs. The handler
// takes no positional argument: folder, base and output folder come from required options and go
// into a KelRmReportRequest together with the function that supplies the coverage lines.
// KelRmRunReport does the work, and its result is the exit code.
const KelRmCommandDecl kKelRmReportDecl = {
    L"report",
    {L""},
    L"a page on every culture: completeness, findings\nand the dialogs side by side",
    {
        KelRmFolderOption(),
        KelRmBaseOption(),
        {L"out-dir", L"D", L"the folder to write the page and its pictures to", KelRmOption::Use::Required, 1},
        KelRmReferenceOption(),
        {L"scale", L"S[,S...]", L"lay the dialogs out at these scales in per cent (default 100)",
         KelRmOption::Use::Optional, 1},
    },
    L"Writes D\\index.html, a page to open in a browser from the file system (it\n"
    L"needs no network and no script), with its pictures in D\\pictures, that says\n"
    L"what is left to do:\n"
    L"  - a matrix of cultures by kind of text (strings, dialogs, menus, version\n"
    L"    texts, message tables, all), each cell the share of the reference's\n"
    L"    texts the culture has translated, with a bar and the counts of texts\n"
    L"    missing, untranslated (kept in the reference's language) and stale\n"
    L"    (translated from a reference text that has changed since), and a\n"
    L"    totals row;\n"
    L"  - each culture's texts left to translate, by their msgctxt and #:\n"
    L"    reference in translators' files;\n"
    L"  - its errors (coverage's, and the texts that do not fit, each with its\n"
    L"    entry) apart from its warnings;\n"
    L"  - every dialog of the reference and of the translation side by side, the\n"
    L"    texts that do not fit outlined; each layout finding links to its picture.\n"
    L"With --scale, the dialogs at each scale (as layout --scale lays them out).\n"
    L"A progress line per culture goes to stderr on a console (or with --progress).\n",
    L"Exit code 0 when the page is written (whatever it finds), 2 when it cannot be.\n"};

int KelRmReportCommand(const KelRmArgs& args)
{
    KelRmCommandLine cmd(args, kKelRmReportDecl);
    if (cmd.Help()) {
        KelRmOut() << KelRmCommandHelp(kKelRmReportDecl);
        return 0;
    }
    // A stray argument is refused, so a DLL path given by habit from layout or preview is not
    // silently ignored.
    cmd.ExpectPositionals(0, L"");
    KelRmReportRequest request;
    request.folder = cmd.Required(L"folder");
    request.base = cmd.Required(L"base");
    request.outDir = cmd.Required(L"out-dir");
    request.reference = cmd.Value(L"reference");
    // The function is stored here, not called: KelRmRunReport receives it through the request. It
    // has to be set before the request is handed over.
    request.coverage = KelRmCoverageLinesOf;
    // Scales sit directly in this request, whereas the layout and preview requests keep theirs
    // under options.
    if (cmd.Has(L"scale"))
        request.scales = KelRmScaleOption(cmd.Value(L"scale"));
    return KelRmRunReport(request);
}

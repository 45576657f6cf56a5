// kelrm layout: the texts of every dialog that do not fit their controls.
#include "Commands/KelRmCommands.h"

#include "CommandLine/KelRmCommandLine.h"
#include "Layout/KelRmLayoutCommands.h"
#include "Text/KelRmToolText.h"

// This one object drives both the parsing and the help page, so an option renamed here must also
// be renamed in the lookups of KelRmLayoutCommand. The two argument forms, none and DLL, match the
// two branches there.
const KelRmCommandDecl kKelRmLayoutDecl = {
    L"layout",
    {L"", L"DLL"},
    L"dialog texts that do not fit their controls,\nas the system lays the dialogs out",
    {
        {L"folder", L"F", L"the folder that holds the culture folders", KelRmOption::Use::Required, 1},
        {L"base", L"B", L"the module: its DLLs are named <B>Res.dll", KelRmOption::Use::Required, 1},
        {L"reference", L"C", L"the reference culture, listed first (default en-US)", KelRmOption::Use::Optional, 1},
        {L"json", nullptr, L"one JSON object instead of the table", KelRmOption::Use::Optional, 3},
    },
    L"Creates every dialog of every culture's F\\<culture>\\<B>Res.dll (or of DLL)\n"
    L"hidden, as the system lays it out with the fonts at hand, and measures each\n"
    L"control's text the way the control draws it: static texts wrapped at the\n"
    L"control's width; buttons, check boxes, radio buttons and group-box captions\n"
    L"on one line, in the room their frame, box or glyph leaves. Lists each text\n"
    L"that needs more than its control has: culture, dialog, control id and kind,\n"
    L"the pixels needed and available (width x height), and the text. Statics that\n"
    L"end in an ellipsis are cut on purpose and not judged.\n",
    L"Exit code 1 when a text does not fit or a dialog cannot be laid out, 0 when\n"
    L"every text fits, 2 when the folder or the DLL cannot be read.\n"};

int KelRmLayoutCommand(const KelRmArgs& args)
{
    KelRmCommandLine cmd(args, kKelRmLayoutDecl);
    // Help is answered before any option is asked for, so 'kelrm layout --help' works without a
    // folder or a DLL.
    if (cmd.Help()) {
        KelRmOut() << KelRmCommandHelp(kKelRmLayoutDecl);
        return 0;
    }
    KelRmLayoutRequest request;
    request.json = cmd.Flag(L"json");
    // The single-DLL form is taken only when a positional comes without folder, base and
    // reference. 'x.dll --base B' therefore goes to the other branch, which expects no positional
    // at all.
    if (!cmd.Positionals().empty() && !cmd.Has(L"folder") && !cmd.Has(L"base") && !cmd.Has(L"reference")) {
        cmd.ExpectPositionals(1, L"the DLL to check");
        request.dll = cmd.Positionals()[0];
    } else {
        // The folder form names its DLLs through base, so a stray path is checked for here before
        // the options are read.
        cmd.ExpectPositionals(0, L"");
        request.folder = cmd.Required(L"folder");
        request.base = cmd.Required(L"base");
        request.reference = cmd.Value(L"reference", L"en-US");
    }
    // The result becomes the exit code as it is; KelRmMain replaces it only when standard output
    // could not be written.
    return KelRmRunLayout(request);
}

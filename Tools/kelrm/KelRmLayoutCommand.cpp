// kelrm layout, preview and report: dialogs laid out, drawn and shown.
#include "KelRmCommands.h"

#include "KelRmCommandLine.h"
#include "KelRmLayoutCommands.h"
#include "KelRmToolText.h"

namespace {

// Printed by KelRmLayoutCommand. The options named here repeat the lists that function gives to
// KelRmCommandLine, so a new or renamed option has to be changed in both places.
const wchar_t kLayoutHelp[] = L"usage: kelrm layout --folder F --base B [--reference C] [--json]\n"
                              L"       kelrm layout DLL [--json]\n"
                              L"\n"
                              L"Creates every dialog of every culture's F\\<culture>\\<B>Res.dll (the reference,\n"
                              L"default en-US, first) hidden, as the system lays it out with the fonts at hand,\n"
                              L"and measures each control's text the way the control draws it: static texts\n"
                              L"wrapped at the control's width, buttons, check boxes, radio buttons and\n"
                              L"group-box captions on one line in the room their frame or glyph leaves.\n"
                              L"Lists each text that needs more than its control has: culture, dialog,\n"
                              L"control id and kind, the pixels needed and available, and the text.\n"
                              L"\n"
                              L"  --json    one JSON object instead of the table\n"
                              L"\n"
                              L"Exit code 1 when a text does not fit or a dialog cannot be laid out, 0 when\n"
                              L"every text fits, 2 when the folder or the DLL cannot be read.\n";

// The form shown here, one DLL and a required --out-dir, is what KelRmPreviewCommand checks for;
// keep the two in step.
const wchar_t kPreviewHelp[] = L"usage: kelrm preview DLL --out-dir D [--dialog N]\n"
                               L"\n"
                               L"Draws each dialog of DLL to D\\dialog-<N>.png as the user would see it, with the\n"
                               L"texts that do not fit outlined in red, and each menu to D\\menu-<N>.png as the\n"
                               L"list of its items. With --dialog, only that dialog.\n"
                               L"\n"
                               L"Exit code 1 when a text does not fit or a dialog cannot be drawn, 0 otherwise,\n"
                               L"2 when the DLL cannot be read or a picture cannot be written.\n";

// The default reference named here is the literal en-US in KelRmReportCommand, so changing one
// means changing the other.
const wchar_t kReportHelp[] = L"usage: kelrm report --folder F --base B --out-dir D [--reference C]\n"
                              L"\n"
                              L"Writes D\\index.html, a page to open in a browser (no network, no script):\n"
                              L"a matrix of cultures by kind of text (strings, dialogs, menus, version texts,\n"
                              L"message tables) with each culture's completeness against the reference\n"
                              L"(default en-US), each culture's coverage and layout findings, and every\n"
                              L"dialog of the reference and of the translation side by side as pictures\n"
                              L"(in D\\pictures) with the texts that do not fit outlined; each layout\n"
                              L"finding links to its picture.\n"
                              L"\n"
                              L"Exit code 0 when the page is written, 2 when it cannot be.\n";

}  // namespace

// Turns the arguments into a request for either one DLL or a folder of cultures, and returns the
// exit code of KelRmRunLayout. Only the fields of the chosen form are filled in.
int KelRmLayoutCommand(const KelRmArgs& args)
{
    KelRmCommandLine cmd(args, {L"folder", L"base", L"reference"}, {L"json"});
    // Help is answered before anything is required, so "layout --help" needs no folder or DLL.
    if (cmd.Help()) {
        KelRmOut() << kLayoutHelp;
        return 0;
    }
    KelRmLayoutRequest request;
    request.json = cmd.Flag(L"json");
    // One positional without --folder and --base selects the single DLL. With "layout a.dll --base
    // B" the folder form is taken instead, where the stray positional meets ExpectPositionals(0)
    // and --folder is required.
    if (cmd.Positionals().size() == 1 && !cmd.Has(L"folder") && !cmd.Has(L"base")) {
        request.dll = cmd.Positionals()[0];
    } else {
        cmd.ExpectPositionals(0, L"");
        request.folder = cmd.Required(L"folder");
        request.base = cmd.Required(L"base");
        request.reference = cmd.Value(L"reference", L"en-US");
    }
    return KelRmRunLayout(request);
}

int KelRmPreviewCommand(const KelRmArgs& args)
{
    KelRmCommandLine cmd(args, {L"out-dir", L"dialog"}, {});
    if (cmd.Help()) {
        KelRmOut() << kPreviewHelp;
        return 0;
    }
    // This has to come before the next lines, because Positionals()[0] is read there without a
    // check of its own.
    cmd.ExpectPositionals(1, L"the DLL to draw");
    KelRmPreviewRequest request;
    request.dll = cmd.Positionals()[0];
    request.outDir = cmd.Required(L"out-dir");
    // The only optional value here, with no default given. It is passed on as text, so reading it
    // as a number is left to KelRmRunPreview.
    request.dialog = cmd.Value(L"dialog");
    return KelRmRunPreview(request);
}

// Takes named options only. Folder, base and out-dir are required, and nothing is run until all
// three have been fetched.
int KelRmReportCommand(const KelRmArgs& args)
{
    KelRmCommandLine cmd(args, {L"folder", L"base", L"out-dir", L"reference"}, {});
    if (cmd.Help()) {
        KelRmOut() << kReportHelp;
        return 0;
    }
    cmd.ExpectPositionals(0, L"");
    KelRmReportRequest request;
    request.folder = cmd.Required(L"folder");
    request.base = cmd.Required(L"base");
    request.outDir = cmd.Required(L"out-dir");
    // The same default as in KelRmLayoutCommand, so that both commands measure a folder against
    // the same culture when --reference is left out.
    request.reference = cmd.Value(L"reference", L"en-US");
    return KelRmRunReport(request);
}

// kelrm preview: pictures of a DLL's dialogs and menus.
#include "Commands/KelRmCommands.h"

#include "CommandLine/KelRmCommandLine.h"
#include "Files/KelRmCultureFolders.h"
#include "Layout/KelRmLayoutCommands.h"
#include "Text/KelRmToolText.h"

// Draws the dialogs and menus of one DLL to PNG files. The handler only checks the arguments and
// fills a KelRmPreviewRequest; KelRmRunPreview does the drawing and supplies the exit code. Parser
// and help share the declaration, so an option's name here must match the string the handler asks
// for.
const KelRmCommandDecl kKelRmPreviewDecl = {
    L"preview",
    {L"DLL"},
    L"each dialog and menu drawn to a PNG file",
    {
        {L"out-dir", L"D", L"the folder to write the pictures to", KelRmOption::Use::Required, 1},
        {L"dialog", L"N", L"only this dialog (its id or name)", KelRmOption::Use::Optional, 1},
        {L"scale", L"S[,S...]", L"draw at these scales in per cent (default 100)", KelRmOption::Use::Optional, 1},
        {L"language", L"L", L"the dialogs and menus of language L only (de-DE, de or 0x0407)",
         KelRmOption::Use::Optional, 1, L"-l"},
    },
    L"Draws each dialog of DLL to D\\dialog-<N>.png as the user would see it, with\n"
    L"the texts that do not fit (as layout finds them) outlined in red, and each\n"
    L"menu to D\\menu-<N>.png as the list of its items. With --dialog, only that\n"
    L"dialog. Pictures are those of the fonts at hand. With --scale, each dialog at\n"
    L"each scale as the system lays it out at that DPI, to D\\dialog-<N>@<S>.png\n"
    L"(dialog-<N>.png at 100). With --language, the dialogs and menus stored in\n"
    L"that language, in its neutral or a regional form. A name that is not safe\n"
    L"in a file name is cleaned and followed by a hash of itself.\n",
    L"Exit code 1 when a text does not fit or a dialog cannot be drawn, 0 otherwise,\n"
    L"2 when the DLL cannot be read or a picture cannot be written.\n"};

int KelRmPreviewCommand(const KelRmArgs& args)
{
    KelRmCommandLine cmd(args, kKelRmPreviewDecl);
    // Comes before the checks, so help can be shown without a DLL or --out-dir.
    if (cmd.Help()) {
        KelRmOut() << KelRmCommandHelp(kKelRmPreviewDecl);
        return 0;
    }
    // Must precede the indexing of the positionals below, which needs one element to be there.
    cmd.ExpectPositionals(1, L"the DLL to draw");
    KelRmPreviewRequest request;
    request.dll = cmd.Positionals()[0];
    request.outDir = cmd.Required(L"out-dir");
    // Left out, the option hands on what Value gives for an absent one; no error is raised, unlike
    // for --out-dir.
    request.dialog = cmd.Value(L"dialog");
    if (cmd.Has(L"scale"))
        request.options.scales = KelRmScaleOption(cmd.Value(L"scale"));
    // Goes through the same parser as the layout command's --language, so both commands accept the
    // same spellings of a language.
    if (cmd.Has(L"language"))
        request.options.language = KelRmLanguageOption(cmd.Value(L"language"));
    return KelRmRunPreview(request);
}

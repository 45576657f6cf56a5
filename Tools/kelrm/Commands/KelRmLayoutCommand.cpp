// kelrm layout: the texts of every dialog that do not fit their controls.
#include "Commands/KelRmCommands.h"

#include "CommandLine/KelRmCommandLine.h"
#include "Files/KelRmCultureFolders.h"
#include "Layout/KelRmLayoutCommands.h"
#include "Text/KelRmToolText.h"

// Finds dialog texts that need more room than their controls have, either in one DLL or in the
// DLLs of a folder's cultures. The declaration feeds both the parser and the help text, and the
// handler turns the arguments into a KelRmLayoutRequest. Either request.dll or the folder, base
// and reference members are filled, not both. Laying out and measuring happen behind
// KelRmRunLayout, whose result becomes the exit code.
const KelRmCommandDecl kKelRmLayoutDecl = {
    L"layout",
    {L"", L"DLL"},
    L"dialog texts that do not fit their controls,\nas the system lays the dialogs out",
    {
        KelRmFolderOption(),
        KelRmBaseOption(),
        KelRmReferenceOption(),
        {L"scale", L"S[,S...]", L"lay out at these scales in per cent (default 100)", KelRmOption::Use::Optional, 3},
        {L"language", L"L", L"the dialogs of language L only (de-DE, de or 0x0407)", KelRmOption::Use::Optional, 2,
         L"-l"},
        {L"json", nullptr, L"one JSON object instead of the table", KelRmOption::Use::Optional, 3},
    },
    L"Creates every dialog of every culture's F\\<culture>\\<B>Res.dll (or of DLL)\n"
    L"hidden, as the system lays it out with the fonts at hand, and measures each\n"
    L"control's text the way the control draws it: static texts wrapped at the\n"
    L"control's width; buttons, check boxes, radio buttons and group-box captions\n"
    L"on one line, in the room their frame, box or glyph leaves. Lists each text\n"
    L"that needs more than its control has: culture, dialog, control id and kind,\n"
    L"the pixels needed and available (width x height), and the text. Statics that\n"
    L"end in an ellipsis are cut on purpose and not judged.\n"
    L"A text is cut when its ink, drawn as the control draws it, leaves the room:\n"
    L"a text whose ink fits is not reported, whatever its advance width.\n"
    L"With --scale, each dialog is laid out at each scale as the system lays it\n"
    L"out at that DPI (its font scaled, dialog units following the font), and\n"
    L"each finding names its scale. With --language, the dialogs stored in that\n"
    L"language, in its neutral or a regional form (de finds de-DE's, de-DE finds\n"
    L"de's).\n",
    L"Exit code 1 when a text does not fit or a dialog cannot be laid out, 0 when\n"
    L"every text fits, 2 when the folder or the DLL cannot be read.\n"};

int KelRmLayoutCommand(const KelRmArgs& args)
{
    KelRmCommandLine cmd(args, kKelRmLayoutDecl);
    if (cmd.Help()) {
        KelRmOut() << KelRmCommandHelp(kKelRmLayoutDecl);
        return 0;
    }
    KelRmLayoutRequest request;
    request.json = cmd.Flag(L"json");
    // Without --scale the request keeps its own default, so the option parser is not called with
    // an empty value.
    if (cmd.Has(L"scale"))
        request.options.scales = KelRmScaleOption(cmd.Value(L"scale"));
    // A DLL given together with a folder option takes the other branch on purpose: for X.dll with
    // --folder F, the demand for zero positionals there turns X.dll down instead of ignoring one
    // of the two.
    if (!cmd.Positionals().empty() && !cmd.Has(L"folder") && !cmd.Has(L"base") && !cmd.Has(L"reference")) {
        cmd.ExpectPositionals(1, L"the DLL to check");
        request.dll = cmd.Positionals()[0];
        if (cmd.Has(L"language"))
            request.options.language = KelRmLanguageOption(cmd.Value(L"language"));
    } else {
        // Tested before the required options, so --language without a DLL is answered with this
        // message and not with one about a missing folder.
        if (cmd.Has(L"language"))
            throw KelRmToolError{L"",
                                 L"option --language: takes one DLL (a folder's cultures are their own languages)"};
        cmd.ExpectPositionals(0, L"");
        request.folder = cmd.Required(L"folder");
        request.base = cmd.Required(L"base");
        // Read with Value and not Required, since the reference may be left out while folder and
        // base may not.
        request.reference = cmd.Value(L"reference");
    }
    return KelRmRunLayout(request);
}

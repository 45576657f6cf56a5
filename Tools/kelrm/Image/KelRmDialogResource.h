// The binary form of a dialog template, both kinds: the classic DIALOG
// (DLGTEMPLATE and DLGITEMTEMPLATE) and DIALOGEX (the extended templates,
// which begin with version 1 and the signature 0xFFFF). Every field is kept,
// so that building a parsed template gives back its bytes exactly; a
// translation changes only the caption and the controls' titles.
#pragma once

#include "Image/KelRmResourceBytes.h"

#include <string>
#include <vector>

struct KelRmDialogItem
{
    DWORD helpId = 0;  // extended templates only
    DWORD style = 0;
    DWORD exStyle = 0;
    short x = 0, y = 0, cx = 0, cy = 0;
    DWORD id = 0;  // a WORD in classic templates: IDC_STATIC is 0xFFFF there, 0xFFFFFFFF in extended ones
    KelRmNameOrId windowClass;
    KelRmNameOrId title;      // text, or the id of an icon or bitmap
    KelRmBytes creationData;  // without its count
};

struct KelRmDialog
{
    bool extended = false;
    WORD version = 1;  // extended: dlgVer and the signature 0xFFFF precede the rest
    DWORD helpId = 0;
    DWORD exStyle = 0;
    DWORD style = 0;
    short x = 0, y = 0, cx = 0, cy = 0;
    KelRmNameOrId menu;
    KelRmNameOrId windowClass;
    std::wstring caption;
    // The font block is there when the style has DS_SETFONT (DS_SHELLFONT includes it).
    WORD pointSize = 0;
    WORD weight = 0;   // extended only
    BYTE italic = 0;   // extended only
    BYTE charset = 0;  // extended only
    std::wstring typeface;
    std::vector<KelRmDialogItem> controls;
    // Whatever follows the last control, kept as it was (padding, as a rule).
    KelRmBytes tail;

    bool HasFont() const { return (style & DS_SETFONT) != 0; }
};

// Throws KelRmToolError{"", reason with offset} on data that is not a whole
// template: a count of controls the data does not hold, a text without its
// terminator, creation data past the end.
KelRmDialog KelRmParseDialog(const void* data, size_t size);
KelRmBytes KelRmBuildDialog(const KelRmDialog& dialog);

// What a control is, in the words translators' tools use: "button",
// "defbutton", "checkbox", "radio", "groupbox", "label", "icon", "bitmap",
// "edit", "combobox", "listbox", "scrollbar"; a control of any other class is
// named by its class in lower case ("syslink", "msctls_progress32").
std::wstring KelRmControlKind(const KelRmDialogItem& control);

// True when the control's title is a text a person reads: a string title
// that is not the resource name of a static's icon or picture. Empty
// titles count too (an edit's empty initial text); callers skip them.
bool KelRmControlTitleIsText(const KelRmDialogItem& control);

// The id as the application passes it to GetDlgItem: -1 for IDC_STATIC in
// either kind of template.
long KelRmControlId(const KelRmDialog& dialog, const KelRmDialogItem& control);

// The mirrored form of a dialog: WS_EX_LAYOUTRTL on the dialog, which the
// window manager hands down to every control.
void KelRmMirrorDialog(KelRmDialog& dialog);

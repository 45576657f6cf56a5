// The parts of a dialog template (DIALOG or DIALOGEX, as stored in RT_DIALOG)
// that laying a dialog out needs: its styles, font and controls with their
// boxes in dialog units. Reading never trusts the data: every field is
// checked against the resource's size, and a template that ends early or
// claims more controls than it holds is refused.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

struct KelRmDialogControl
{
    std::wstring className;  // "Button", "Edit", "Static", ... for the predefined ordinals
    DWORD style = 0;
    DWORD exStyle = 0;
    short x = 0, y = 0, cx = 0, cy = 0;  // dialog units
    DWORD id = 0;                        // a DIALOG's 16-bit id is sign-extended (IDC_STATIC is -1)
    std::wstring text;
    bool textIsOrdinal = false;  // an icon's or bitmap's resource id, not a text
};

struct KelRmDialogTemplate
{
    bool extended = false;
    DWORD style = 0;
    DWORD exStyle = 0;
    short x = 0, y = 0, cx = 0, cy = 0;
    bool hasMenu = false;
    bool hasClass = false;
    std::wstring className;  // empty when the class is an ordinal or the default
    std::wstring title;
    WORD pointSize = 0;
    std::wstring fontFace;  // empty without DS_SETFONT
    std::vector<KelRmDialogControl> controls;
    size_t styleOffset = 0;  // where the style is stored in the template's bytes
};

// Reads a template; false with the reason in error when the data is not a
// whole template.
bool KelRmReadDialogTemplate(const BYTE* data, size_t size, KelRmDialogTemplate& out, std::wstring& error);

// A dialog resource of a module: its name (the id in decimal, or the string
// name) and language, with a copy of its bytes.
struct KelRmDialogResource
{
    std::wstring name;
    bool numbered = false;
    WORD id = 0;
    WORD language = 0;  // when the loader picked none: the one read (else 0)
    std::vector<BYTE> bytes;
};

// Every RT_DIALOG resource of module, numbered ones first by id, then named
// ones by name; each in the language the loader picks (as LoadStringW does
// for strings), or else the first one it is stored in.
std::vector<KelRmDialogResource> KelRmListDialogs(HMODULE module);
// The same for RT_MENU, and for any type.
std::vector<KelRmDialogResource> KelRmListMenus(HMODULE module);
std::vector<KelRmDialogResource> KelRmListResources(HMODULE module, LPCWSTR type);

// A resource name made safe as part of a file name: letters, digits, '-' and
// '_' are kept, everything else becomes '_' (a name is outside input and
// must never reach another folder).
std::wstring KelRmFileNamePart(const std::wstring& name);

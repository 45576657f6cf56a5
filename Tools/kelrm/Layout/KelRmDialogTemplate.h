// What laying a dialog out needs of its template (DIALOG or DIALOGEX, as
// the translation loop parses them): its controls with their classes,
// styles, boxes in dialog units, ids and texts.
#pragma once

#include "Image/KelRmDialogResource.h"

#include <windows.h>

#include <string>
#include <vector>

struct KelRmDialogControl
{
    std::wstring className;  // "Button", "Edit", "Static", ... for the predefined ordinals
    DWORD style = 0;
    DWORD exStyle = 0;
    short x = 0, y = 0, cx = 0, cy = 0;  // dialog units
    DWORD id = 0;                        // IDC_STATIC is -1 in both kinds of template
    std::wstring text;
    bool textIsOrdinal = false;  // an icon's or bitmap's resource id, not a text
};

struct KelRmDialogTemplate
{
    KelRmDialog parsed;  // every field, to build the template again
    std::vector<KelRmDialogControl> controls;
};

// Reads a template; false with the reason in error when the data is not a
// whole template.
bool KelRmReadDialogTemplate(const BYTE* data, size_t size, KelRmDialogTemplate& out, std::wstring& error);

// A resource of a module (a dialog, a menu, ...): its name (the id in decimal, or the string
// name) and language, with a copy of its bytes.
struct KelRmNamedResource
{
    std::wstring name;
    bool numbered = false;
    WORD id = 0;
    WORD language = 0;  // when the loader picked none: the one read (else 0)
    std::vector<BYTE> bytes;
};

// Every RT_DIALOG resource of module, numbered ones first by id, then named
// ones by name; each in the language the loader picks (as LoadStringW does
// for strings), or else the first one it is stored in. With a language
// (not 0), only the resources stored in it, in its neutral form (de for
// de-DE) or in a regional form of it (de-DE for de), the exact one first.
std::vector<KelRmNamedResource> KelRmListDialogs(HMODULE module, LANGID language = 0);
// The same for RT_MENU, and for any type.
std::vector<KelRmNamedResource> KelRmListMenus(HMODULE module, LANGID language = 0);
std::vector<KelRmNamedResource> KelRmListResources(HMODULE module, LPCWSTR type, LANGID language = 0);

// How well a stored language serves a requested one: 3 the same, 2 the
// neutral form of the request's language, 1 another form of it (a regional
// one for a neutral request), 0 another language.
int KelRmLanguageMatch(LANGID stored, LANGID requested);

// A resource name made safe as part of a file name: letters, digits, '-' and
// '_' are kept, everything else becomes '_' (a name is outside input and
// must never reach another folder). A name that had to change (or be cut to
// 64 characters) is followed by '-' and a hash of the name, so that two
// names never share a part.
std::wstring KelRmFileNamePart(const std::wstring& name);

/*
 * Turns the bytes of a dialog template into a KelRmDialog and back, and answers questions about
 * its controls. Parsing and building walk the same fields in the same order, so a change to one
 * needs the same change in the other. The extended flag, set from the first four bytes, decides
 * field order and widths throughout, and the style decides whether a font block is there. The
 * remaining functions work on the parsed structure alone.
 */
#include "Image/KelRmDialogResource.h"

#include <cwctype>

namespace {

// The predefined classes a template names by ordinal.
// Split buttons and command links, whose headers ask for a newer Windows than
// this build targets; their default forms are default buttons all the same.
const DWORD kDefSplitButton = 0x0000000D, kDefCommandLink = 0x0000000F;

const WORD kButton = 0x80, kEdit = 0x81, kStatic = 0x82, kListBox = 0x83, kScrollBar = 0x84, kComboBox = 0x85;

// A class given by name is the same class as its ordinal when it names a
// predefined one; the window manager compares class names without case.
WORD ClassOrdinal(const KelRmNameOrId& windowClass)
{
    // An ordinal is returned as it is, even one that is not in the table below.
    if (windowClass.isId)
        return windowClass.id;
    static const struct
    {
        const wchar_t* name;
        WORD ordinal;
    } names[] = {{L"button", kButton},   {L"edit", kEdit},           {L"static", kStatic},
                 {L"listbox", kListBox}, {L"scrollbar", kScrollBar}, {L"combobox", kComboBox}};
    // The table's names are in lower case, so an entry added there must be too.
    std::wstring lower;
    for (wchar_t ch : windowClass.name)
        lower += static_cast<wchar_t>(std::towlower(ch));
    for (const auto& n : names) {
        if (lower == n.name)
            return n.ordinal;
    }
    // Zero matches no case in KelRmControlKind, which then falls back to the class name.
    return 0;
}

std::wstring Lower(const std::wstring& text)
{
    std::wstring lower;
    for (wchar_t ch : text)
        lower += static_cast<wchar_t>(std::towlower(ch));
    return lower;
}

bool StaticShowsPicture(DWORD style)
{
    // The type is a number in the low bits, not a set of flags, so it is masked out and compared
    // whole: SS_ICON is 3 and shares a bit with SS_CENTER, which is 1.
    DWORD type = style & SS_TYPEMASK;
    return type == SS_ICON || type == SS_BITMAP || type == SS_ENHMETAFILE;
}

KelRmDialogItem ParseControl(KelRmByteReader& in, bool extended)
{
    KelRmDialogItem c;
    // Each control starts on a DWORD boundary, while the strings before it can end on any WORD.
    in.Align(4);
    if (extended) {
        c.helpId = in.Dword();
        c.exStyle = in.Dword();
        c.style = in.Dword();
    } else {
        c.style = in.Dword();
        c.exStyle = in.Dword();
    }
    c.x = in.Short();
    c.y = in.Short();
    c.cx = in.Short();
    c.cy = in.Short();
    // The width matters as much as the value: reading the wrong one would shift the class, the
    // title and everything after them.
    c.id = extended ? in.Dword() : in.Word();
    c.windowClass = in.NameOrId();
    c.title = in.NameOrId();
    WORD extra = in.Word();
    // Creation data begins at the next WORD, which the count already is on.
    c.creationData = in.Bytes(extra);
    return c;
}

void BuildControl(KelRmByteWriter& out, const KelRmDialogItem& c, bool extended)
{
    // Padding goes before a control, not after it, so a title or caption that changed length is
    // made up for here. Bytes after the last control come from the dialog's tail.
    out.Align(4);
    if (extended) {
        out.Dword(c.helpId);
        out.Dword(c.exStyle);
        out.Dword(c.style);
    } else {
        out.Dword(c.style);
        out.Dword(c.exStyle);
    }
    out.Short(c.x);
    out.Short(c.y);
    out.Short(c.cx);
    out.Short(c.cy);
    if (extended)
        out.Dword(c.id);
    else
        out.Word(static_cast<WORD>(c.id));
    out.NameOrId(c.windowClass);
    out.NameOrId(c.title);
    // The count is a WORD, so the creation data must not exceed 65535 bytes.
    out.Word(static_cast<WORD>(c.creationData.size()));
    out.Bytes(c.creationData);
}

}  // namespace

KelRmDialog KelRmParseDialog(const void* data, size_t size)
{
    KelRmByteReader in(static_cast<const BYTE*>(data), size, L"dialog");
    KelRmDialog d;
    WORD count = 0;
    // A classic template has the high half of its style in these two bytes; 0xFFFF there marks an
    // extended one. The size is tested first so that the peek stays inside the data.
    if (size >= 4 && static_cast<const BYTE*>(data)[2] == 0xFF && static_cast<const BYTE*>(data)[3] == 0xFF) {
        d.extended = true;
        d.version = in.Word();
        // Skips the signature already tested above; KelRmBuildDialog writes it back as a constant.
        in.Word();
        if (d.version != 1)
            in.Fail(L"unknown version " + std::to_wstring(d.version) + L" of an extended template");
        d.helpId = in.Dword();
        d.exStyle = in.Dword();
        d.style = in.Dword();
    } else {
        d.style = in.Dword();
        d.exStyle = in.Dword();
    }
    // The count sits before the position and the strings, long before the controls it counts.
    count = in.Word();
    d.x = in.Short();
    d.y = in.Short();
    d.cx = in.Short();
    d.cy = in.Short();
    d.menu = in.NameOrId();
    d.windowClass = in.NameOrId();
    d.caption = in.String();
    // HasFont looks at the style, which must have been read by now.
    if (d.HasFont()) {
        d.pointSize = in.Word();
        if (d.extended) {
            d.weight = in.Word();
            d.italic = in.Byte();
            d.charset = in.Byte();
        }
        d.typeface = in.String();
    }
    // Each control takes at least 18 bytes: a count beyond what the data
    // could hold is refused before anything is reserved for it.
    if (count > in.Left() / 18 + 1)
        in.Fail(L"the template counts " + std::to_wstring(count) + L" controls that the data cannot hold");
    // The 18 bytes are a classic control's fixed part: two DWORDs, four shorts and a WORD id. With
    // 100 bytes left the bound is 100 / 18 + 1 = 6, so a count of 7 is refused. A count within the
    // bound can still be too high, and then reading the controls runs out of data.
    d.controls.reserve(count);
    for (WORD i = 0; i < count; ++i)
        d.controls.push_back(ParseControl(in, d.extended));
    d.tail = in.Bytes(in.Left());
    return d;
}

KelRmBytes KelRmBuildDialog(const KelRmDialog& d)
{
    KelRmByteWriter out;
    if (d.extended) {
        out.Word(d.version);
        out.Word(0xFFFF);
        out.Dword(d.helpId);
        out.Dword(d.exStyle);
        out.Dword(d.style);
    } else {
        out.Dword(d.style);
        out.Dword(d.exStyle);
    }
    // Taken from the vector, so controls added or removed are counted without further care.
    out.Word(static_cast<WORD>(d.controls.size()));
    out.Short(d.x);
    out.Short(d.y);
    out.Short(d.cx);
    out.Short(d.cy);
    out.NameOrId(d.menu);
    out.NameOrId(d.windowClass);
    out.String(d.caption);
    // Follows the style, not the font fields: setting a typeface without DS_SETFONT writes
    // nothing.
    if (d.HasFont()) {
        out.Word(d.pointSize);
        if (d.extended) {
            out.Word(d.weight);
            out.Byte(d.italic);
            out.Byte(d.charset);
        }
        out.String(d.typeface);
    }
    for (const KelRmDialogItem& c : d.controls)
        BuildControl(out, c, d.extended);
    out.Bytes(d.tail);
    return out.Take();
}

std::wstring KelRmControlKind(const KelRmDialogItem& c)
{
    switch (ClassOrdinal(c.windowClass)) {
    case kButton:
        // The low bits hold the button type and the rest are independent flags: 0x50010001 masks
        // to 1, BS_DEFPUSHBUTTON, and gives "defbutton".
        switch (c.style & BS_TYPEMASK) {
        case BS_DEFPUSHBUTTON:
        case kDefSplitButton:
        case kDefCommandLink:
            return L"defbutton";
        case BS_CHECKBOX:
        case BS_AUTOCHECKBOX:
        case BS_3STATE:
        case BS_AUTO3STATE:
            return L"checkbox";
        case BS_RADIOBUTTON:
        case BS_AUTORADIOBUTTON:
            return L"radio";
        case BS_GROUPBOX:
            return L"groupbox";
        default:
            return L"button";
        }
    case kEdit:
        return L"edit";
    case kStatic:
        switch (c.style & SS_TYPEMASK) {
        case SS_ICON:
            return L"icon";
        case SS_BITMAP:
        case SS_ENHMETAFILE:
            return L"bitmap";
        default:
            return L"label";
        }
    case kListBox:
        return L"listbox";
    case kScrollBar:
        return L"scrollbar";
    case kComboBox:
        return L"combobox";
    default:
        // A numeric class outside the table is named in decimal: 0x86 gives "class134".
        return c.windowClass.isId ? L"class" + std::to_wstring(c.windowClass.id) : Lower(c.windowClass.name);
    }
}

bool KelRmControlTitleIsText(const KelRmDialogItem& c)
{
    if (c.title.isId)
        return false;
    // A static that shows a picture holds a resource name in its string title. The styles tested
    // are the ones KelRmControlKind calls "icon" or "bitmap", so the two must be kept in step.
    return !(ClassOrdinal(c.windowClass) == kStatic && StaticShowsPicture(c.style));
}

long KelRmControlId(const KelRmDialog& d, const KelRmDialogItem& c)
{
    if (d.extended)
        return static_cast<long>(static_cast<LONG>(c.id));
    // Just 0xFFFF is turned into -1 here; other classic ids stay unsigned, so 0xFFFE gives 65534.
    return c.id == 0xFFFF ? -1L : static_cast<long>(c.id);
}

void KelRmMirrorDialog(KelRmDialog& d)
{
    // Coordinates stay as they are, and a second call changes nothing. Call it before
    // KelRmBuildDialog, which writes the style out.
    d.exStyle |= WS_EX_LAYOUTRTL;
}

/*
 * Turns menu templates into a tree of items and back, for the classic and the extended form.
 * KelRmParseMenu reads the header, picks the form by its version and lets a recursive level parser
 * fill the tree; KelRmBuildMenu writes the fields in the same order. The mark on the last item of
 * a level is not kept in the tree but set again from the item's place, so items can be added or
 * removed without care for it.
 */
#include "Image/KelRmMenuResource.h"

namespace {

// Windows' own loader refuses deeper menus long before this; the limit only
// keeps a damaged resource from exhausting the stack.
const int kMaxDepth = 64;

const WORD kExPopup = 0x01;
const WORD kExLast = 0x80;

// Reads items until one carries MF_END. The top level has depth 0, so depth 64 still passes and 65
// fails.
void ParseClassicLevel(KelRmByteReader& in, std::vector<KelRmMenuItem>& level, int depth)
{
    if (depth > kMaxDepth)
        in.Fail(L"submenus nested deeper than " + std::to_wstring(kMaxDepth) + L" levels");
    for (;;) {
        if (in.AtEnd())
            in.Fail(L"a level of the menu has no last item");
        KelRmMenuItem item;
        WORD flags = in.Word();
        item.popup = (flags & MF_POPUP) != 0;
        item.type = flags & ~static_cast<WORD>(MF_END);
        // A popup has no id field in this form; reading one would take the first character of its
        // text for an id.
        if (!item.popup)
            item.id = in.Word();
        item.text = in.String();
        // The submenu's items follow the popup's text directly, before the next item of this
        // level.
        if (item.popup)
            ParseClassicLevel(in, item.children, depth + 1);
        level.push_back(std::move(item));
        if (flags & MF_END)
            return;
    }
}

// A popup needs at least one child here, since the end mark of a level sits on its last item and
// an empty level writes nothing.
void BuildClassicLevel(KelRmByteWriter& out, const std::vector<KelRmMenuItem>& level)
{
    for (size_t i = 0; i < level.size(); ++i) {
        const KelRmMenuItem& item = level[i];
        WORD flags = static_cast<WORD>(item.type);
        // The popup member decides, not the bit in type, because it also decides whether an id and
        // a submenu are written.
        flags = item.popup ? static_cast<WORD>(flags | MF_POPUP) : static_cast<WORD>(flags & ~MF_POPUP);
        if (i + 1 == level.size())
            flags |= MF_END;
        out.Word(flags);
        if (!item.popup)
            out.Word(static_cast<WORD>(item.id));
        out.String(item.text);
        if (item.popup)
            BuildClassicLevel(out, item.children);
    }
}

void ParseExLevel(KelRmByteReader& in, std::vector<KelRmMenuItem>& level, int depth)
{
    if (depth > kMaxDepth)
        in.Fail(L"submenus nested deeper than " + std::to_wstring(kMaxDepth) + L" levels");
    for (;;) {
        // Items start on a DWORD boundary. An item at offset 8 with the text "Hid" ends at 8 + 14
        // + 8 = 30, so the next one starts at 32. Align stops at the end of the data, so missing
        // padding still leads to the check below.
        in.Align(4);
        if (in.AtEnd())
            in.Fail(L"a level of the menu has no last item");
        KelRmMenuItem item;
        item.type = in.Dword();
        item.state = in.Dword();
        item.id = in.Dword();
        WORD resInfo = in.Word();
        item.popup = (resInfo & kExPopup) != 0;
        item.text = in.String();
        if (item.popup) {
            // The help id is aligned as well, as the text before it may end on an odd WORD.
            in.Align(4);
            item.helpId = in.Dword();
            ParseExLevel(in, item.children, depth + 1);
        }
        level.push_back(std::move(item));
        if (resInfo & kExLast)
            return;
    }
}

void BuildExLevel(KelRmByteWriter& out, const std::vector<KelRmMenuItem>& level)
{
    for (size_t i = 0; i < level.size(); ++i) {
        const KelRmMenuItem& item = level[i];
        // Padding goes before an item, not after it, so nothing is added behind the last one; what
        // followed it in the source is in the menu's tail.
        out.Align(4);
        out.Dword(item.type);
        out.Dword(item.state);
        out.Dword(item.id);
        WORD resInfo = item.popup ? kExPopup : 0;
        if (i + 1 == level.size())
            resInfo |= kExLast;
        out.Word(resInfo);
        out.String(item.text);
        if (item.popup) {
            out.Align(4);
            out.Dword(item.helpId);
            BuildExLevel(out, item.children);
        }
    }
}

void MirrorLevel(std::vector<KelRmMenuItem>& level)
{
    for (KelRmMenuItem& item : level) {
        item.type |= MFT_RIGHTORDER;
        MirrorLevel(item.children);
    }
}

}  // namespace

bool KelRmMenuItem::IsSeparator(bool extended) const
{
    if (extended)
        return (type & MFT_SEPARATOR) != 0;
    // A classic separator is an item without text, id or popup.
    return (type & MF_SEPARATOR) != 0 || (!popup && id == 0 && text.empty());
}

KelRmMenu KelRmParseMenu(const void* data, size_t size)
{
    KelRmByteReader in(static_cast<const BYTE*>(data), size, L"menu");
    KelRmMenu m;
    m.version = in.Word();
    m.headerSize = in.Word();
    if (m.version == 0) {
        m.headerExtra = in.Bytes(m.headerSize);
        // An empty menu bar is a template without items.
        if (!in.AtEnd())
            ParseClassicLevel(in, m.items, 0);
    } else if (m.version == 1) {
        m.extended = true;
        // The header size counts the help id's 4 bytes, so 4 means no extra bytes and 8 means 4 of
        // them. A smaller value would make the subtraction below wrap.
        if (m.headerSize < 4)
            in.Fail(L"the first item overlaps the header");
        m.helpId = in.Dword();
        m.headerExtra = in.Bytes(m.headerSize - 4);
        in.Align(4);
        if (!in.AtEnd())
            ParseExLevel(in, m.items, 0);
    } else {
        in.Fail(L"unknown menu version " + std::to_wstring(m.version));
    }
    m.tail = in.Bytes(in.Left());
    return m;
}

// The header size is written as stored, so whoever changes headerExtra must change headerSize with
// it.
KelRmBytes KelRmBuildMenu(const KelRmMenu& m)
{
    KelRmByteWriter out;
    out.Word(m.version);
    out.Word(m.headerSize);
    if (m.extended) {
        out.Dword(m.helpId);
        out.Bytes(m.headerExtra);
        BuildExLevel(out, m.items);
    } else {
        out.Bytes(m.headerExtra);
        BuildClassicLevel(out, m.items);
    }
    out.Bytes(m.tail);
    return out.Take();
}

void KelRmMirrorMenu(KelRmMenu& m)
{
    MirrorLevel(m.items);
}

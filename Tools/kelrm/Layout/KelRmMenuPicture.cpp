/*
 * Flattens a menu resource into lines that carry their depth, then paints those lines in the
 * system's menu font. Painting takes two passes over the lines: the first measures labels and
 * shortcuts to size the canvas, the second draws them. Both passes rely on the same indent, gap
 * and arrow sizes, so a change of spacing has to be made in both.
 */
#include "Layout/KelRmMenuPicture.h"

#include "Text/KelRmToolText.h"

#include <algorithm>

namespace {

// Menus nest; a damaged resource could claim any depth.
const int kMaxDepth = 16;

// Adds a popup's own line before the lines of its items, which is the order the drawing needs.
// Items at depth 16 are still listed, but their submenus are not entered.
void Walk(HMENU menu, int depth, std::vector<KelRmMenuLine>& lines)
{
    int count = GetMenuItemCount(menu);
    for (int i = 0; i < count; ++i) {
        wchar_t text[1024] = {};
        MENUITEMINFOW info = {};
        info.cbSize = sizeof info;
        info.fMask = MIIM_FTYPE | MIIM_STATE | MIIM_ID | MIIM_SUBMENU | MIIM_STRING;
        info.dwTypeData = text;
        // GetMenuItemInfoW overwrites cch with the text's length, so the structure is filled
        // afresh for each item. Longer texts are cut at the buffer's size.
        info.cch = static_cast<UINT>(sizeof text / sizeof text[0] - 1);
        if (!GetMenuItemInfoW(menu, static_cast<UINT>(i), TRUE, &info))
            continue;
        KelRmMenuLine line;
        line.depth = depth;
        line.separator = (info.fType & MFT_SEPARATOR) != 0;
        line.popup = info.hSubMenu != nullptr;
        line.grayed = (info.fState & MFS_GRAYED) != 0;
        line.id = info.wID;
        line.text = text;
        lines.push_back(line);
        if (info.hSubMenu && depth < kMaxDepth)
            Walk(info.hSubMenu, depth + 1, lines);
    }
}

}  // namespace

std::vector<KelRmMenuLine> KelRmReadMenuLines(const KelRmNamedResource& menu)
{
    // LoadMenuIndirectW takes no length, so the bytes are copied to DWORD-aligned memory with
    // zeros behind them: 10 bytes get (10 + 3) / 4 + 1 = 4 DWORDs, leaving 6 zero bytes. Fewer
    // than 4 bytes cannot hold the header and are not passed on.
    std::vector<DWORD> aligned((menu.bytes.size() + 3) / 4 + 1);
    memcpy(aligned.data(), menu.bytes.data(), menu.bytes.size());
    HMENU handle = menu.bytes.size() >= 4 ? LoadMenuIndirectW(aligned.data()) : nullptr;
    if (!handle)
        throw KelRmToolError{L"", L"menu " + menu.name + L": the system cannot read it: " +
                                      KelRmSystemMessage(GetLastError())};
    std::vector<KelRmMenuLine> lines;
    Walk(handle, 0, lines);
    // Destroys the submenus too; the lines keep copies of the texts and no handles.
    DestroyMenu(handle);
    return lines;
}

KelRmPicture KelRmDrawMenu(const std::vector<KelRmMenuLine>& lines)
{
    NONCLIENTMETRICSW metrics = {};
    metrics.cbSize = sizeof metrics;
    SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof metrics, &metrics, 0);
    HFONT font = CreateFontIndirectW(&metrics.lfMenuFont);
    HDC measure = CreateCompatibleDC(nullptr);
    HGDIOBJ old = SelectObject(measure, font ? font : GetStockObject(DEFAULT_GUI_FONT));
    TEXTMETRICW tm = {};
    GetTextMetricsW(measure, &tm);
    const int pad = 6, indent = 18, gap = 24;
    const int lineHeight = tm.tmHeight + 6;
    // A submenu's item ends in a small triangle pointing at its items (drawn,
    // not a character: the menu font may have no such glyph).
    const int arrow = std::max<int>(3, tm.tmHeight / 4);
    int labels = 0, keys = 0;
    for (const KelRmMenuLine& line : lines) {
        // "Open\tCtrl+O" splits into "Open" and "Ctrl+O"; without a tab, find gives npos and the
        // label is the whole text.
        std::wstring label = line.text.substr(0, line.text.find(L'\t'));
        std::wstring key =
            line.text.find(L'\t') == std::wstring::npos ? L"" : line.text.substr(line.text.find(L'\t') + 1);
        RECT r = {};
        DrawTextW(measure, label.c_str(), -1, &r, DT_CALCRECT | DT_SINGLELINE);
        // Three arrow widths are reserved: two of space and one for the triangle, matching where
        // the second pass puts it.
        labels = std::max<int>(labels, line.depth * indent + r.right + (line.popup ? arrow * 3 : 0));
        r = RECT();
        // In a label & marks the underlined letter, but in a shortcut text it is an ordinary
        // character, hence DT_NOPREFIX.
        DrawTextW(measure, key.c_str(), -1, &r, DT_CALCRECT | DT_SINGLELINE | DT_NOPREFIX);
        keys = std::max<int>(keys, r.right);
    }
    SelectObject(measure, old);
    DeleteDC(measure);
    // Labels of 100 and shortcuts of 40 pixels give 12 + 100 + 24 + 40 = 176. Without shortcuts
    // the gap goes too, and 112 is raised to the minimum of 120.
    int width = std::max(2 * pad + labels + (keys ? gap + keys : 0), 120);
    int height = std::max<int>(2 * pad + lineHeight * static_cast<int>(lines.size()), lineHeight + 2 * pad);
    // Only the bitmap is limited; the drawing below keeps the full width and height, and GDI clips
    // it.
    KelRmCanvas canvas(std::min(width, 4096), std::min(height, 16384));
    HDC dc = canvas.Dc();
    RECT all = {0, 0, width, height};
    FillRect(dc, &all, GetSysColorBrush(COLOR_MENU));
    FrameRect(dc, &all, GetSysColorBrush(COLOR_BTNSHADOW));
    old = SelectObject(dc, font ? font : GetStockObject(DEFAULT_GUI_FONT));
    SetBkMode(dc, TRANSPARENT);
    int y = pad;
    for (const KelRmMenuLine& line : lines) {
        int x = pad + line.depth * indent;
        if (line.separator) {
            RECT rule = {x, y + lineHeight / 2 - 1, width - pad, y + lineHeight / 2};
            FillRect(dc, &rule, GetSysColorBrush(COLOR_BTNSHADOW));
        } else {
            SetTextColor(dc, GetSysColor(line.grayed ? COLOR_GRAYTEXT : COLOR_MENUTEXT));
            size_t tab = line.text.find(L'\t');
            std::wstring label = line.text.substr(0, tab);
            RECT r = {x, y, width - pad, y + lineHeight};
            DrawTextW(dc, label.c_str(), -1, &r, DT_SINGLELINE | DT_VCENTER);
            if (line.popup) {
                RECT size = {};
                DrawTextW(dc, label.c_str(), -1, &size, DT_CALCRECT | DT_SINGLELINE);
                int left = x + size.right + arrow * 2, middle = y + lineHeight / 2;
                POINT points[3] = {{left, middle - arrow}, {left + arrow, middle}, {left, middle + arrow}};
                HGDIOBJ brush = SelectObject(dc, GetSysColorBrush(COLOR_MENUTEXT));
                // The null pen keeps the triangle to its fill, without an outline.
                HGDIOBJ pen = SelectObject(dc, GetStockObject(NULL_PEN));
                Polygon(dc, points, 3);
                SelectObject(dc, pen);
                SelectObject(dc, brush);
            }
            if (tab != std::wstring::npos) {
                std::wstring key = line.text.substr(tab + 1);
                RECT k = {width - pad - keys, y, width - pad, y + lineHeight};
                DrawTextW(dc, key.c_str(), -1, &k, DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX);
            }
        }
        y += lineHeight;
    }
    // A font still selected into a DC must not be deleted, so the old one goes back first.
    SelectObject(dc, old);
    if (font)
        DeleteObject(font);
    return canvas.Take();
}

// Every kind of control, in a Latin, a CJK and a mirrored Arabic dialog,
// made just too small and just big enough for its text, in width and in
// height. What is "big enough" is decided here, by the control's own
// drawing: the control paints itself (WM_PRINTCLIENT) with its text and
// without it, and the pixels that differ are its ink; a text is cut when the
// control shows less ink than it does when much larger, or when the ink
// reaches a button's frame or a group box's line. kelrm must report every
// cut text and none that is whole.
#include "KelRmToolRun.h"

#include <Image/KelRmDialogResource.h>
#include <Image/KelRmStringTable.h>
#include <Layout/KelRmDialogLayout.h>

#include <gtest/gtest.h>

#include <windows.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {

struct Kind
{
    DWORD id;
    const char* name;
    // Where a frame is that the ink must not reach, in pixels from the edges.
    int sideBand;        // left and right
    int bottomBand;      // bottom
    int topBand;         // top
    bool grows;          // wraps: its width sweep keeps a tall box, its height sweep the fixture's width
    bool glyph = false;  // a check box's or radio button's glyph comes before the text
};

const Kind kKinds[] = {
    {11, "push", 2, 2, 2, false},           {12, "default", 3, 3, 3, false},     {13, "multiline", 2, 2, 2, true},
    {14, "checkbox", 0, 0, 0, false, true}, {15, "radio", 0, 0, 0, false, true}, {16, "groupbox", 2, 2, 0, false},
    {17, "one-line", 0, 0, 0, false},       {18, "wrapping", 0, 0, 0, true},     {19, "non-wrapping", 0, 0, 0, false},
};

struct Culture
{
    WORD dialog;
    const char* name;
};
const Culture kCultures[] = {{1, "de-DE"}, {2, "ja-JP"}, {3, "ar-SA (mirrored)"}};

// The fixture's dialog with only the control id left, at cx x cy dialog units.
KelRmNamedResource OneControl(const KelRmNamedResource& dialog, DWORD id, short cx, short cy)
{
    KelRmDialog d = KelRmParseDialog(dialog.bytes.data(), dialog.bytes.size());
    std::vector<KelRmDialogItem> kept;
    for (const KelRmDialogItem& c : d.controls)
        if (c.id == id)
            kept.push_back(c);
    d.controls = kept;
    d.controls.at(0).cx = cx;
    d.controls.at(0).cy = cy;
    d.cx = static_cast<short>(std::max(cx + 20, 100));
    d.cy = static_cast<short>(std::max(cy + 20, 60));
    KelRmNamedResource resized = dialog;
    KelRmBytes bytes = KelRmBuildDialog(d);
    resized.bytes.assign(bytes.begin(), bytes.end());
    return resized;
}

std::vector<BYTE> PaintOf(HWND control)
{
    RECT client = {};
    GetClientRect(control, &client);
    KelRmCanvas canvas(std::max(1L, client.right), std::max(1L, client.bottom));
    RECT all = {0, 0, client.right, client.bottom};
    HBRUSH back = CreateSolidBrush(RGB(255, 0, 255));
    FillRect(canvas.Dc(), &all, back);
    DeleteObject(back);
    if (GetWindowLongPtrW(control, GWL_EXSTYLE) & WS_EX_LAYOUTRTL)
        SetLayout(canvas.Dc(), LAYOUT_RTL);
    SendMessageW(control, WM_PRINTCLIENT, reinterpret_cast<WPARAM>(canvas.Dc()), PRF_CLIENT | PRF_ERASEBKGND);
    return canvas.Take().bgra;
}

struct Ink
{
    int count = 0;
    bool onFrame = false;
};

// The pixels the text adds to the control's own picture.
Ink InkOf(HWND control, const Kind& kind)
{
    RECT client = {};
    GetClientRect(control, &client);
    wchar_t text[512] = {};
    GetWindowTextW(control, text, 512);
    std::vector<BYTE> with = PaintOf(control);
    SetWindowTextW(control, L"");
    std::vector<BYTE> without = PaintOf(control);
    SetWindowTextW(control, text);
    Ink ink;
    const int w = client.right, h = client.bottom;
    // A check box's glyph moves with its label: only the label's columns
    // count (the glyph and half a digit's gap before them).
    int skipLeft = 0, skipRight = 0;
    if (kind.glyph) {
        HDC dc = CreateCompatibleDC(nullptr);
        SelectObject(dc, reinterpret_cast<HFONT>(SendMessageW(control, WM_GETFONT, 0, 0)));
        int digit = 0;
        GetCharWidth32W(dc, L'0', L'0', &digit);
        DeleteDC(dc);
        (GetWindowLongPtrW(control, GWL_EXSTYLE) & WS_EX_LAYOUTRTL ? skipRight : skipLeft) = 13 + digit / 2;
    }
    for (int y = 0; y < h; ++y)
        for (int x = skipLeft; x < w - skipRight; ++x) {
            size_t at = (static_cast<size_t>(y) * w + x) * 4;
            if (with[at] == without[at] && with[at + 1] == without[at + 1] && with[at + 2] == without[at + 2])
                continue;
            ++ink.count;
            if (x < kind.sideBand || x >= w - kind.sideBand || y < kind.topBand || y >= h - kind.bottomBand)
                ink.onFrame = true;
        }
    return ink;
}

// The judge: is the control's text cut at its present size?
bool Cut(HWND control, const Kind& kind)
{
    Ink real = InkOf(control, kind);
    RECT box = {};
    GetWindowRect(control, &box);
    SetWindowPos(control, nullptr, 0, 0, box.right - box.left + 600, box.bottom - box.top + 300,
                 SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    Ink whole = InkOf(control, kind);
    SetWindowPos(control, nullptr, 0, 0, box.right - box.left, box.bottom - box.top,
                 SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    return real.onFrame || real.count < whole.count;
}

struct Verdict
{
    bool cut = false;
    bool reported = false;
    std::string figures;
};

Verdict Judge(HMODULE module, const KelRmNamedResource& dialog, const Kind& kind, short cx, short cy)
{
    KelRmLiveDialog live(module, OneControl(dialog, kind.id, cx, cy));
    Verdict v;
    KelRmDialogFit fit = live.Measure();
    for (const KelRmControlFit& c : fit.controls) {
        if (c.id != kind.id)
            continue;
        v.reported = c.Overflows();
        v.figures = "needs " + std::to_string(c.needed.cx) + "x" + std::to_string(c.needed.cy) + " has " +
                    std::to_string(c.available.cx) + "x" + std::to_string(c.available.cy);
    }
    v.cut = Cut(GetDlgItem(live.Window(), static_cast<int>(kind.id)), kind);
    return v;
}

}  // namespace

TEST(KelRmLayoutSweep, EveryKindJustTooSmallAndJustBigEnough)
{
    KelRmResourceImage image(Fixture(L"LayoutSweep.dll"));
    std::vector<KelRmNamedResource> dialogs = KelRmListDialogs(image.Handle());
    ASSERT_EQ(3u, dialogs.size());
    struct Tally
    {
        int misses = 0;
        int falseFindings = 0;
    };
    Tally tallies[sizeof kKinds / sizeof kKinds[0]];
    for (const Culture& culture : kCultures) {
        const KelRmNamedResource& dialog = dialogs.at(culture.dialog - 1);
        KelRmDialog parsed = KelRmParseDialog(dialog.bytes.data(), dialog.bytes.size());
        for (size_t k = 0; k < sizeof kKinds / sizeof kKinds[0]; ++k) {
            const Kind& kind = kKinds[k];
            const KelRmDialogItem* item = nullptr;
            for (const KelRmDialogItem& c : parsed.controls)
                if (c.id == kind.id)
                    item = &c;
            ASSERT_NE(nullptr, item);
            for (int height = 0; height < 2; ++height) {
                SCOPED_TRACE(std::string(culture.name) + " " + kind.name + (height ? " height" : " width"));
                // The other side: the fixture's, or room to grow for a wrapping text's width.
                short other = height ? item->cx : (kind.grows ? 120 : item->cy);
                auto size = [&](short s) {
                    return height ? Judge(image.Handle(), dialog, kind, other, s)
                                  : Judge(image.Handle(), dialog, kind, s, other);
                };
                // The smallest size whose text the control shows whole.
                short low = 1, high = 300;
                ASSERT_FALSE(size(high).cut) << "cut even at 300 dialog units";
                ASSERT_TRUE(size(low).cut) << "whole even at 1 dialog unit";
                while (high - low > 1) {
                    short middle = static_cast<short>((low + high) / 2);
                    (size(middle).cut ? low : high) = middle;
                }
                Verdict under = size(low), enough = size(high);
                EXPECT_TRUE(under.cut);
                EXPECT_FALSE(enough.cut);
                EXPECT_TRUE(under.reported) << "missed at " << low << " units: " << under.figures;
                EXPECT_FALSE(enough.reported) << "reported at " << high << " units: " << enough.figures;
                tallies[k].misses += under.reported ? 0 : 1;
                tallies[k].falseFindings += enough.reported ? 1 : 0;
            }
        }
    }
    std::printf("kind          misses  false findings (of 6 each)\n");
    for (size_t k = 0; k < sizeof kKinds / sizeof kKinds[0]; ++k)
        std::printf("%-12s  %6d  %14d\n", kKinds[k].name, tallies[k].misses, tallies[k].falseFindings);
}

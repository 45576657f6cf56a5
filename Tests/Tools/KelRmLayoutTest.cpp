// Dialogs laid out by the system under the pinned fonts: the texts that do
// not fit are exactly those a person sees cut, and the pictures show the
// dialog as drawn, with those texts outlined.
#include "KelRmTestJson.h"
#include "KelRmToolRun.h"

#include <Image/KelRmDialogResource.h>
#include <Image/KelRmStringTable.h>
#include <Layout/KelRmDialogLayout.h>
#include <Layout/KelRmMenuPicture.h>
#include <Layout/KelRmPicture.h>
#include <Layout/KelRmReportPage.h>
#include <Layout/KelRmResourceTexts.h>
#include <Text/KelRmToolText.h>

#include <gtest/gtest.h>

#include <windows.h>

#include <algorithm>
#include <climits>
#include <set>
#include <string>
#include <vector>

namespace {

// Maps a culture name to its own copy of the demo DLL, so de-DE gives
// layout\de-DE\LayoutDemoRes.dll below the fixtures. Each culture is a separate file with the same
// file name.
std::wstring LayoutDll(const std::wstring& culture)
{
    return Fixture(L"layout\\" + culture + L"\\LayoutDemoRes.dll");
}

// Returns the one dialog the layout fixtures hold. EXPECT_EQ records a failure but does not stop,
// so an empty list must be answered with an empty resource instead of reading element 0; with two
// dialogs the test has failed already and the first is used.
KelRmNamedResource OnlyDialog(const KelRmResourceImage& image)
{
    std::vector<KelRmNamedResource> dialogs = KelRmListDialogs(image.Handle());
    EXPECT_EQ(1u, dialogs.size());
    return dialogs.empty() ? KelRmNamedResource() : dialogs[0];
}

// Writes the font and one line of needed and available sizes per control. The tests hand the
// result to SCOPED_TRACE, so a failed check shows the figures that led to it.
std::string Describe(const KelRmDialogFit& fit)
{
    std::string text = "font " + Narrow(fit.fontFace) + " " + std::to_string(fit.fontHeight) + "px\n";
    for (const KelRmControlFit& c : fit.controls)
        text += std::to_string(c.id) + " " + Narrow(KelRmFitKindName(c.kind)) + " needs " +
                std::to_string(c.needed.cx) + "x" + std::to_string(c.needed.cy) + " has " +
                std::to_string(c.available.cx) + "x" + std::to_string(c.available.cy) + " '" + Narrow(c.text) + "'\n";
    return text;
}

// Collects the ids of the controls that report an overflow. A set forgets order and repeats, so
// two controls with the same id count once; comparisons with it suit dialogs whose labels have ids
// of their own.
std::set<DWORD> OverflowIds(const KelRmDialogFit& fit)
{
    std::set<DWORD> ids;
    for (const KelRmControlFit& c : fit.controls)
        if (c.Overflows())
            ids.insert(c.id);
    return ids;
}

}  // namespace

// Lays out the same dialog in three languages and compares the whole set of overflowing ids, so a
// cut text that is missed and a whole text that is reported both fail.
TEST(KelRmLayout, ReportsExactlyTheTextsThatDoNotFit)
{
    struct Case
    {
        // The subfolder name that LayoutDll turns into a path.
        const wchar_t* culture;
        // The exact set expected; an empty one means that every text fits.
        std::set<DWORD> overflows;
    };
    const Case cases[] = {
        {L"en-US", {}},
        // The title wraps to a second line its one-line box hides; the
        // check box's text runs past the box.
        {L"de-DE", {1001, 1004}},
        {L"ja-JP", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(Narrow(c.culture));
        KelRmResourceImage image(LayoutDll(c.culture));
        // The last argument is where a picture would go; null leaves it out, as the figures are
        // all that count here.
        KelRmDialogFit fit = KelRmLayOutDialog(image.Handle(), OnlyDialog(image), nullptr);
        SCOPED_TRACE(Describe(fit));
        // Every control with a text is judged: 2 statics, the group, the
        // check box, 2 radio buttons, 2 push buttons (not the edit box).
        EXPECT_EQ(8u, fit.controls.size());
        // The sets must be equal, not merely overlap: for de-DE, 1001 alone fails, and so does
        // 1001, 1004 and one more.
        EXPECT_EQ(c.overflows, OverflowIds(fit));
    }
}

// Checks the drawing against the measurement that came with it: KelRmLayOutDialog fills both, and
// the control boxes in the fit are used as pixel coordinates in the picture.
TEST(KelRmLayout, PictureHasTheDialogsSizeAndShowsEachText)
{
    for (const wchar_t* culture : {L"en-US", L"de-DE", L"ja-JP"}) {
        SCOPED_TRACE(Narrow(culture));
        KelRmResourceImage image(LayoutDll(culture));
        KelRmPicture drawn;
        KelRmDialogFit fit = KelRmLayOutDialog(image.Handle(), OnlyDialog(image), &drawn);
        // Through PNG and back: what a reader of the file gets.
        KelRmPicture picture;
        // Must stop the test on failure, because all the checks below read pixels from the decoded
        // picture.
        ASSERT_TRUE(KelRmDecodePicture(KelRmEncodePng(drawn), picture));
        EXPECT_EQ(fit.width, picture.width);
        EXPECT_EQ(fit.height, picture.height);
        // Set KELRM_LAYOUT_PICTURES to a folder to keep the pictures for looking at. Unset,
        // _wgetenv returns null and nothing is written, so the result of the test does not depend
        // on it.
        if (const wchar_t* keep = _wgetenv(L"KELRM_LAYOUT_PICTURES"))
            WriteBytes(std::wstring(keep) + L"\\dialog-" + culture + L".png", KelRmEncodePng(drawn));

        // Text is drawn smoothed: its pixels are the dark ones, not exactly
        // the text colour.
        auto dark = [](COLORREF c) { return GetRValue(c) < 100 && GetGValue(c) < 100 && GetBValue(c) < 100; };
        for (const KelRmControlFit& control : fit.controls) {
            SCOPED_TRACE(control.id);
            // Four counts per control: dark pixels well inside it, marked pixels on its own
            // border, pixels in the ring around it, and how many of those are marked.
            int inked = 0, edgeMarked = 0, ring = 0, ringMarked = 0;
            const RECT& b = control.box;
            // The scan reaches two pixels past the box on each side, clamped to the picture. A box
            // starting at x 1 is scanned from 0, not from -1, so Pixel is never asked for a place
            // outside.
            for (int y = std::max(0L, b.top - 2); y < std::min<LONG>(picture.height, b.bottom + 2); ++y)
                for (int x = std::max(0L, b.left - 2); x < std::min<LONG>(picture.width, b.right + 2); ++x) {
                    COLORREF pixel = picture.Pixel(x, y);
                    // Right and bottom are exclusive, as usual for a RECT: a box from 10 to 60 has
                    // its last column at 59.
                    bool inside = x >= b.left && x < b.right && y >= b.top && y < b.bottom;
                    // The two outermost pixel rows and columns within the box. They are kept apart
                    // so that a button's frame or a box's border is not taken for text.
                    bool edge = inside && (x < b.left + 2 || x >= b.right - 2 || y < b.top + 2 || y >= b.bottom - 2);
                    // A bool adds 0 or 1. For a box of 50x14 pixels the part searched for text is
                    // 46x10.
                    inked += inside && !edge && dark(pixel);
                    edgeMarked += edge && pixel == kKelRmMarkColour;
                    // Only ring pixels that lie in the picture are counted. A 50x14 box away from
                    // the picture's sides has 54 x 18 - 50 x 14 = 272 of them; one at a side has
                    // fewer.
                    ring += !inside;
                    ringMarked += !inside && pixel == kKelRmMarkColour;
                }
            // More than ten dark pixels, so that a few stray ones do not pass for a text.
            EXPECT_GT(inked, 10) << "no text drawn";
            // Only what does not fit is outlined, all the way round and
            // outside the control: its own pixels stay as drawn.
            EXPECT_EQ(0, edgeMarked);
            if (control.Overflows()) {
                // Equal counts mean an unbroken outline two pixels wide. Both counts were clamped
                // alike, so a control at the picture's side is still held to every pixel that can
                // be seen.
                EXPECT_EQ(ring, ringMarked);
            }
        }
    }
}

TEST(KelRmLayout, CjkTextsDrawInsteadOfBoxes)
{
    // Missing glyphs all draw as the same box: two different characters
    // that come out as the same pixels are boxes.
    KelRmResourceImage image(LayoutDll(L"ja-JP"));
    // Kept in scope to the end of the test: the font read from its window belongs to the dialog,
    // and the drawing below still needs it.
    KelRmLiveDialog dialog(image.Handle(), OnlyDialog(image));
    // Asks the window for the font it really uses, so the check covers the font the system chose
    // for the dialog and not one created here by name.
    HFONT font = reinterpret_cast<HFONT>(SendMessageW(dialog.Window(), WM_GETFONT, 0, 0));
    std::vector<KelRmPicture> glyphs;
    for (const wchar_t* text : {L"\x65e5", L"\x672c"}) {
        // Each character gets a canvas of its own with the same size, white ground and text
        // position, so that any difference in the bytes comes from the glyph alone.
        KelRmCanvas canvas(32, 32);
        RECT all = {0, 0, 32, 32};
        FillRect(canvas.Dc(), &all, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
        SelectObject(canvas.Dc(), font);
        TextOutW(canvas.Dc(), 2, 2, text, 1);
        glyphs.push_back(canvas.Take());
    }
    // Compares the whole pixel buffers; one differing byte is enough to show that two different
    // shapes were drawn.
    EXPECT_NE(glyphs[0].bgra, glyphs[1].bgra) << "CJK characters draw as boxes: is the CJK font linked?";
}

// First reads the undamaged template to pin down what a correct reading gives, then offers the
// reader every shorter beginning of the same bytes.
TEST(KelRmLayout, DamagedTemplatesAreRefusedNotRead)
{
    KelRmResourceImage image(LayoutDll(L"de-DE"));
    KelRmNamedResource dialog = OnlyDialog(image);
    KelRmDialogTemplate whole;
    std::wstring error;
    // If the whole template could not be read, the refusals below would prove nothing, so the test
    // stops here.
    ASSERT_TRUE(KelRmReadDialogTemplate(dialog.bytes.data(), dialog.bytes.size(), whole, error));
    EXPECT_TRUE(whole.parsed.extended);
    EXPECT_EQ(L"MS Shell Dlg", whole.parsed.typeface);
    // Two more than the eight controls that ReportsExactlyTheTextsThatDoNotFit sees judged: the
    // template lists controls without a text as well. The count also guards the fixed indexes 3
    // and 8 below.
    ASSERT_EQ(10u, whole.controls.size());
    EXPECT_EQ(L"Button", whole.controls[3].className);
    EXPECT_EQ(1004u, whole.controls[3].id);
    EXPECT_EQ(static_cast<DWORD>(IDCANCEL), whole.controls[8].id);
    // Cut anywhere before the last control's end: refused. (The padding
    // after the last control may be missing.)
    for (size_t size = 0; size + 4 < dialog.bytes.size(); ++size) {
        SCOPED_TRACE(size);
        // Copied into a vector of exactly the cut length, so the lost bytes do not lie right
        // behind the data where a reader that goes too far would find them intact. At size 0 the
        // vector is empty and its data pointer may be null.
        std::vector<BYTE> cut(dialog.bytes.begin(), dialog.bytes.begin() + static_cast<std::ptrdiff_t>(size));
        KelRmDialogTemplate partial;
        EXPECT_FALSE(KelRmReadDialogTemplate(cut.data(), cut.size(), partial, error));
    }
    // More controls claimed than stored: refused, and the system is never
    // asked to create it.
    KelRmNamedResource lying = dialog;
    lying.bytes[8] = 200;  // cDlgItems of a DIALOGEX
    EXPECT_THROW(KelRmLiveDialog(image.Handle(), lying), KelRmToolError);
}

// Follows a menu from its resource to its picture: the tree is read as a flat list of lines with a
// depth each, and that list is what gets drawn.
TEST(KelRmLayout, MenuIsDrawnAsTheListOfItsItems)
{
    KelRmResourceImage image(LayoutDll(L"de-DE"));
    std::vector<KelRmNamedResource> menus = KelRmListMenus(image.Handle());
    ASSERT_EQ(1u, menus.size());
    EXPECT_EQ(L"200", menus[0].name);
    std::vector<KelRmMenuLine> lines = KelRmReadMenuLines(menus[0]);
    struct Row
    {
        // 0 for an entry of the menu bar, 1 for an item of the popup under it.
        int depth;
        bool separator;
        const wchar_t* text;
    };
    // The lines come in reading order, each popup's items straight after its heading. Ampersands
    // and the tab before a shortcut are kept as stored, and a separator has an empty text.
    const Row rows[] = {{0, false, L"&Datei"}, {1, false, L"&Exportieren...\tStrg+E"},
                        {1, true, L""},        {1, false, L"&Beenden"},
                        {0, false, L"&Hilfe"}, {1, false, L"\x00dc&ber"}};
    // Stops on a different length, since the loop below uses one index for both lists.
    ASSERT_EQ(sizeof rows / sizeof rows[0], lines.size());
    for (size_t i = 0; i < lines.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(rows[i].depth, lines[i].depth);
        EXPECT_EQ(rows[i].separator, lines[i].separator);
        EXPECT_EQ(rows[i].text, lines[i].text);
    }
    KelRmPicture picture = KelRmDrawMenu(lines);
    // Counts pixels by their red part only, which is enough to tell dark text from a light ground.
    int dark = 0;
    for (int y = 0; y < picture.height; ++y)
        for (int x = 0; x < picture.width; ++x)
            dark += GetRValue(picture.Pixel(x, y)) < 100;
    // Six lines at more than ten pixels each on average: the picture must be taller than 60, so a
    // menu with its lines drawn over each other fails.
    EXPECT_GT(picture.height, 6 * 10);
    EXPECT_GT(dark, 100);
    if (const wchar_t* keep = _wgetenv(L"KELRM_LAYOUT_PICTURES"))
        WriteBytes(std::wstring(keep) + L"\\menu-de-DE.png", KelRmEncodePng(picture));
}

// Counts one translation against its reference for each kind of text, then checks the totals, the
// list of what is left, and the keys under which the texts are filed.
TEST(KelRmLayout, ProgressCountsTheTranslatedTextsOfEachKind)
{
    KelRmResourceImage en(LayoutDll(L"en-US"));
    KelRmResourceImage de(LayoutDll(L"de-DE"));
    // The entries are read from the English DLL and used for both calls, so German texts are filed
    // under keys made from English names. That is why the last check finds the German menu heading
    // under the key with &File.
    std::vector<KelRmResourceEntry> entries = KelRmReadTextEntries(en);
    KelRmResourceTexts reference = KelRmReadResourceTexts(en, &entries);
    KelRmResourceTexts german = KelRmReadResourceTexts(de, &entries);
    struct Row
    {
        KelRmTextKind kind;
        // For each row, translated, untranslated and missing add up to the reference count, for
        // example 8 + 1 + 0 = 9 for the dialogs.
        size_t reference, translated, untranslated, missing;
        int percent;
    };
    // Percentages are cut, not rounded: 8 of 9 is 88.9 and gives 88, and 1 of 3 gives 33. The menu
    // has five texts because its separator has none.
    const Row rows[] = {
        {KelRmTextKind::Strings, 2, 2, 0, 0, 100},
        {KelRmTextKind::Dialogs, 9, 8, 1, 0, 88},  // caption and 8 control texts; "OK" kept
        {KelRmTextKind::Menus, 5, 5, 0, 0, 100},
        {KelRmTextKind::VersionTexts, 3, 1, 1, 1, 33},   // ProductName kept, no Comments
        {KelRmTextKind::MessageTables, 2, 1, 0, 1, 50},  // message 2 is empty
    };
    // The null stands for the record of earlier reference texts. Without one no text can be called
    // stale, which is why every stale count below is 0.
    KelRmTranslationProgress progress = KelRmMeasureProgress(reference, german, nullptr);
    for (const Row& row : rows) {
        SCOPED_TRACE(Narrow(KelRmTextKindName(row.kind)));
        // The kinds are stored by the enum's numeric value, so the array and KelRmTextKind have to
        // stay in step.
        const KelRmProgress& p = progress.kinds[static_cast<int>(row.kind)];
        EXPECT_EQ(row.reference, p.reference);
        EXPECT_EQ(row.translated, p.translated);
        EXPECT_EQ(row.untranslated, p.untranslated);
        EXPECT_EQ(row.missing, p.missing);
        EXPECT_EQ(0u, p.stale);  // no record: nothing can be known stale
        EXPECT_EQ(row.percent, p.Percent());
    }
    // The sums of the rows above: 2 + 9 + 5 + 3 + 2 = 21 texts, of which 2 + 8 + 5 + 1 + 1 = 17
    // are translated.
    EXPECT_EQ(21u, progress.Total().reference);
    EXPECT_EQ(17u, progress.Total().translated);
    // What is left, by kind and key.
    ASSERT_EQ(4u, progress.left.size());
    EXPECT_EQ(L"dialog 100 control 1", progress.left[0].key);
    EXPECT_STREQ(L"untranslated", progress.left[0].state);
    EXPECT_EQ(L"version Comments", progress.left[1].key);
    EXPECT_STREQ(L"missing", progress.left[1].state);
    // Under the contexts of the translation loop, named after the reference.
    EXPECT_EQ(L"Layout-Beispiel", german.Of(KelRmTextKind::VersionTexts).at(L"version FileDescription"));
    // A find result of 0 means the message begins with the sentence; whatever follows it, such as
    // a line end, is left open. The call to at throws if the key does not exist, which also fails
    // the test.
    EXPECT_EQ(0u, german.Of(KelRmTextKind::MessageTables).at(L"message 0x1").find(L"Der Export hat begonnen."));
    EXPECT_EQ(L"&Datei", german.Of(KelRmTextKind::Menus).at(L"menu 200 &File"));
}

namespace {

// Returns the lines that contain part, in order and without their line ends. Tests use it to pick
// the findings out of a tool's output without depending on headings or totals around them.
std::vector<std::wstring> LinesWith(const std::wstring& text, const std::wstring& part)
{
    std::vector<std::wstring> lines;
    size_t at = 0;
    while (at < text.size()) {
        size_t end = text.find(L'\n', at);
        // A last line without a line feed ends with the text. For "a", CR, LF, "b" the first end
        // is 2 and the next start 3; the second end is 4, the next start 5, and the loop stops.
        if (end == std::wstring::npos)
            end = text.size();
        std::wstring line = text.substr(at, end - at);
        // The search is for the line feed only, so the carriage return of a Windows line end is
        // still there and has to go.
        if (!line.empty() && line.back() == L'\r')
            line.pop_back();
        if (line.find(part) != std::wstring::npos)
            lines.push_back(line);
        at = end + 1;
    }
    return lines;
}

}  // namespace

// Runs the tool itself and checks the same two German findings three ways: as text lines, as
// layout's JSON, and inside the output of coverage.
TEST(KelRmLayoutCommand, ListsEachTextThatDoesNotFit)
{
    const std::wstring folder = Fixture(L"layout");
    // The columns are part of the check: two spaces between them, and the kind padded before the
    // word needs. A change to the tool's layout of the line has to be made here too.
    const std::wstring title = L"dialog 100  control 1001  static    needs ";
    const std::wstring check = L"dialog 100  control 1004  checkbox  needs ";
    struct Case
    {
        std::vector<std::wstring> args;
        // 1 when some text does not fit, 0 when all fit. The tool keeps 2 for runs that could not
        // be done, as the preview and language tests below show.
        DWORD exitCode;
        std::vector<std::wstring> findings;  // the start of each finding line, in order
    };
    const Case cases[] = {
        {{L"layout", L"--folder", folder, L"--base", L"LayoutDemo"}, 1, {L"de-DE  " + title, L"de-DE  " + check}},
        {{L"layout", LayoutDll(L"de-DE")}, 1, {title, check}},
        {{L"layout", LayoutDll(L"en-US")}, 0, {}},
        // coverage --layout adds the same findings to its own.
        {{L"coverage", L"--folder", folder, L"--base", L"LayoutDemo", L"--layout"},
         1,
         {L"de-DE  " + title, L"de-DE  " + check}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(Narrow(c.args[0] + L" " + c.args[1]));
        ToolRun run = RunKelrm(c.args);
        EXPECT_EQ(c.exitCode, run.exitCode) << Narrow(run.err);
        // The two spaces on both sides matter: they match the columns of a layout finding but not
        // other lines that name a control with single spaces, as coverage's own findings do.
        std::vector<std::wstring> found = LinesWith(run.out, L"  control ");
        ASSERT_EQ(c.findings.size(), found.size()) << Narrow(run.out);
        // Only the beginning is compared, so the measured sizes at the end of the line may change
        // with the fonts without breaking the test.
        for (size_t i = 0; i < found.size(); ++i)
            EXPECT_EQ(0u, found[i].find(c.findings[i])) << Narrow(found[i]);
    }
    // The German title's second line is what its one-line box hides.
    ToolRun run = RunKelrm({L"layout", L"--folder", folder, L"--base", L"LayoutDemo", L"--json"});
    EXPECT_EQ(1u, run.exitCode);
    KelRmJson doc = KelRmJson::Parse(run.out);
    EXPECT_FALSE(doc[L"ok"].boolean);
    // One overflow for each of controls 1001 and 1004 in de-DE; the other two cultures add none.
    EXPECT_EQ(2, doc[L"overflows"].number);
    ASSERT_EQ(3u, doc[L"cultures"].items.size());
    EXPECT_EQ(L"en-US", doc[L"cultures"].items[0][L"culture"].text);
    for (const KelRmJson& culture : doc[L"cultures"].items) {
        SCOPED_TRACE(Narrow(culture[L"culture"].text));
        const KelRmJson& dialog = culture[L"dialogs"].items.at(0);
        // The German template asks for MS Shell Dlg, so the name here is the font the system put
        // in its place. The measurements rest on that font, and a machine with another one fails
        // here first.
        EXPECT_EQ(L"DejaVu Sans", dialog[L"font"].text);
        std::set<unsigned> cut;
        for (const KelRmJson& control : dialog[L"controls"].items) {
            if (control[L"fits"].boolean)
                continue;
            cut.insert(static_cast<unsigned>(control[L"id"].number));
            if (control[L"id"].number == 1001) {
                EXPECT_EQ(L"dialog 100 control 1001", control[L"context"].text);
                // The title wraps, so its width is within the box and only the height is too
                // large. Text measured as a single line would fail here.
                EXPECT_LE(control[L"needed"][L"width"].number, control[L"available"][L"width"].number);
                // Most of a second line below the box.
                EXPECT_GE(control[L"needed"][L"height"].number, control[L"available"][L"height"].number + 8);
            }
        }
        // Controls that fit are listed in the JSON too, so the ids are collected from those marked
        // as not fitting and compared as a whole set.
        const std::set<unsigned> expected =
            culture[L"culture"].text == L"de-DE" ? std::set<unsigned>{1001, 1004} : std::set<unsigned>();
        EXPECT_EQ(expected, cut);
    }
    doc = KelRmJson::Parse(
        RunKelrm({L"coverage", L"--folder", folder, L"--base", L"LayoutDemo", L"--layout", L"--json"}).out);
    EXPECT_EQ(2, doc[L"layout"][L"overflows"].number);
    // Coverage lists its layout findings flat, in the order of the text output, so the second is
    // the check box.
    ASSERT_EQ(2u, doc[L"layout"][L"findings"].items.size());
    EXPECT_EQ(L"checkbox", doc[L"layout"][L"findings"].items[1][L"kind"].text);
}

// export --pictures: each dialog text's note names the reference's picture
// and the control's rectangle in it, and the rectangle holds the text's ink.
TEST(KelRmExportPictures, NotesPlaceEveryDialogTextInItsPicture)
{
    TempFolder out;
    const std::wstring pictures = out / L"pictures";
    // The pictures show the reference, en-US, while the file is made for translating into de-DE.
    ToolRun run = RunKelrm({L"export", LayoutDll(L"en-US"), L"--language", L"de-DE", L"--po", L"--out", out / L"de.po",
                            L"--pictures", pictures});
    ASSERT_EQ(0u, run.exitCode) << Narrow(run.err);

    // "#. picture: <file>, control at X,Y WxH px" before each entry's msgctxt.
    struct Placed
    {
        // The entry's key as written in the file, such as dialog 100 control 1001.
        std::wstring context;
        std::wstring file;
        RECT box;
    };
    // One element for each entry that had a picture note, in the order of the file.
    std::vector<Placed> placed;
    std::wstring po = KelRmFromUtf8(ReadBytes(out / L"de.po"), L"de.po", L"");
    // Holds the note until the key line of the same entry arrives. It is emptied once used, so a
    // later entry without a note cannot take over the rectangle of the one before.
    std::wstring pending;
    size_t start = 0;
    while (start < po.size()) {
        size_t end = po.find(L'\n', start);
        std::wstring line = po.substr(start, (end == std::wstring::npos ? po.size() : end) - start);
        start = end == std::wstring::npos ? po.size() : end + 1;
        // 12 is the length of the prefix compared, so what remains starts with the picture's file
        // name.
        if (line.compare(0, 12, L"#. picture: ") == 0)
            pending = line.substr(12);
        if (line.compare(0, 9, L"msgctxt \"") == 0 && !pending.empty()) {
            Placed p;
            // Drops the nine characters up to and including the opening quote, and the closing
            // quote: 9 + 1 = 10 fewer than the line has.
            p.context = line.substr(9, line.size() - 10);
            p.file = pending.substr(0, pending.find(L", "));
            int x = 0, y = 0, w = 0, h = 0;
            size_t at = pending.find(L" at ");
            ASSERT_NE(at, std::wstring::npos) << Narrow(pending);
            // All four numbers must be read. A note ending in "at 10,20 80x16 px" gives x 10, y
            // 20, w 80 and h 16, and the line below turns that into a box from 10,20 to 90,36.
            ASSERT_EQ(4, swscanf(pending.c_str() + at, L" at %d,%d %dx%d px", &x, &y, &w, &h)) << Narrow(pending);
            p.box = {x, y, x + w, y + h};
            placed.push_back(p);
            pending.clear();
        }
    }
    // The caption and the eight controls with a text (the edit has none).
    ASSERT_EQ(9u, placed.size());
    // The caption comes first and the controls follow in the dialog's order; the checks below rely
    // on positions 0, 1 and 2.
    EXPECT_EQ(L"dialog 100 caption", placed[0].context);
    EXPECT_EQ(L"dialog 100 control 1001", placed[1].context);
    // The note writes its path with forward slashes, while the folder given to the tool has
    // backslashes, so the slashes are turned before comparing.
    EXPECT_EQ(pictures + L"\\dialog-100.png", [&] {
        std::wstring file = placed[1].file;
        std::replace(file.begin(), file.end(), L'/', L'\\');
        return file;
    }());

    KelRmPicture picture;
    ASSERT_TRUE(KelRmDecodePicture(ReadBytes(pictures + L"\\dialog-100.png"), picture));
    // The caption's rectangle is the one for the whole dialog: it must end exactly where the
    // picture does.
    EXPECT_EQ(placed[0].box.right, picture.width);
    EXPECT_EQ(placed[0].box.bottom, picture.height);
    // Counts the dark pixels in a rectangle, clamped to the picture. A rectangle with no height or
    // width counts 0.
    auto ink = [&](const RECT& r) {
        size_t dark = 0;
        for (int y = std::max(0L, r.top); y < std::min<LONG>(picture.height, r.bottom); ++y) {
            for (int x = std::max(0L, r.left); x < std::min<LONG>(picture.width, r.right); ++x) {
                COLORREF c = picture.Pixel(x, y);
                dark += (GetRValue(c) < 96 && GetGValue(c) < 96 && GetBValue(c) < 96) ? 1 : 0;
            }
        }
        return dark;
    };
    for (const Placed& p : placed) {
        SCOPED_TRACE(Narrow(p.context));
        EXPECT_GE(p.box.left, 0);
        EXPECT_GE(p.box.top, 0);
        EXPECT_LE(p.box.right, picture.width);
        EXPECT_LE(p.box.bottom, picture.height);
        // The proof that the rectangles belong to this picture: a box shifted onto empty ground
        // would hold hardly any dark pixels.
        EXPECT_GT(ink(p.box), 10u);
    }
    // The label's text lies within its rectangle: none of its ink in the rows
    // between it and the next label.
    const RECT& label = placed[1].box;
    const RECT& next = placed[2].box;
    // The strip is as wide as the label and runs from its bottom to the top of the next control.
    // Ink in it would mean that the rectangle is placed too high or is too short.
    EXPECT_EQ(0u, ink(RECT{label.left, label.bottom, label.right, next.top}));

    // XLIFF gives each its note of its own.
    ASSERT_EQ(0u, RunKelrm({L"export", LayoutDll(L"en-US"), L"--language", L"de-DE", L"--xliff", L"--out",
                            out / L"de.xlf", L"--pictures", pictures})
                      .exitCode);
    std::wstring xliff = KelRmFromUtf8(ReadBytes(out / L"de.xlf"), L"de.xlf", L"");
    EXPECT_TRUE(Contains(xliff, L"<note>picture: ")) << Narrow(xliff);
}

// Covers the preview command's three outcomes: everything drawn, one dialog chosen by name, and a
// run refused with nothing left behind.
TEST(KelRmPreviewCommand, DrawsEachDialogAndMenuAtItsSize)
{
    TempFolder out;
    ToolRun run = RunKelrm({L"preview", LayoutDll(L"de-DE"), L"--out-dir", out / L"all"});
    // The pictures are written although the exit code is 1; that code only says that some texts
    // are cut.
    EXPECT_EQ(1u, run.exitCode) << Narrow(run.err);  // two texts do not fit
    // The expected size comes from the layout command, so two separate runs of the tool have to
    // agree on it.
    KelRmJson doc = KelRmJson::Parse(RunKelrm({L"layout", LayoutDll(L"de-DE"), L"--json"}).out);
    const KelRmJson& dialog = doc[L"dialogs"].items.at(0);
    KelRmPicture picture;
    ASSERT_TRUE(KelRmDecodePicture(ReadBytes(out / L"all\\dialog-100.png"), picture));
    EXPECT_EQ(dialog[L"width"].number, picture.width);
    EXPECT_EQ(dialog[L"height"].number, picture.height);
    // The JSON read above gives the dialog's size only, so the menu's picture just has to exist
    // and be readable.
    ASSERT_TRUE(KelRmDecodePicture(ReadBytes(out / L"all\\menu-200.png"), picture));

    // One dialog only; a dialog the DLL lacks is an error.
    EXPECT_EQ(0u,
              RunKelrm({L"preview", LayoutDll(L"en-US"), L"--out-dir", out / L"one", L"--dialog", L"100"}).exitCode);
    EXPECT_TRUE(Exists(out / L"one\\dialog-100.png"));
    // Naming a dialog leaves the menus out as well, not only the other dialogs.
    EXPECT_FALSE(Exists(out / L"one\\menu-200.png"));
    run = RunKelrm({L"preview", LayoutDll(L"en-US"), L"--out-dir", out / L"none", L"--dialog", L"7"});
    EXPECT_EQ(2u, run.exitCode);
    EXPECT_TRUE(Contains(run.err, L"has no dialog 7")) << Narrow(run.err);
    // Not a resource DLL: nothing written.
    run = RunKelrm({L"preview", Fixture(L"NotAnImage.dll"), L"--out-dir", out / L"bad"});
    EXPECT_EQ(2u, run.exitCode);
    // Not even the output folder may exist, so the input has to be looked at before anything is
    // created.
    EXPECT_FALSE(Exists(out / L"bad"));
}

// Fills a report by hand with quotes, angle brackets and an ampersand in the base name, file,
// dialog name, control text and a coverage line, then looks at the rendered page as plain text.
TEST(KelRmReportPage, TextsFromTheDllsCannotBecomeMarkup)
{
    KelRmReport report;
    report.base = L"Demo<b>";
    report.referenceCulture = L"en-US";
    KelRmReportCulture culture;
    culture.culture = L"de-DE";
    culture.file = L"C:\\a\"b\\DemoRes.dll";
    KelRmReportDialog dialog;
    dialog.name = L"x\"><script>";
    dialog.picture = L"pictures/de-DE/dialog-x__script_.png";
    KelRmControlFit fit;
    fit.id = 1001;
    fit.text = L"<img src=x onerror=alert(1)> & 'quoted'";
    fit.needed = {20, 10};
    fit.available = {10, 10};
    dialog.overflows.push_back(fit);
    culture.dialogs.push_back(dialog);
    culture.coverage.push_back(L"inserts  7  reference \"%s\"  translation \"</li><li>\"");
    report.cultures.push_back(culture);
    std::string page = KelRmRenderReport(report);
    // The page's own markup is searched as well, so it may not use a plain script or b tag, or
    // these checks fail. The quote after the list tags belongs to the planted text and keeps the
    // page's own neighbouring list items from matching.
    for (const char* raw : {"<img src=x", "<script>", "<b>", "</li><li>\"", "a\"b"})
        EXPECT_EQ(std::string::npos, page.find(raw)) << raw;
    EXPECT_NE(std::string::npos, page.find("&lt;img src=x onerror=alert(1)&gt; &amp; &#39;quoted&#39;"));
    // The finding links to the picture's anchor, made of safe characters only.
    const std::string anchor = "de-DE-dialog-" + Narrow(KelRmFileNamePart(dialog.name));
    // Each of the quote and the two angle brackets after the x becomes an underscore, and so does
    // the last bracket. The dash that follows shows that a cleaned name gets an ending of its own.
    EXPECT_EQ(0u, anchor.find("de-DE-dialog-x___script_-"));
    EXPECT_EQ(std::string::npos,
              anchor.find_first_not_of("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789-_"));
    // Link and target must be spelled alike, so both are built from the same anchor string.
    EXPECT_NE(std::string::npos, page.find("<a href=\"#" + anchor + "\">"));
    EXPECT_NE(std::string::npos, page.find("id=\"" + anchor + "\""));
}

// Lays out the two unusual dialogs of LayoutOdd.dll, for which a plain system dialog would not be
// enough, and checks how many texts are judged and which overflow.
TEST(KelRmLayout, PagesClassicTemplatesAndUnknownClassesAreLaidOut)
{
    KelRmResourceImage image(Fixture(L"LayoutOdd.dll"));
    std::vector<KelRmNamedResource> dialogs = KelRmListDialogs(image.Handle());
    ASSERT_EQ(2u, dialogs.size());
    struct Case
    {
        const wchar_t* name;
        // How many controls have their text judged, which can be fewer than the dialog has.
        size_t judged;
        std::set<DWORD> overflows;
    };
    const Case cases[] = {
        // The page is drawn as a window of its own; the graph control has a
        // stand-in; the centred static is one line, and too long.
        {L"300", 2, {3}},
        {L"301", 2, {11}},
    };
    for (size_t i = 0; i < 2; ++i) {
        SCOPED_TRACE(Narrow(cases[i].name));
        // The cases are matched by position, so the names are checked first to show that each
        // dialog is held to its own figures.
        EXPECT_EQ(cases[i].name, dialogs[i].name);
        KelRmPicture picture;
        KelRmDialogFit fit = KelRmLayOutDialog(image.Handle(), dialogs[i], &picture);
        SCOPED_TRACE(Describe(fit));
        EXPECT_EQ(cases[i].judged, fit.controls.size());
        EXPECT_EQ(cases[i].overflows, OverflowIds(fit));
        EXPECT_EQ(fit.width, picture.width);
        // Rules out a dialog that was created but came out without a sensible size.
        EXPECT_GT(fit.width, 100);
    }
}

TEST(KelRmReportCommand, WritesThePageForAModuleOfDialogsOnly)
{
    // No string table anywhere: nothing for coverage to miss, the page is
    // still written.
    TempFolder folder;
    // The same DLL serves as reference and as translation. The file name is the base name Odd with
    // Res.dll after it, the pattern the tool is given through --base.
    for (const wchar_t* culture : {L"en-US", L"de-DE"}) {
        folder.MakeFolder(culture);
        ASSERT_TRUE(CopyFileW(Fixture(L"LayoutOdd.dll").c_str(),
                              (folder / (std::wstring(culture) + L"\\OddRes.dll")).c_str(), FALSE));
    }
    ToolRun run =
        RunKelrm({L"report", L"--folder", folder.Path(), L"--base", L"Odd", L"--out-dir", folder / L"report"});
    // The report succeeds with 0 even though control 11 does not fit: unlike layout and preview,
    // it shows its findings on the page and not in the exit code.
    EXPECT_EQ(0u, run.exitCode) << Narrow(run.err);
    std::string page = ReadBytes(folder / L"report\\index.html");
    EXPECT_NE(std::string::npos, page.find("<table id=\"matrix\">"));
    // Both dialogs of both cultures are drawn; each finding links to its picture.
    for (const wchar_t* picture : {L"en-US\\dialog-300.png", L"de-DE\\dialog-301.png"})
        EXPECT_TRUE(Exists(folder / (std::wstring(L"report\\pictures\\") + picture))) << Narrow(picture);
    EXPECT_NE(std::string::npos, page.find("<a href=\"#de-DE-dialog-301\">dialog 301, control 11 (button)</a>"));
}

namespace {

// Turns a dialog into its right-to-left form by parsing it, mirroring it and building the bytes
// again. The name and the other fields are copied from the original; only the bytes are replaced.
KelRmNamedResource Mirrored(const KelRmNamedResource& dialog)
{
    KelRmDialog d = KelRmParseDialog(dialog.bytes.data(), dialog.bytes.size());
    KelRmMirrorDialog(d);
    KelRmBytes bytes = KelRmBuildDialog(d);
    KelRmNamedResource mirrored = dialog;
    mirrored.bytes.assign(bytes.begin(), bytes.end());
    return mirrored;
}

// All three parts must be low, so black and the dark greys of smoothed text count, while a strong
// single colour such as pure red does not.
bool Dark(COLORREF c)
{
    return GetRValue(c) < 100 && GetGValue(c) < 100 && GetBValue(c) < 100;
}

// The box of the dark pixels inside area, and their mask.
RECT InkBox(const KelRmPicture& picture, const RECT& area, std::vector<bool>* mask = nullptr)
{
    // Starts inside out, so the first dark pixel sets all four sides. If there is none the box
    // stays that way, the loops for the mask do not run, and the mask comes back empty.
    RECT ink = {LONG_MAX, LONG_MAX, LONG_MIN, LONG_MIN};
    for (int y = area.top; y < area.bottom; ++y)
        for (int x = area.left; x < area.right; ++x)
            if (Dark(picture.Pixel(x, y))) {
                // Right and bottom are one past the last dark pixel. Dark pixels at 5,7 and 9,8
                // give a box from 5,7 to 10,9.
                ink = {std::min<LONG>(ink.left, x), std::min<LONG>(ink.top, y), std::max<LONG>(ink.right, x + 1),
                       std::max<LONG>(ink.bottom, y + 1)};
            }
    if (mask) {
        // Needs a second pass because the box is known only after the first. The mask is stored
        // row by row from the box's own corner, so equal labels at different places give equal
        // masks; the box above gives 5 x 2 = 10 entries.
        mask->clear();
        for (int y = ink.top; y < ink.bottom; ++y)
            for (int x = ink.left; x < ink.right; ++x)
                mask->push_back(Dark(picture.Pixel(x, y)));
    }
    return ink;
}

}  // namespace

// Draws one dialog twice, as stored and mirrored, and compares the two control by control: first
// the boxes, then the outline, then the pixels of the button labels.
TEST(KelRmLayout, MirroredDialogIsPicturedAsTheScreenShowsIt)
{
    KelRmResourceImage image(LayoutDll(L"de-DE"));
    KelRmNamedResource plain = OnlyDialog(image);
    KelRmPicture left, right;
    KelRmDialogFit fitLeft = KelRmLayOutDialog(image.Handle(), plain, &left);
    KelRmDialogFit fitRight = KelRmLayOutDialog(image.Handle(), Mirrored(plain), &right);
    if (const wchar_t* keep = _wgetenv(L"KELRM_LAYOUT_PICTURES"))
        WriteBytes(std::wstring(keep) + L"\\dialog-mirrored.png", KelRmEncodePng(right));
    // One width is used below to reflect positions between the pictures, so both must have the
    // same size.
    ASSERT_EQ(left.width, right.width);
    ASSERT_EQ(left.height, right.height);
    ASSERT_EQ(fitLeft.controls.size(), fitRight.controls.size());
    EXPECT_EQ(OverflowIds(fitLeft), OverflowIds(fitRight));
    // A place x is reflected to w - x, which swaps left and right. In a dialog 300 wide, a control
    // from 10 to 90 must be found from 210 to 290.
    const LONG w = left.width;
    int compared = 0;
    for (size_t i = 0; i < fitLeft.controls.size(); ++i) {
        const KelRmControlFit& l = fitLeft.controls[i];
        // Mirroring must keep the order of the controls, since both lists are read with the same
        // index.
        const KelRmControlFit& r = fitRight.controls[i];
        SCOPED_TRACE(l.id);
        // Each control where the mirror image of the left-to-right picture puts it.
        EXPECT_EQ(w - l.box.right, r.box.left);
        EXPECT_EQ(w - l.box.left, r.box.right);
        EXPECT_EQ(l.box.top, r.box.top);
        EXPECT_EQ(l.box.bottom, r.box.bottom);
        // And its outline with it.
        if (r.Overflows()) {
            // One column left of the box, at half its height. On the other side the exclusive
            // right edge is itself the first column outside, so no 1 is added there.
            EXPECT_EQ(kKelRmMarkColour, right.Pixel(r.box.left - 1, (r.box.top + r.box.bottom) / 2));
            EXPECT_EQ(kKelRmMarkColour, right.Pixel(r.box.right, (r.box.top + r.box.bottom) / 2));
        }
        if (l.kind != KelRmFitKind::Button)
            continue;
        // A push button's label (inside its frame): where the mirror image
        // puts it, and its letters the right way round, not reversed.
        RECT inLeft = l.box, inRight = r.box;
        // Takes three pixels off every side, so the button's frame is not counted as part of the
        // label.
        InflateRect(&inLeft, -3, -3);
        InflateRect(&inRight, -3, -3);
        std::vector<bool> maskLeft, maskRight;
        RECT inkLeft = InkBox(left, inLeft, &maskLeft), inkRight = InkBox(right, inRight, &maskRight);
        // One pixel of play sideways for the placing of the centred label; the top must match
        // exactly.
        EXPECT_NEAR(w - inkLeft.right, inkRight.left, 1);
        EXPECT_NEAR(w - inkLeft.left, inkRight.right, 1);
        EXPECT_EQ(inkLeft.top, inkRight.top);
        // The boxes alone could not tell a label from its mirror image, but the masks can. The
        // comparison is wrapped in EXPECT_TRUE so that a failure prints the message and not two
        // long lists of bits.
        EXPECT_TRUE(maskLeft == maskRight) << "the label's pixels differ from the left-to-right dialog's";
        ++compared;
    }
    // Guards the loop itself: if no control were recognised as a push button, the label checks
    // would all be skipped without a word.
    EXPECT_EQ(2, compared);  // OK and Abbrechen
}

// The names A<B and A>B both become A_B once the characters a file name cannot hold are replaced.
// Without something more in the name, the second picture would overwrite the first.
TEST(KelRmPreviewCommand, NamesThatCleanAlikeGetPicturesOfTheirOwn)
{
    TempFolder out;
    ToolRun run = RunKelrm({L"preview", Fixture(L"LayoutNames.dll"), L"--out-dir", out.Path()});
    EXPECT_EQ(1u, run.exitCode) << Narrow(run.err);  // the long label does not fit
    std::vector<std::wstring> pictures;
    // Looks only at the common beginning, as the ending that keeps the names apart is not fixed
    // here.
    for (const std::wstring& name : out.Names())
        if (name.find(L"dialog-A_B") == 0)
            pictures.push_back(name);
    ASSERT_EQ(2u, pictures.size()) << Narrow(run.out);
    EXPECT_NE(pictures[0], pictures[1]);
    for (const wchar_t* name : {L"dialog A<B", L"dialog A>B"})
        EXPECT_TRUE(Contains(run.out, name)) << Narrow(run.out);
    // Each picture is its own dialog's: the two captions differ.
    KelRmPicture a, b;
    ASSERT_TRUE(KelRmDecodePicture(ReadBytes(out / pictures[0]), a));
    ASSERT_TRUE(KelRmDecodePicture(ReadBytes(out / pictures[1]), b));
    EXPECT_NE(a.bgra, b.bgra);
}

// Compares how two commands name the same control, because a finding is of use to a translator
// only if its name can be looked up in the files.
TEST(KelRmLayoutCommand, FindingsNameControlsAsTheTranslationFilesDo)
{
    // Both labels are IDC_STATIC: the long one is the dialog's second
    // control, "control #2" in texts, export and import alike.
    ToolRun layout = RunKelrm({L"layout", Fixture(L"LayoutNames.dll")});
    EXPECT_EQ(1u, layout.exitCode);
    std::vector<std::wstring> findings = LinesWith(layout.out, L"  control ");
    ASSERT_EQ(1u, findings.size()) << Narrow(layout.out);
    // Layout puts two spaces between its columns and the texts command one, so the two expected
    // beginnings differ in spacing but not in the name.
    EXPECT_EQ(0u, findings[0].find(L"dialog A<B  control #2  static  ")) << Narrow(findings[0]);
    ToolRun texts = RunKelrm({L"texts", Fixture(L"LayoutNames.dll")});
    std::vector<std::wstring> named = LinesWith(texts.out, L"A label far too long");
    ASSERT_EQ(1u, named.size()) << Narrow(texts.out);
    EXPECT_EQ(0u, named[0].find(L"dialog A<B control #2 ")) << Narrow(named[0]);
}

TEST(KelRmLayoutCommand, LanguageTakesTheNeutralAndTheRegionalForm)
{
    // Runs layout for one language and returns the dialogs from its JSON. They are returned by
    // value, since the parsed document is a temporary that ends with the statement.
    auto dialogs = [](const std::wstring& dll, const std::wstring& language) {
        ToolRun run = RunKelrm({L"layout", dll, L"--language", language, L"--json"});
        // Both 0 and 1 are fine, as it does not matter here whether the texts fit; only 2 means
        // that the language was not accepted.
        EXPECT_NE(2u, run.exitCode) << Narrow(language) << ": " << Narrow(run.err);
        return KelRmJson::Parse(run.out)[L"dialogs"].items;
    };
    // German and English dialogs, stored under de-DE and en-US.
    const std::wstring multi = Fixture(L"DialogsMulti.dll");
    ASSERT_EQ(1u, dialogs(multi, L"de-DE").size());
    // Asking for de must find the dialog stored as de-DE. The check after it makes sure that the
    // language has an effect at all, since English must give another text.
    EXPECT_EQ(dialogs(multi, L"de-DE")[0][L"controls"].items.at(0)[L"text"].text,
              dialogs(multi, L"de")[0][L"controls"].items.at(0)[L"text"].text);
    EXPECT_NE(dialogs(multi, L"de")[0][L"controls"].items.at(0)[L"text"].text,
              dialogs(multi, L"en-US")[0][L"controls"].items.at(0)[L"text"].text);
    ToolRun none = RunKelrm({L"layout", multi, L"--language", L"fr-FR"});
    EXPECT_EQ(2u, none.exitCode);
    EXPECT_TRUE(Contains(none.err, L"has no dialog in fr-FR")) << Narrow(none.err);
    // Wine's own modules store German as the neutral language.
    const std::wstring comdlg = Fixture(L"wine\\comdlg32.dll");
    // The checks above have run by now. Skipping ends the test here, and a failure they recorded
    // still counts.
    if (!Exists(comdlg))
        GTEST_SKIP() << "Wine's comdlg32.dll is not among the fixtures";
    size_t regional = dialogs(comdlg, L"de-DE").size();
    EXPECT_GT(regional, 3u);
    // Here the request is the more exact one: de-DE has to find what is stored under plain German,
    // the reverse of the case above.
    EXPECT_EQ(regional, dialogs(comdlg, L"de").size());
    TempFolder out;
    EXPECT_NE(2u, RunKelrm({L"preview", comdlg, L"--language", L"de", L"--out-dir", out.Path()}).exitCode);
    // At least as many files as dialogs, because preview draws menus too.
    EXPECT_GE(out.Names().size(), regional);
}

// Lays out the dialog at three scales and compares each with the unscaled one, allowing for fonts
// that come only in whole pixels.
TEST(KelRmLayout, ScaledDialogsAreLaidOutAsTheSystemDoesAtThatDpi)
{
    KelRmResourceImage image(LayoutDll(L"en-US"));
    KelRmNamedResource dialog = OnlyDialog(image);
    KelRmDialogFit base = KelRmLayOutDialog(image.Handle(), dialog, nullptr);
    for (int scale : {125, 150, 200}) {
        SCOPED_TRACE(scale);
        KelRmPicture picture;
        KelRmDialogFit fit = KelRmLayOutDialog(image.Handle(), dialog, &picture, scale);
        EXPECT_EQ(scale, fit.scale);
        // 8 points at scale per cent of 96 dpi, rounded to whole pixels
        // (the em: 11 pixels at 100 %, 21 at 200 %), and the dialog units
        // follow it.
        EXPECT_NEAR(base.fontHeight * scale / 100.0, fit.fontHeight, base.fontHeight * scale / 100.0 * 0.1);
        EXPECT_EQ(fit.width, picture.width);
        ASSERT_EQ(base.controls.size(), fit.controls.size());
        for (size_t i = 0; i < fit.controls.size(); ++i) {
            // The same control at both scales. With 15 per cent allowed, one 100 pixels wide may
            // be 127.5 to 172.5 wide at 150 per cent.
            const RECT &a = base.controls[i].box, &b = fit.controls[i].box;
            // Dialog units follow the font, whose widths do not grow
            // exactly in proportion.
            EXPECT_NEAR((a.right - a.left) * scale / 100.0, b.right - b.left,
                        (a.right - a.left) * scale / 100.0 * 0.15);
            EXPECT_NEAR((a.bottom - a.top) * scale / 100.0, b.bottom - b.top,
                        (a.bottom - a.top) * scale / 100.0 * 0.15);
        }
    }
}

// Checks how a list of scales shows in the output: in the finding lines, the JSON and the
// picture's file name, and that malformed lists are refused.
TEST(KelRmLayoutCommand, ScaleNamesItsScaleInEachFinding)
{
    const std::wstring folder = Fixture(L"layout");
    ToolRun run = RunKelrm({L"layout", L"--folder", folder, L"--base", L"LayoutDemo", L"--scale", L"100,150"});
    EXPECT_EQ(1u, run.exitCode) << Narrow(run.err);
    // Exactly one line for each scale, so the same cut text is neither merged over the scales nor
    // listed twice for one.
    EXPECT_EQ(1u, LinesWith(run.out, L"de-DE  dialog 100  at 100%  control 1001  static  ").size()) << Narrow(run.out);
    EXPECT_EQ(1u, LinesWith(run.out, L"de-DE  dialog 100  at 150%  control 1001  static  ").size()) << Narrow(run.out);
    // The table still counts each dialog once.
    EXPECT_EQ(1u, LinesWith(run.out, L"en-US          1      8").size()) << Narrow(run.out);
    KelRmJson doc = KelRmJson::Parse(RunKelrm({L"layout", LayoutDll(L"de-DE"), L"--scale", L"100,150", L"--json"}).out);
    // In JSON one dialog at two scales makes two entries, in the order the scales were given.
    ASSERT_EQ(2u, doc[L"dialogs"].items.size());
    EXPECT_EQ(100, doc[L"dialogs"].items[0][L"scale"].number);
    EXPECT_EQ(150, doc[L"dialogs"].items[1][L"scale"].number);
    // The goal is 1.5 times the width; 1.3 leaves room for font widths that do not grow evenly and
    // still tells the scaled dialog from the plain one.
    EXPECT_GT(doc[L"dialogs"].items[1][L"width"].number, doc[L"dialogs"].items[0][L"width"].number * 1.3);

    TempFolder out;
    EXPECT_EQ(1u, RunKelrm({L"preview", LayoutDll(L"de-DE"), L"--out-dir", out.Path(), L"--scale", L"150"}).exitCode);
    EXPECT_TRUE(Exists(out / L"dialog-100@150.png"));
    // One case each for a scale below 100, a part that is no number, an empty list and an empty
    // part between commas.
    for (const wchar_t* bad : {L"99", L"150,x", L"", L"100,,150"}) {
        ToolRun refused = RunKelrm({L"layout", LayoutDll(L"de-DE"), L"--scale", bad});
        EXPECT_EQ(2u, refused.exitCode) << Narrow(bad);
        EXPECT_TRUE(Contains(refused.err, L"--scale")) << Narrow(refused.err);
    }
}

// Builds a folder of one reference and three generated pseudo-locales, then runs layout, coverage
// and report over it to see that none of them passes over such folder names.
TEST(KelRmReportCommand, PseudoLocaleFoldersAreCultures)
{
    TempFolder folder;
    folder.MakeFolder(L"en-US");
    const std::wstring reference = folder / L"en-US\\LayoutDemoRes.dll";
    ASSERT_TRUE(CopyFileW(LayoutDll(L"en-US").c_str(), reference.c_str(), FALSE));
    struct Pseudo
    {
        const wchar_t* culture;
        std::vector<std::wstring> options;
    };
    // One plain, one with longer texts and one mirrored.
    const Pseudo pseudos[] = {{L"qps-ploc", {}}, {L"qps-ploca", {L"--expand", L"60"}}, {L"qps-plocm", {L"--mirror"}}};
    for (const Pseudo& p : pseudos) {
        folder.MakeFolder(p.culture);
        // Each is made from the copy of the reference in the same folder, so coverage has no
        // missing text to report and can be held to exit code 0 below.
        std::vector<std::wstring> args = {L"pseudo", reference, L"--out",
                                          folder / (std::wstring(p.culture) + L"\\LayoutDemoRes.dll")};
        args.insert(args.end(), p.options.begin(), p.options.end());
        ASSERT_EQ(0u, RunKelrm(args).exitCode);
    }
    ToolRun layout = RunKelrm({L"layout", L"--folder", folder.Path(), L"--base", L"LayoutDemo"});
    ToolRun coverage = RunKelrm({L"coverage", L"--folder", folder.Path(), L"--base", L"LayoutDemo"});
    EXPECT_EQ(0u, coverage.exitCode) << Narrow(coverage.out);
    ToolRun report =
        RunKelrm({L"report", L"--folder", folder.Path(), L"--base", L"LayoutDemo", L"--out-dir", folder / L"report"});
    EXPECT_EQ(0u, report.exitCode) << Narrow(report.err);
    std::string page = ReadBytes(folder / L"report\\index.html");
    for (const Pseudo& p : pseudos) {
        SCOPED_TRACE(Narrow(p.culture));
        // The two spaces after the name matter: without them, qps-ploc would also match the lines
        // of qps-ploca and qps-plocm.
        EXPECT_FALSE(LinesWith(layout.out, std::wstring(p.culture) + L"  ").empty()) << Narrow(layout.out);
        EXPECT_FALSE(LinesWith(coverage.out, p.culture).empty()) << Narrow(coverage.out);
        EXPECT_NE(std::string::npos, page.find("<section id=\"culture-" + Narrow(p.culture) + "\">"));
        EXPECT_TRUE(Exists(folder / (L"report\\pictures\\" + std::wstring(p.culture) + L"\\dialog-100.png")));
    }
    // The sign that a culture was passed over would be this word, so it is looked for in the
    // output of all three commands.
    for (const ToolRun* run : {&layout, &coverage, &report})
        EXPECT_FALSE(Contains(run->out, L"skipped")) << Narrow(run->out);
    // The padded pseudo-locale's longer texts do not fit everywhere.
    EXPECT_FALSE(LinesWith(layout.out, L"qps-ploca  dialog 100  control ").empty()) << Narrow(layout.out);
}

TEST(KelRmReportCommand, SaysWhatIsLeftToDo)
{
    // de-DE has every string, one kept in English; qps-ploc was made from
    // the reference as it was: a string reworded since is stale, two new
    // since are missing.
    TempFolder folder;
    for (const wchar_t* culture : {L"en-US", L"de-DE", L"qps-ploc"})
        folder.MakeFolder(culture);
    ASSERT_TRUE(CopyFileW(Fixture(L"complete\\en-US\\ToolDemoRes.dll").c_str(),
                          (folder / L"en-US\\ToolDemoRes.dll").c_str(), FALSE));
    ASSERT_TRUE(CopyFileW(Fixture(L"complete\\de-DE\\ToolDemoRes.dll").c_str(),
                          (folder / L"de-DE\\ToolDemoRes.dll").c_str(), FALSE));
    // Made from the older DLL, while the folder's reference is the newer one. The difference
    // between the two is what produces the stale and missing texts.
    ASSERT_EQ(
        0u,
        RunKelrm({L"pseudo", Fixture(L"ToolDemo.old.dll"), L"--out", folder / L"qps-ploc\\ToolDemoRes.dll"}).exitCode);
    ToolRun run =
        RunKelrm({L"report", L"--folder", folder.Path(), L"--base", L"ToolDemo", L"--out-dir", folder / L"report"});
    ASSERT_EQ(0u, run.exitCode) << Narrow(run.err);
    const std::string page = ReadBytes(folder / L"report\\index.html");
    // Cuts one culture's part out of the page, so that a match in another culture's section does
    // not count. An unknown culture gives an empty string, in which nothing is found.
    auto section = [&](const char* culture) {
        size_t at = page.find(std::string("<section id=\"culture-") + culture + "\">");
        return at == std::string::npos ? std::string() : page.substr(at, page.find("</section>", at) - at);
    };
    // Counted from translated texts, per culture and in all.
    for (const char* cell : {"title=\"6 of 7 translated; 0 missing, 1 untranslated, 0 stale\"",
                             "title=\"4 of 7 translated; 2 missing, 0 untranslated, 1 stale\"",
                             "title=\"10 of 14 translated; 2 missing, 1 untranslated, 1 stale\""})
        EXPECT_NE(std::string::npos, page.find(cell)) << cell;
    EXPECT_NE(std::string::npos, page.find("<tfoot><tr><td>all 2 translations</td>"));
    // The bar is 6 of 7 translated, 85.7 per cent, cut to 85. In the totals row above, 6 + 4 = 10
    // of 7 + 7 = 14.
    EXPECT_NE(std::string::npos, page.find("<span style=\"width:85%\"></span>"));
    // Each text left to do under the keys of the translators' files.
    const std::string german = section("de-DE"), pseudo = section("qps-ploc");
    EXPECT_NE(std::string::npos,
              german.find("<tr class=\"untranslated\"><td>strings</td><td>untranslated</td><td><code>msgctxt "
                          "&quot;1017&quot;</code> <code>#: ToolDemoRes.dll:1017</code>"))
        << german;
    EXPECT_NE(std::string::npos, pseudo.find("<tr class=\"stale\"><td>strings</td><td>stale</td><td><code>msgctxt "
                                             "&quot;1001&quot;</code> <code>#: ToolDemoRes.dll:1001</code></td><td>was "
                                             "&ldquo;%1!d! files copied.&rdquo;, now &ldquo;%1!d! files copied to "
                                             "%2.&rdquo;</td></tr>"))
        << pseudo;
    EXPECT_NE(std::string::npos, pseudo.find("<tr class=\"missing\"><td>strings</td><td>missing</td>"));
    // Errors apart from warnings.
    size_t errors = pseudo.find("<h3>Errors</h3>"), warnings = pseudo.find("<h3>Warnings</h3>");
    // Both positions are compared as numbers below, so the test cannot go on if a heading was not
    // found.
    ASSERT_NE(std::string::npos, errors);
    ASSERT_NE(std::string::npos, warnings);
    EXPECT_NE(std::string::npos, pseudo.find("<li class=\"error\">missing  1003</li>", errors));
    EXPECT_GT(pseudo.find("<li class=\"error\">missing  1003</li>", errors), errors);
    // The missing text must come before the warnings. Not found would be npos, the largest value,
    // and fail here as well.
    EXPECT_LT(pseudo.find("<li class=\"error\">missing  1003</li>", errors), warnings);
    EXPECT_GT(pseudo.find("<li class=\"warning\">stale     1001"), warnings);
    EXPECT_EQ(std::string::npos, german.find("<h3>Warnings</h3>"));

    // A text that does not fit, with the entry that fixes it.
    ToolRun layout = RunKelrm(
        {L"report", L"--folder", Fixture(L"layout"), L"--base", L"LayoutDemo", L"--out-dir", folder / L"layout"});
    ASSERT_EQ(0u, layout.exitCode) << Narrow(layout.err);
    // The place after the colon is the same key with its spaces written as %20, so that it stays
    // one word in a translation file.
    EXPECT_NE(std::string::npos, ReadBytes(folder / L"layout\\index.html")
                                     .find("<code>msgctxt &quot;dialog 100 control 1001&quot;</code> <code>#: "
                                           "LayoutDemoRes.dll:dialog%20100%20control%201001</code></li>"));
}

// Swaps the texts of a small dialog for huge ones and adds a wrapping label, so that overlong text
// is measured both in width and in height.
TEST(KelRmLayout, HugeTextsAreJudgedAsCut)
{
    // Texts of tens of thousands of characters, one line and wrapped: cut,
    // and measured on a canvas of bounded size.
    KelRmResourceImage image(Fixture(L"LayoutOdd.dll"));
    // The second dialog of LayoutOdd.dll, named 301.
    KelRmNamedResource classic = KelRmListDialogs(image.Handle()).at(1);
    KelRmDialog d = KelRmParseDialog(classic.bytes.data(), classic.bytes.size());
    std::wstring words;
    // Five characters at a time, so it ends at exactly 30000; the label below gets twice that.
    while (words.size() < 30000)
        words += L"Wort ";
    d.controls.at(0).title.name = words;                      // the check box: one line
    d.controls.at(1).title.name = std::wstring(30000, L'W');  // the push button
    // A copy, not a reference, since push_back below may move the controls. What is not set again,
    // such as position and size, stays that of the check box.
    KelRmDialogItem label = d.controls.at(0);
    label.windowClass.id = 0x82;  // a wrapping static
    label.style = WS_CHILD | WS_VISIBLE | SS_LEFT;
    label.id = 12;
    label.title.name = words + words;
    d.controls.push_back(label);
    KelRmBytes bytes = KelRmBuildDialog(d);
    classic.bytes.assign(bytes.begin(), bytes.end());
    KelRmPicture picture;
    KelRmDialogFit fit = KelRmLayOutDialog(image.Handle(), classic, &picture);
    // The extra parentheses keep the commas in the braces from being read by the macro as separate
    // arguments.
    EXPECT_EQ((std::set<DWORD>{10, 11, 12}), OverflowIds(fit));
    // The single lines are too wide and the wrapped label too tall, so width and height are added
    // to cover both with one check.
    for (const KelRmControlFit& c : fit.controls)
        EXPECT_GT(c.needed.cx + c.needed.cy, c.available.cx + c.available.cy) << c.id;
}

// Feeds the page four coverage lines and checks how far each can be followed: to a control, to a
// dialog only, or not at all.
TEST(KelRmReportPage, CoverageFindingsLinkToTheDialogAndMarkTheControl)
{
    KelRmReport report;
    report.base = L"Demo";
    report.referenceCulture = L"en-US";
    report.referenceFile = L"DemoRes.dll";
    KelRmReportCulture culture;
    culture.culture = L"de-DE";
    // One name is the beginning of the other on purpose: a line about dialog 100 must not be taken
    // for one about dialog 10.
    for (const wchar_t* name : {L"10", L"100"}) {
        KelRmReportDialog dialog;
        dialog.name = name;
        dialog.picture = std::wstring(L"pictures/de-DE/dialog-") + name + L".png";
        // The key is worded as in the coverage lines, which is how a line finds its rectangle.
        // Control 7 has no entry in either dialog.
        dialog.controls[L"control 1001"] = RECT{7, 20, 107, 33};
        culture.dialogs.push_back(dialog);
    }
    // The first line ends in the word warning in brackets and is expected in the warning class;
    // the other three have none and count as errors.
    culture.coverage = {L"punctuation dialog 100 control 1001: ends in no full stop (warning)",
                        L"hotkeys   dialog 10: two controls with hotkey A", L"structure dialog 100 control 7: missing",
                        L"missing  1003"};
    report.cultures.push_back(culture);
    std::string page = KelRmRenderReport(report);
    // The control's finding marks it on dialog 100's picture (inside the
    // image's border), and links to the mark.
    EXPECT_NE(std::string::npos, page.find("<li class=\"warning\"><a href=\"#de-DE-dialog-100-mark-1\">punctuation "
                                           "dialog 100 control 1001:"));
    // The rectangle from 7,20 to 107,33 is 100 wide and 13 high, and one pixel is added to left
    // and top for the border: 8 and 21.
    EXPECT_NE(std::string::npos, page.find("<span class=\"mark\" id=\"de-DE-dialog-100-mark-1\" "
                                           "style=\"left:8px;top:21px;width:100px;height:13px\"></span>"));
    // A dialog's finding links to the dialog, the longest name that fits;
    // a control the picture lacks, to its dialog only; others to nothing.
    EXPECT_NE(std::string::npos, page.find("<li class=\"error\"><a href=\"#de-DE-dialog-10\">hotkeys   dialog 10:"));
    EXPECT_NE(std::string::npos, page.find("<li class=\"error\"><a href=\"#de-DE-dialog-100\">structure dialog 100 "
                                           "control 7: missing</a></li>"));
    EXPECT_NE(std::string::npos, page.find("<li class=\"error\">missing  1003</li>"));
    // Counts the marks on the whole page. Only the first line names a control with a known
    // rectangle, so a second mark would mean one drawn for control 7 or on dialog 10, which lists
    // control 1001 too.
    EXPECT_EQ(1u, [&] {
        size_t n = 0;
        for (size_t at = page.find("class=\"mark\""); at != std::string::npos; at = page.find("class=\"mark\"", at + 1))
            ++n;
        return n;
    }());
}

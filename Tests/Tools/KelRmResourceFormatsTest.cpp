// The binary forms of the resources a person reads beside string tables:
// dialogs, menus, version resources and message tables, parsed and built
// again byte for byte (the fixture built by windres and Wine's own programs,
// which another resource compiler built), their texts named by stable
// contexts and replaced with nothing else changed, damaged data refused
// with a reason, and the pseudo rules that depend on length and direction.
#include "KelRmShownDialog.h"
#include "KelRmToolRun.h"

#include <Decisions/KelRmResourceChecks.h>
#include <Decisions/KelRmResourcePseudo.h>
#include <Formats/KelRmResourceNotes.h>
#include <Image/KelRmDialogResource.h>
#include <Image/KelRmMenuResource.h>
#include <Image/KelRmMessageTable.h>
#include <Image/KelRmResourceEntries.h>
#include <Image/KelRmStringTable.h>
#include <Image/KelRmVersionResource.h>
#include <Text/KelRmHotkeys.h>
#include <Text/KelRmPseudoRules.h>
#include <Text/KelRmToolText.h>

#include <gtest/gtest.h>

#include <cstring>
#include <functional>

namespace {

// Plain numbers, because Rebuild uses them as case labels; the RT_ macros of the Windows headers
// are pointers and cannot stand there.
const WORD kDialog = 5, kMenu = 4, kVersion = 16, kMessages = 11;

// Reads the resources of the four types above. The entries hold their own bytes, so they stay
// usable after the image is gone at the end of this function, and tests may change a copy freely.
std::vector<KelRmResourceEntry> EntriesOf(const std::wstring& dll)
{
    KelRmResourceImage image(dll);
    return KelRmReadResourceEntries(image, {kDialog, kMenu, kVersion, kMessages});
}

// Returns a pointer into the caller's vector, valid as long as that vector lives and is not
// resized, or null when nothing matches. The language is not compared, so of several languages the
// first entry is returned.
const KelRmResourceEntry* Find(const std::vector<KelRmResourceEntry>& entries, WORD type, const KelRmResourceKey& name)
{
    for (const KelRmResourceEntry& e : entries) {
        if (e.type == KelRmResourceKey::Id(type) && e.name == name)
            return &e;
    }
    return nullptr;
}

// Parses the bytes and builds them again, which should give back the same bytes. Damaged data
// leaves as a KelRmToolError. Whatever is no dialog, menu or version is taken for a message table,
// so callers pass entries of the four types only.
KelRmBytes Rebuild(const KelRmResourceEntry& e)
{
    const BYTE* p = e.data.data();
    size_t n = e.data.size();
    switch (e.type.id) {
    case kDialog:
        return KelRmBuildDialog(KelRmParseDialog(p, n));
    case kMenu:
        return KelRmBuildMenu(KelRmParseMenu(p, n));
    case kVersion:
        return KelRmBuildVersion(KelRmParseVersion(p, n));
    default:
        return KelRmBuildMessageTable(KelRmParseMessageTable(p, n, 1252));
    }
}

std::string Trace(const KelRmResourceEntry& e)
{
    return Narrow(KelRmResourceGroup(e.type, e.name)) + " language " + std::to_string(e.language);
}

// The DLLs whose resources must survive a parse and a build unchanged: ours,
// built by windres, and Wine's, built by its own resource compiler.
std::vector<std::wstring> RoundTripDlls()
{
    std::vector<std::wstring> dlls = {Fixture(L"Dialogs.dll")};
    for (const wchar_t* name : {L"notepad.exe", L"regedit.exe", L"comdlg32.dll", L"kernelbase.dll"}) {
        // Wine's files are optional: one that is absent is skipped, and the tests then run on the
        // fixture alone.
        std::wstring path = Fixture(std::wstring(L"wine\\") + name);
        if (Exists(path))
            dlls.push_back(path);
    }
    return dlls;
}

TEST(KelRmResourceFormats, ParseAndBuildGiveBackEveryByte)
{
    // Counts the resources that were parsed and built, by type. Without the minimum counts at the
    // end, a reader that returned no entries would pass, since the loops would have nothing to
    // compare.
    std::map<WORD, int> seen;
    for (const std::wstring& dll : RoundTripDlls()) {
        SCOPED_TRACE(Narrow(dll));
        for (const KelRmResourceEntry& e : EntriesOf(dll)) {
            SCOPED_TRACE(Trace(e));
            // Declared outside the try block so that the comparison after it can use the result. A
            // resource that fails to parse is reported, left out of the count, and does not keep
            // the others from being tried.
            KelRmBytes built;
            try {
                built = Rebuild(e);
            } catch (const KelRmToolError& error) {
                ADD_FAILURE() << Narrow(error.reason);
                continue;
            }
            // Compared as a plain condition so that a failure prints the two sizes and not the
            // whole contents of both buffers.
            EXPECT_TRUE(built == e.data) << "built " << built.size() << " bytes of " << e.data.size();
            ++seen[e.type.id];
        }
    }
    // The fixture alone has every kind; Wine's files add dialogs and menus of another compiler.
    EXPECT_GE(seen[kDialog], 2);
    EXPECT_GE(seen[kMenu], 2);
    EXPECT_GE(seen[kVersion], 1);
    EXPECT_GE(seen[kMessages], 1);
}

// Dialog 100 is in the extended form and ABOUTBOX in the classic one. Both parse into the same
// KelRmDialog, and the extended member tells which rules apply to the rest, such as how an id of
// 0xFFFF is read.
TEST(KelRmResourceFormats, ReadsEveryFieldOfBothKindsOfDialog)
{
    std::vector<KelRmResourceEntry> entries = EntriesOf(Fixture(L"Dialogs.dll"));
    const KelRmResourceEntry* ex = Find(entries, kDialog, KelRmResourceKey::Id(100));
    ASSERT_NE(ex, nullptr);
    KelRmDialog d = KelRmParseDialog(ex->data.data(), ex->data.size());
    EXPECT_TRUE(d.extended);
    EXPECT_EQ(d.helpId, 7001u);
    EXPECT_EQ(d.exStyle, static_cast<DWORD>(WS_EX_CONTEXTHELP));
    EXPECT_TRUE(d.menu == KelRmNameOrId::Id(200));
    EXPECT_TRUE(d.windowClass.IsNone());
    EXPECT_EQ(Narrow(d.caption), "Connection Options");
    EXPECT_EQ(d.cx, 220);
    EXPECT_EQ(d.cy, 180);
    EXPECT_EQ(d.pointSize, 8);
    EXPECT_EQ(d.weight, 400);
    EXPECT_EQ(d.charset, 1);
    EXPECT_EQ(Narrow(d.typeface), "MS Shell Dlg");
    // Has to stop the test on a mismatch, since the rows below index controls up to 18.
    ASSERT_EQ(d.controls.size(), 19u);

    // The index counts controls from 0 in template order, and rows may skip some. The id is a
    // signed long because a label without an id of its own is expected as -1.
    struct Row
    {
        size_t index;
        long id;
        const char* kind;
        bool text;
        const char* title;
        short x, y, cx, cy;
    } rows[] = {
        {0, -1, "label", true, "&Server name:", 7, 9, 60, 8},
        {1, 1001, "edit", true, "localhost", 70, 7, 100, 14},
        {3, 1002, "edit", true, "", 70, 25, 40, 14},
        {5, 1010, "groupbox", true, "Security", 7, 56, 206, 50},
        {6, 1011, "checkbox", true, "Use &encryption", 14, 68, 90, 10},
        {8, 1013, "checkbox", true, "&Remember password", 14, 80, 90, 10},
        {9, 1014, "radio", true, "&Password", 14, 92, 60, 10},
        {11, 1020, "combobox", true, "Standard", 7, 112, 100, 60},
        {12, 1021, "listbox", true, "", 110, 112, 103, 30},
        {13, 1022, "scrollbar", true, "", 7, 146, 100, 8},
        // An icon given by number is no text.
        {14, 1023, "icon", false, "", 190, 7, 0, 0},
        {15, 1024, "syslink", true, "<a>Help</a> on connections", 110, 146, 100, 10},
        {16, 1025, "msctls_progress32", true, "", 7, 158, 100, 8},
        {17, IDOK, "defbutton", true, "OK", 110, 160, 50, 14},
        {18, IDCANCEL, "button", true, "Cancel", 163, 160, 50, 14},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE("control " + std::to_string(row.index));
        const KelRmDialogItem& c = d.controls[row.index];
        // The dialog is passed along with the control because the id depends on the form: the
        // classic template stores 0xFFFF, which must come out as -1 just as in an extended one.
        EXPECT_EQ(KelRmControlId(d, c), row.id);
        EXPECT_EQ(Narrow(KelRmControlKind(c)), row.kind);
        EXPECT_EQ(KelRmControlTitleIsText(c), row.text);
        // A title is either a text or a resource number. The name is compared only where it is a
        // text; the icon's number is checked after the loop.
        if (row.text) {
            EXPECT_EQ(Narrow(c.title.name), row.title);
        }
        EXPECT_EQ(c.x, row.x);
        EXPECT_EQ(c.y, row.y);
        EXPECT_EQ(c.cx, row.cx);
        EXPECT_EQ(c.cy, row.cy);
    }
    EXPECT_EQ(d.controls[15].helpId, 7024u);
    EXPECT_TRUE(d.controls[14].title == KelRmNameOrId::Id(32516));

    // This dialog is named by a string, so it is looked up with Named and not with Id.
    const KelRmResourceEntry* classic = Find(entries, kDialog, KelRmResourceKey::Named(L"ABOUTBOX"));
    ASSERT_NE(classic, nullptr);
    KelRmDialog a = KelRmParseDialog(classic->data.data(), classic->data.size());
    EXPECT_FALSE(a.extended);
    EXPECT_EQ(Narrow(a.caption), "About Demo");
    EXPECT_EQ(Narrow(a.typeface), "MS Shell Dlg");
    ASSERT_EQ(a.controls.size(), 4u);
    // IDC_STATIC is a WORD in a classic template.
    EXPECT_EQ(a.controls[1].id, 0xFFFFu);
    EXPECT_EQ(KelRmControlId(a, a.controls[1]), -1);
    EXPECT_TRUE(a.controls[0].title == KelRmNameOrId::Id(32512));
    EXPECT_EQ(Narrow(a.controls[3].title.name), "&Close");
}

// Menu 200 is extended and menu 201 classic. The extended form keeps the state of an item apart
// from its type and gives popups a help id; the classic one has a single set of flags, so the
// tests read grayed from state in one and from type in the other.
TEST(KelRmResourceFormats, ReadsEveryFieldOfBothKindsOfMenu)
{
    std::vector<KelRmResourceEntry> entries = EntriesOf(Fixture(L"Dialogs.dll"));
    const KelRmResourceEntry* ex = Find(entries, kMenu, KelRmResourceKey::Id(200));
    ASSERT_NE(ex, nullptr);
    KelRmMenu m = KelRmParseMenu(ex->data.data(), ex->data.size());
    EXPECT_TRUE(m.extended);
    // The nested items below are reached by index, so a wrong count must end the test before one
    // is read.
    ASSERT_EQ(m.items.size(), 3u);
    const KelRmMenuItem& file = m.items[0];
    EXPECT_TRUE(file.popup);
    EXPECT_EQ(file.helpId, 8001u);
    ASSERT_EQ(file.children.size(), 6u);
    // The text includes the tab and the accelerator after it; the parser does not split them.
    EXPECT_EQ(Narrow(file.children[0].text), "&Open...\tCtrl+O");
    EXPECT_EQ(file.children[0].id, 40001u);
    EXPECT_EQ(file.children[1].state, static_cast<DWORD>(MFS_GRAYED));
    // The argument tells which form the item comes from: true here in the extended menu, false for
    // the classic menu below.
    EXPECT_TRUE(file.children[2].IsSeparator(true));
    EXPECT_TRUE(file.children[3].popup);
    EXPECT_EQ(file.children[3].helpId, 8002u);
    ASSERT_EQ(file.children[3].children.size(), 1u);
    EXPECT_EQ(file.children[3].children[0].state, static_cast<DWORD>(MFS_DISABLED));
    EXPECT_EQ(m.items[1].children[1].type, static_cast<DWORD>(MFT_RADIOCHECK));
    EXPECT_EQ(m.items[2].type, static_cast<DWORD>(MFT_RIGHTJUSTIFY));
    EXPECT_FALSE(m.items[2].popup);

    const KelRmResourceEntry* classic = Find(entries, kMenu, KelRmResourceKey::Id(201));
    ASSERT_NE(classic, nullptr);
    KelRmMenu c = KelRmParseMenu(classic->data.data(), classic->data.size());
    EXPECT_FALSE(c.extended);
    ASSERT_EQ(c.items.size(), 2u);
    const KelRmMenuItem& edit = c.items[0];
    ASSERT_EQ(edit.children.size(), 5u);
    // In a classic menu grayed, checked and disabled are bits of the one flags word, which the
    // parser puts into type.
    EXPECT_EQ(edit.children[0].type, static_cast<DWORD>(MF_GRAYED));
    EXPECT_TRUE(edit.children[1].IsSeparator(false));
    EXPECT_EQ(edit.children[3].type, static_cast<DWORD>(MF_CHECKED));
    EXPECT_EQ(edit.children[4].children[1].type, static_cast<DWORD>(MF_DISABLED));
    EXPECT_EQ(c.items[1].type, static_cast<DWORD>(MF_HELP));
    EXPECT_EQ(c.items[1].id, 40120u);
}

TEST(KelRmResourceFormats, NamesEveryTextByAStableContext)
{
    // A control is named by its id, or by "#" and its place among all controls, counted from 1,
    // when it has none: the label "Po&rt:" at index 2 is "#3", though it is only the second label
    // without an id. Menu items go by id; a popup, which has none here, goes by the path of texts
    // leading to it, as "menu 200 &File / Recent &files". Controls with an empty text get no row.
    struct Row
    {
        const char* context;
        const char* restype;
        const char* text;
    } expected[] = {
        {"dialog 100 caption", "caption", "Connection Options"},
        {"dialog 100 control #1", "label", "&Server name:"},
        {"dialog 100 control 1001", "edit", "localhost"},
        {"dialog 100 control #3", "label", "Po&rt:"},
        {"dialog 100 control 1003", "label", "Centered note"},
        {"dialog 100 control 1010", "groupbox", "Security"},
        {"dialog 100 control 1011", "checkbox", "Use &encryption"},
        {"dialog 100 control 1012", "checkbox", "&Verify certificate"},
        {"dialog 100 control 1013", "checkbox", "&Remember password"},
        {"dialog 100 control 1014", "radio", "&Password"},
        {"dialog 100 control 1015", "radio", "&Key file"},
        {"dialog 100 control 1020", "combobox", "Standard"},
        {"dialog 100 control 1024", "x-syslink", "<a>Help</a> on connections"},
        {"dialog 100 control 1", "button", "OK"},
        {"dialog 100 control 2", "button", "Cancel"},
        {"dialog ABOUTBOX caption", "caption", "About Demo"},
        {"dialog ABOUTBOX control #2", "label", "Demo version 1.2"},
        {"dialog ABOUTBOX control #3", "label", "Copyright (C) Kel"},
        {"dialog ABOUTBOX control 1", "button", "&Close"},
        {"menu 200 &File", "popupmenu", "&File"},
        {"menu 200 item 40001", "menuitem", "&Open...\tCtrl+O"},
        {"menu 200 item 40002", "menuitem", "&Save\tCtrl+S"},
        {"menu 200 &File / Recent &files", "popupmenu", "Recent &files"},
        {"menu 200 item 40010", "menuitem", "(empty)"},
        {"menu 200 item 40003", "menuitem", "E&xit\tAlt+F4"},
        {"menu 200 &View", "popupmenu", "&View"},
        {"menu 200 item 40020", "menuitem", "&Status bar"},
        {"menu 200 item 40021", "menuitem", "Right to left"},
        {"menu 200 item 40030", "menuitem", "&Help"},
        {"menu 201 &Edit", "popupmenu", "&Edit"},
        {"menu 201 item 40101", "menuitem", "&Undo\tCtrl+Z"},
        {"menu 201 item 40102", "menuitem", "Cu&t\tCtrl+X"},
        {"menu 201 item 40103", "menuitem", "&Copy\tCtrl+C"},
        {"menu 201 &Edit / &Insert", "popupmenu", "&Insert"},
        {"menu 201 item 40110", "menuitem", "&Date"},
        {"menu 201 item 40111", "menuitem", "&Time"},
        {"menu 201 item 40120", "menuitem", "&About"},
        // Version numbers and file names are not for translators.
        {"version CompanyName", "versionvalue", "Kel Software"},
        {"version FileDescription", "versionvalue", "Connection dialogs"},
        {"version LegalCopyright", "versionvalue", "Copyright (C) Kel"},
        {"version ProductName", "versionvalue", "Kel Demo"},
        {"message 0x1001", "message", "File %1 not found.\r\n"},
        {"message 0x1002", "message", "Caf\xC3\xA9 shut.\r\n"},
        {"message 0x2001", "message", "Ready: %1!d! items.\r\n"},
    };
    std::vector<KelRmResourceText> texts;
    for (const KelRmResourceEntry& e : EntriesOf(Fixture(L"Dialogs.dll"))) {
        for (const KelRmResourceText& t : KelRmTextsOf(e))
            texts.push_back(t);
    }
    // The loader lists types and names in its own order; the rows follow the resource script.
    std::map<std::string, const KelRmResourceText*> byContext;
    // emplace reports false for a context seen before, so this also proves that no two texts of
    // the DLL share a name. The map points into texts, which must not change from here on.
    for (const KelRmResourceText& t : texts)
        EXPECT_TRUE(byContext.emplace(Narrow(t.context), &t).second) << "twice: " << Narrow(t.context);
    // With equal counts, unique contexts and each row found below, the texts are exactly the
    // expected ones, with none left over.
    EXPECT_EQ(texts.size(), sizeof expected / sizeof expected[0]);
    for (const Row& row : expected) {
        SCOPED_TRACE(row.context);
        auto it = byContext.find(row.context);
        // Stops the test on a miss, because the iterator is read in the next lines.
        ASSERT_NE(it, byContext.end());
        EXPECT_EQ(Narrow(it->second->restype), row.restype);
        EXPECT_EQ(Narrow(it->second->text), row.text);
    }
    // A control's text also carries what a translation file needs beside the words: its dialog as
    // the group, its position and size, and the font of the dialog it sits in.
    const KelRmResourceText& link = *byContext.at("dialog 100 control 1024");
    EXPECT_EQ(Narrow(link.group), "dialog 100");
    EXPECT_EQ(Narrow(link.groupType), "x-dialog");
    EXPECT_TRUE(link.hasCoord);
    EXPECT_EQ(link.cx, 100);
    EXPECT_EQ(Narrow(link.fontName), "MS Shell Dlg");
    EXPECT_EQ(link.fontSize, 8);
}

// Every text replaced by a longer one, then the originals put back: the
// first build carries the new texts and nothing else changed, the second
// gives back the original bytes.
TEST(KelRmResourceFormats, ReplacesTextsAndKeepsEverythingElse)
{
    for (const std::wstring& dll : RoundTripDlls()) {
        SCOPED_TRACE(Narrow(dll));
        for (const KelRmResourceEntry& e : EntriesOf(dll)) {
            SCOPED_TRACE(Trace(e));
            std::vector<KelRmResourceText> before = KelRmTextsOf(e);
            // Both maps are keyed by context, the form KelRmReplaceTexts takes: one holds the new
            // texts, the other the way back.
            std::map<std::wstring, std::wstring> longer, original;
            for (const KelRmResourceText& t : before) {
                // The text grows at both ends and gains a letter outside ASCII, so lengths and
                // offsets in the resource have to be worked out anew.
                longer[t.context] = L"\u00C4" + t.text + L" (translated)";
                original[t.context] = t.text;
            }
            std::vector<std::wstring> replaced;
            KelRmResourceEntry changed = e;
            changed.data = KelRmReplaceTexts(e, longer, &replaced);
            // replaced receives the contexts that were put in; as many as there are texts means
            // that none was passed over.
            EXPECT_EQ(replaced.size(), before.size());
            // A translation's texts are named after the reference's structure.
            std::vector<KelRmResourceText> after = KelRmTextsOf(changed, &e);
            ASSERT_EQ(after.size(), before.size());
            for (size_t i = 0; i < after.size(); ++i) {
                // Popups are named by their own text, so "menu 200 &File" would get another name
                // once its text has changed. Passing the unchanged entry keeps the names equal and
                // lets the two lists be compared by position.
                EXPECT_EQ(Narrow(after[i].context), Narrow(before[i].context));
                EXPECT_EQ(Narrow(after[i].text), Narrow(longer[before[i].context]));
                EXPECT_EQ(after[i].x, before[i].x);
                EXPECT_EQ(after[i].cx, before[i].cx);
            }
            if (e.type.id == kMessages) {
                // Replaced entries are stored as UTF-16 whatever they were: not the same bytes.
                continue;
            }
            // The keys of original are names from the unchanged entry, so that entry is passed as
            // the reference here too; without it the changed popups would not be found under them.
            // No list of replaced contexts is asked for.
            EXPECT_TRUE(KelRmReplaceTexts(changed, original, nullptr, &e) == e.data);
        }
    }
}

// Two texts are replaced by contexts and the whole dialog is then compared field by field, so a
// shift in the control data after a longer title would show in the controls that follow it.
TEST(KelRmResourceFormats, ControlsAndItemsStayInPlaceWhenTextsChange)
{
    std::vector<KelRmResourceEntry> entries = EntriesOf(Fixture(L"Dialogs.dll"));
    const KelRmResourceEntry* dialog = Find(entries, kDialog, KelRmResourceKey::Id(100));
    ASSERT_NE(dialog, nullptr);
    KelRmBytes data = KelRmReplaceTexts(
        *dialog, {{L"dialog 100 control #1", L"&Servername des Rechners:"}, {L"dialog 100 caption", L"Verbindung"}});
    KelRmDialog before = KelRmParseDialog(dialog->data.data(), dialog->data.size());
    KelRmDialog after = KelRmParseDialog(data.data(), data.size());
    EXPECT_EQ(Narrow(after.caption), "Verbindung");
    EXPECT_EQ(Narrow(after.controls[0].title.name), "&Servername des Rechners:");
    ASSERT_EQ(after.controls.size(), before.controls.size());
    for (size_t i = 0; i < before.controls.size(); ++i) {
        SCOPED_TRACE(i);
        const KelRmDialogItem& b = before.controls[i];
        const KelRmDialogItem& a = after.controls[i];
        EXPECT_EQ(a.id, b.id);
        EXPECT_EQ(a.style, b.style);
        EXPECT_EQ(a.exStyle, b.exStyle);
        EXPECT_EQ(a.helpId, b.helpId);
        EXPECT_TRUE(a.windowClass == b.windowClass);
        EXPECT_EQ(a.x, b.x);
        EXPECT_EQ(a.cy, b.cy);
        // Control 0 is "control #1", whose title was replaced; each other title must be as before.
        if (i != 0) {
            EXPECT_TRUE(a.title == b.title);
        }
    }
    EXPECT_EQ(after.style, before.style);
    EXPECT_TRUE(after.menu == before.menu);
    EXPECT_EQ(after.typeface, before.typeface);
}

// Walks the version tree from parsing through a change of language and of one text to a rebuilt
// block, which the system's own reader then has to understand.
TEST(KelRmResourceFormats, VersionTextsAndLanguageMove)
{
    std::vector<KelRmResourceEntry> entries = EntriesOf(Fixture(L"Dialogs.dll"));
    const KelRmResourceEntry* version = Find(entries, kVersion, KelRmResourceKey::Id(1));
    ASSERT_NE(version, nullptr);
    KelRmVersionNode root = KelRmParseVersion(version->data.data(), version->data.size());
    EXPECT_EQ(KelRmVersionLanguage(root), 0x0409);
    // The value of the root is the binary VS_FIXEDFILEINFO with the version numbers; it must be
    // the same after the rebuild.
    ASSERT_EQ(root.value.size(), sizeof(VS_FIXEDFILEINFO));
    // The second argument has to be the language the resource now has. It is 0x0409, so asking to
    // move from 0x0407 is refused with false and changes nothing, as the next call still finds
    // 0x0409.
    EXPECT_FALSE(KelRmRetargetVersion(root, 0x0407, 0x040C));
    EXPECT_TRUE(KelRmRetargetVersion(root, 0x0409, 0x0407));
    EXPECT_EQ(KelRmVersionLanguage(root), 0x0407);
    // The key of a string table is the language and the code page as four hexadecimal digits each:
    // 0407, then 04B0, which is 1200, UTF-16. A move must change the key and the Translation value
    // together, or readers that build the key from Translation miss the table.
    EXPECT_EQ(Narrow(KelRmVersionStringTables(root)[0]->key), "040704B0");
    const KelRmVersionNode* translation = root.Child(L"VarFileInfo")->Child(L"Translation");
    ASSERT_NE(translation, nullptr);
    ASSERT_EQ(translation->value.size(), 4u);
    // The value is two little-endian words: the bytes 07 04 make 0x0407, and B0 04 make 0x04B0,
    // which is 1200.
    EXPECT_EQ(translation->value[0] | (translation->value[1] << 8), 0x0407);
    EXPECT_EQ(translation->value[2] | (translation->value[3] << 8), 1200);
    // Numbers and names stay; the value a person reads changes, its length with it.
    KelRmVersionNode* table = KelRmVersionStringTables(root)[0];
    // SetText works on the node inside root, so the build below picks the change up; the table
    // pointer is good as long as root is.
    table->Child(L"FileDescription")->SetText(L"Verbindungsdialoge");
    KelRmBytes built = KelRmBuildVersion(root);
    KelRmVersionNode again = KelRmParseVersion(built.data(), built.size());
    const KelRmVersionNode* againTable = KelRmVersionStringTables(again)[0];
    EXPECT_EQ(Narrow(againTable->Child(L"FileDescription")->Text()), "Verbindungsdialoge");
    // The length counts characters with the terminator, not bytes: the 18 letters of
    // "Verbindungsdialoge" and one more make 19.
    EXPECT_EQ(againTable->Child(L"FileDescription")->valueLength, 19);
    EXPECT_EQ(Narrow(againTable->Child(L"FileVersion")->Text()), "1.2.3.4");
    EXPECT_EQ(Narrow(againTable->Child(L"OriginalFilename")->Text()), "DialogsRes.dll");
    EXPECT_TRUE(again.value == root.value);
    // The sizes agree because the new text happens to be as long as "Connection dialogs", 18
    // characters; a text of another length could change the size.
    EXPECT_EQ(built.size(), version->data.size());
    // VerQueryValueW reads the rebuilt tree the way it reads the original.
    std::vector<BYTE> copy(built.begin(), built.end());
    LPVOID text = nullptr;
    UINT length = 0;
    // The path uses the key of the new language, so it is found only if the table was renamed. The
    // returned pointer leads into copy, which must live until the text is read.
    ASSERT_TRUE(VerQueryValueW(copy.data(), L"\\StringFileInfo\\040704B0\\FileDescription", &text, &length));
    EXPECT_EQ(Narrow(static_cast<const wchar_t*>(text)), "Verbindungsdialoge");
}

// The fixture's table has an ANSI and a UTF-16 side. Setting a text turns its entry into UTF-16,
// and building again has to place both blocks anew, which the untouched message 0x2001 proves at
// the end.
TEST(KelRmResourceFormats, MessageEntriesOfEveryEncoding)
{
    std::vector<KelRmResourceEntry> entries = EntriesOf(Fixture(L"Dialogs.dll"));
    const KelRmResourceEntry* messages = Find(entries, kMessages, KelRmResourceKey::Id(1));
    ASSERT_NE(messages, nullptr);
    KelRmMessageTable table = KelRmParseMessageTable(messages->data.data(), messages->data.size(), 1252);
    ASSERT_EQ(table.blocks.size(), 2u);
    EXPECT_EQ(table.blocks[0].low, 0x1001u);
    EXPECT_EQ(table.blocks[0].high, 0x1002u);
    ASSERT_NE(table.Find(0x1002), nullptr);
    EXPECT_EQ(table.Find(0x1002)->flags, kKelRmMessageAnsi);
    EXPECT_EQ(Narrow(table.Find(0x1002)->text), "Caf\xC3\xA9 shut.\r\n");
    // 0x1003 lies in the gap between the two blocks, which end at 0x1002 and go on at 0x2001; an
    // id without an entry gives null.
    EXPECT_EQ(table.Find(0x1003), nullptr);
    // A letter and a dash outside ASCII are set in an entry that was stored as ANSI. The flag
    // changes with the bytes, because a reader decides by it how to decode them.
    KelRmSetMessageText(*table.Find(0x1002), L"Caf\u00E9 geschlossen \u2013 %1.\r\n");
    EXPECT_EQ(table.Find(0x1002)->flags, kKelRmMessageUnicode);
    // Entries are padded to a multiple of four bytes, so that the next one starts aligned.
    EXPECT_EQ(table.Find(0x1002)->raw.size() % 4, 0u);
    KelRmBytes built = KelRmBuildMessageTable(table);
    KelRmMessageTable again = KelRmParseMessageTable(built.data(), built.size(), 1252);
    EXPECT_EQ(Narrow(again.Find(0x1002)->text), "Caf\xC3\xA9 geschlossen \xE2\x80\x93 %1.\r\n");
    EXPECT_EQ(Narrow(again.Find(0x2001)->text), "Ready: %1!d! items.\r\n");
}

// Damaged data ends in a reason, never in a read past the data: every cut
// of every fixture resource, and one case per check.
TEST(KelRmResourceFormats, RefusesDamagedData)
{
    for (const KelRmResourceEntry& e : EntriesOf(Fixture(L"Dialogs.dll"))) {
        SCOPED_TRACE(Trace(e));
        // Runs from no data at all to one byte less than the whole, so each field of the resource
        // is cut through at some point.
        for (size_t cut = 0; cut < e.data.size(); ++cut) {
            KelRmResourceEntry part = e;
            // A copy of exactly the cut length, so that a read past it is a read past the heap block.
            part.data.assign(e.data.begin(), e.data.begin() + static_cast<std::ptrdiff_t>(cut));
            part.data.shrink_to_fit();
            try {
                // A cut may still parse, and that is accepted. When it does not, the error must be
                // a KelRmToolError with a reason; another kind of exception is not caught here and
                // fails the test.
                Rebuild(part);
                KelRmTextsOf(part);
            } catch (const KelRmToolError& error) {
                EXPECT_FALSE(error.reason.empty());
            }
        }
    }

    // Writes 16-bit words with the low byte first, as resources store them: 400 is 0x0190 and
    // becomes the bytes 90 01.
    auto words = [](std::initializer_list<WORD> list) {
        KelRmBytes bytes;
        for (WORD w : list) {
            bytes.push_back(static_cast<BYTE>(w & 0xFF));
            bytes.push_back(static_cast<BYTE>(w >> 8));
        }
        return bytes;
    };
    // Each row breaks one rule and names a part of the message expected for it, so a refusal for
    // some other reason fails too.
    struct Case
    {
        const char* name;
        WORD type;
        // The words spell out a header with one wrong value. In the backwards block they read: one
        // block, first id 5, last id 4, entries at offset 16. In the short entry the offset is
        // right, since the count and one block take 4 + 12 = 16 bytes, but the entry gives its
        // length as 2 while its length and flags alone take 4. The short version node gives 4
        // where three header words need 6.
        KelRmBytes data;
        const char* reason;
    } cases[] = {
        {"dialog counting more controls than it holds", kDialog,
         words({0x0080, 0x80C8, 0, 0, 0xFFFF, 0, 0, 10, 10, 0, 0, 0}), "controls that the data cannot hold"},
        {"dialog caption without terminator", kDialog, words({0x00C0, 0x8000, 0, 0, 0, 0, 0, 10, 10, 0, 0, 'A'}),
         "a text has no terminator"},
        {"extended dialog of an unknown version", kDialog, words({2, 0xFFFF, 0, 0, 0, 0, 0, 0}), "unknown version"},
        {"menu level without its last item", kMenu, words({0, 0, 0, 40001, 'A', 0}), "no last item"},
        {"menu of an unknown version", kMenu, words({7, 0}), "unknown menu version"},
        {"extended menu whose items overlap the header", kMenu, words({1, 2, 0, 0}), "overlaps the header"},
        {"version node longer than the data", kVersion, words({400, 0, 0, 'V', 0, 0}), "runs past its parent"},
        {"version node shorter than its header", kVersion, words({4, 0, 0, 0}), "runs past its parent"},
        {"message block counted beyond the data", kMessages, words({0xFFFF, 0x7FFF}),
         "blocks that the data cannot hold"},
        {"message block running backwards", kMessages, words({1, 0, 5, 0, 4, 0, 16, 0}), "ids run backwards"},
        {"message entry shorter than its header", kMessages, words({1, 0, 1, 0, 1, 0, 16, 0, 2, 0}),
         "shorter than its header"},
        {"message entry past the end", kMessages, words({1, 0, 1, 0, 1, 0, 16, 0, 64, 1, 'A', 0}),
         "the data ends early"},
        {"message block at an offset past the end", kMessages, words({1, 0, 1, 0, 1, 0, 0x400, 0}), "past the end"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        KelRmResourceEntry e;
        e.type = KelRmResourceKey::Id(c.type);
        e.name = KelRmResourceKey::Id(1);
        e.data = c.data;
        try {
            // Has to throw; getting to the next line means the damaged data was taken.
            Rebuild(e);
            ADD_FAILURE() << "accepted";
        } catch (const KelRmToolError& error) {
            EXPECT_NE(Narrow(error.reason).find(c.reason), std::string::npos) << Narrow(error.reason);
        }
    }

    // Popups nested beyond any real menu: refused, not followed down the stack.
    KelRmBytes deep = words({0, 0});
    // A classic popup item is its flags and its text, with no id, and its children follow at once.
    // Each round adds the three words of one popup, so 10000 rounds open 10000 levels, one inside
    // the other, and close none.
    for (int i = 0; i < 10000; ++i) {
        KelRmBytes item = words({MF_POPUP, 'P', 0});
        deep.insert(deep.end(), item.begin(), item.end());
    }
    try {
        KelRmParseMenu(deep.data(), deep.size());
        ADD_FAILURE() << "accepted";
    } catch (const KelRmToolError& error) {
        EXPECT_TRUE(Contains(error.reason, L"nested deeper")) << Narrow(error.reason);
    }
}

// Short texts get a larger share of extra length than long ones. The rows stand on both sides of
// each step, at 10 and 11, 20 and 21, 30 and 31, 50 and 51, and 70 and 71, so a boundary moved by
// one shows up.
TEST(KelRmPseudoRules, ExpansionFollowsLength)
{
    struct Case
    {
        size_t length;
        int percent;
    } cases[] = {
        {0, 100}, {1, 100}, {10, 100}, {11, 80}, {20, 80}, {21, 60},   {30, 60},
        {31, 40}, {50, 40}, {51, 35},  {70, 35}, {71, 30}, {5000, 30},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.length);
        EXPECT_EQ(KelRmExpansionPercent(c.length), c.percent);
    }
}

TEST(KelRmPseudoRules, MirroredResources)
{
    // An empty text stays empty: marks around nothing would turn it into a text with content.
    EXPECT_EQ(Narrow(KelRmMirrorText(L"")), "");
    // The text is put between a right-to-left mark with an opening embedding and the character
    // that closes it, so the embedding does not reach into what follows.
    EXPECT_EQ(KelRmMirrorText(L"&Open"), L"\u200F\u202B&Open\u202C");

    std::vector<KelRmResourceEntry> entries = EntriesOf(Fixture(L"Dialogs.dll"));
    const KelRmResourceEntry* dialog = Find(entries, kDialog, KelRmResourceKey::Id(100));
    ASSERT_NE(dialog, nullptr);
    KelRmDialog d = KelRmParseDialog(dialog->data.data(), dialog->data.size());
    // The mirrored dialog is built and parsed again before it is checked, which shows that the
    // style reaches the bytes and not just the structure in memory.
    KelRmMirrorDialog(d);
    KelRmBytes built = KelRmBuildDialog(d);
    KelRmDialog again = KelRmParseDialog(built.data(), built.size());
    // The right-to-left style is added to the extended styles; the context help bit that was there
    // must stay.
    EXPECT_EQ(again.exStyle, static_cast<DWORD>(WS_EX_CONTEXTHELP | WS_EX_LAYOUTRTL));

    // 200 is the extended menu and 201 the classic one, whose flags are stored differently; both
    // must carry the bit through a rebuild.
    for (WORD name : {200, 201}) {
        SCOPED_TRACE(name);
        const KelRmResourceEntry* menu = Find(entries, kMenu, KelRmResourceKey::Id(name));
        ASSERT_NE(menu, nullptr);
        KelRmMenu m = KelRmParseMenu(menu->data.data(), menu->data.size());
        KelRmMirrorMenu(m);
        KelRmBytes mb = KelRmBuildMenu(m);
        KelRmMenu mirrored = KelRmParseMenu(mb.data(), mb.size());
        // The bit has to be on each item and not only on the bar: the first item, a child one
        // level down and the last item stand for the rest.
        EXPECT_TRUE(mirrored.items[0].type & MFT_RIGHTORDER);
        EXPECT_TRUE(mirrored.items[0].children[0].type & MFT_RIGHTORDER);
        EXPECT_TRUE(mirrored.items.back().type & MFT_RIGHTORDER);
    }
}

}  // namespace

namespace {

// The fixture's dialogs and menus with one change made by edit.
std::vector<KelRmResourceEntry> Changed(const std::vector<KelRmResourceEntry>& entries,
                                        const std::function<void(KelRmDialog&, KelRmMenu&, KelRmMenu&)>& edit)
{
    // The work is done on a copy, so the caller's entries can serve as the unchanged reference.
    // The pointers found below lead into this copy and hold because nothing is added to it before
    // it is returned.
    std::vector<KelRmResourceEntry> out = entries;
    KelRmResourceEntry* dialog = nullptr;
    KelRmResourceEntry* menu = nullptr;
    KelRmResourceEntry* classic = nullptr;
    for (KelRmResourceEntry& e : out) {
        if (e.type.id == kDialog && e.name == KelRmResourceKey::Id(100))
            dialog = &e;
        if (e.type.id == kMenu && e.name == KelRmResourceKey::Id(200))
            menu = &e;
        if (e.type.id == kMenu && e.name == KelRmResourceKey::Id(201))
            classic = &e;
    }
    // The entries must include dialog 100 and menus 200 and 201, as the three pointers are used
    // without a test.
    KelRmDialog d = KelRmParseDialog(dialog->data.data(), dialog->data.size());
    KelRmMenu m = KelRmParseMenu(menu->data.data(), menu->data.size());
    KelRmMenu c = KelRmParseMenu(classic->data.data(), classic->data.size());
    edit(d, m, c);
    // All three are built again even if edit touched only one. That adds no differences of its
    // own, because an unchanged resource builds to the same bytes.
    dialog->data = KelRmBuildDialog(d);
    menu->data = KelRmBuildMenu(m);
    classic->data = KelRmBuildMenu(c);
    return out;
}

// Puts a finding into one line, "check where: what", as in "structure dialog 100 control 1001:
// missing", so that failures print readably.
std::vector<std::string> Lines(const std::vector<KelRmResourceFinding>& findings)
{
    std::vector<std::string> lines;
    for (const KelRmResourceFinding& f : findings)
        lines.push_back(Narrow(f.check + L" " + f.where + L": " + f.what));
    return lines;
}

// Structure means which controls and items exist and of what kind, matched by id. Changed texts
// give no finding. A changed id gives two, one for the missing id and one for the new one, because
// nothing links the two.
TEST(KelRmResourceChecks, StructureOfDialogsAndMenus)
{
    std::vector<KelRmResourceEntry> reference = EntriesOf(Fixture(L"Dialogs.dll"));
    struct Case
    {
        const char* name;
        // An edit gets the extended dialog, the extended menu and the classic menu, and changes
        // those it needs. The label at index 2 has no id to be missed by, so its removal shows as
        // a count, 1 against 2.
        std::function<void(KelRmDialog&, KelRmMenu&, KelRmMenu&)> edit;
        std::vector<std::string> findings;
    } cases[] = {
        {"texts changed only",
         [](KelRmDialog& d, KelRmMenu& m, KelRmMenu&) {
             d.caption = L"Verbindung";
             m.items[0].text = L"&Datei";
         },
         {}},
        {"a control's id changed",
         [](KelRmDialog& d, KelRmMenu&, KelRmMenu&) { d.controls[1].id = 1099; },
         {"structure dialog 100 control 1001: missing", "structure dialog 100 control 1099: not in the reference"}},
        {"a check box became a push button",
         [](KelRmDialog& d, KelRmMenu&, KelRmMenu&) {
             // The kind of a button is a number in the low bits of its style, so the old one is
             // cleared before the new one is set; the other style bits stay.
             d.controls[6].style = (d.controls[6].style & ~BS_TYPEMASK) | BS_PUSHBUTTON;
         },
         {"structure dialog 100 control 1011: kind button, reference checkbox"}},
        {"a label without an id removed",
         [](KelRmDialog& d, KelRmMenu&, KelRmMenu&) { d.controls.erase(d.controls.begin() + 2); },
         {"structure dialog 100: 1 controls without an id of their own, reference 2"}},
        {"a menu item removed and one added",
         [](KelRmDialog&, KelRmMenu& m, KelRmMenu& c) {
             // The first child of the File popup is item 40001, and the first child of the classic
             // menu's Insert popup is 40110, which becomes 40199. The findings follow from these.
             m.items[0].children.erase(m.items[0].children.begin());
             c.items[0].children[4].children[0].id = 40199;
         },
         {"structure menu 200 item 40001: missing", "structure menu 201 item 40110: missing",
          "structure menu 201 item 40199: not in the reference"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The lists are compared in order, so findings have to come out in the order given in the
        // rows.
        EXPECT_EQ(Lines(KelRmCompareStructure(reference, Changed(reference, c.edit))), c.findings);
    }

    // Whole resources missing and added.
    std::vector<KelRmResourceEntry> fewer;
    for (const KelRmResourceEntry& e : reference) {
        // Leaves out ABOUTBOX. The two lists are then compared in both directions, so the same
        // dialog is once missing and once too many.
        if (!(e.type.id == kDialog && e.name == KelRmResourceKey::Named(L"ABOUTBOX")))
            fewer.push_back(e);
    }
    EXPECT_EQ(Lines(KelRmCompareStructure(reference, fewer)),
              std::vector<std::string>{"structure dialog ABOUTBOX: missing"});
    EXPECT_EQ(Lines(KelRmCompareStructure(fewer, reference)),
              std::vector<std::string>{"structure dialog ABOUTBOX: not in the reference"});
}

TEST(KelRmResourceChecks, HotkeysAndAccelerators)
{
    // Two ampersands in a row are a plain one and name no key; the letters found are given in
    // upper case, so "&quit" counts as Q.
    EXPECT_EQ(Narrow(KelRmHotkeys(L"&Save && &quit")), "SQ");
    // An ampersand at the very end has no letter after it and counts for nothing.
    EXPECT_EQ(Narrow(KelRmHotkeys(L"Fish && Chips&")), "");
    // The accelerator part begins with the tab itself; a text without a tab has an empty one, as
    // the dropped accelerator below shows.
    EXPECT_EQ(Narrow(KelRmAcceleratorPart(L"&Open...\tCtrl+O")), "\tCtrl+O");

    std::vector<KelRmResourceEntry> entries = EntriesOf(Fixture(L"Dialogs.dll"));
    std::vector<KelRmResourceText> reference;
    for (const KelRmResourceEntry& e : entries) {
        for (const KelRmResourceText& t : KelRmTextsOf(e))
            reference.push_back(t);
    }
    struct Case
    {
        const char* name;
        // Only the texts named here are replaced; the others keep the reference's words and
        // hotkeys and can clash with the new ones. In the first row control 1011 takes V, which
        // "&Verify certificate" had, so 1012 has to move to Z; the row for a shared hotkey leaves
        // 1012 alone and gets the finding.
        std::map<std::wstring, std::wstring> texts;
        std::vector<std::string> findings;
    } cases[] = {
        {"translated with care",
         {{L"menu 200 item 40001", L"\u00D6ffnen (&L)...\tCtrl+O"},
          {L"dialog 100 control 1011", L"&Verschl\u00FCsseln"},
          {L"dialog 100 control 1012", L"&Zertifikat pr\u00FCfen"}},
         {}},
        {"hotkey lost",
         {{L"dialog 100 control 1014", L"Kennwort"}},
         {"hotkeys dialog 100 control 1014: lost the hotkey: reference \"&Password\"  translation \"Kennwort\""}},
        {"two hotkeys", {{L"dialog 100 control 1", L"&O&K"}}, {"hotkeys dialog 100 control 1: 2 hotkeys: \"&O&K\""}},
        // No key types a space: Alt with it opens the window menu.
        {"hotkey on a space",
         {{L"dialog 100 control 1014", L"Kenn& wort"}},
         {"hotkeys dialog 100 control 1014: the hotkey is a space: \"Kenn& wort\""}},
        {"hotkey shared in a dialog",
         {{L"dialog 100 control 1011", L"&Verschl\u00FCsselung"}},
         {"hotkeys dialog 100: hotkey V taken by dialog 100 control 1011, dialog 100 control 1012"}},
        {"hotkey shared in a menu level",
         {{L"menu 200 item 40003", L"&Open\tAlt+F4"}},
         {"hotkeys menu 200: hotkey O taken by menu 200 item 40001, menu 200 item 40003"}},
        // The same letter on another level is no conflict.
        {"same hotkey on another level", {{L"menu 200 item 40010", L"&Open list"}}, {}},
        {"accelerator changed",
         {{L"menu 201 item 40102", L"&Ausschneiden\tStrg+X"}},
         {"hotkeys menu 201 item 40102: accelerator changed: reference \"\\tCtrl+X\"  translation \"\\tStrg+X\""}},
        {"accelerator dropped",
         {{L"menu 200 item 40002", L"&Speichern"}},
         {"hotkeys menu 200 item 40002: accelerator changed: reference \"\\tCtrl+S\"  translation \"\""}},
        // An edit's text is typed, not a hotkey.
        {"edit text without &", {{L"dialog 100 control 1001", L"&&server"}}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<KelRmResourceText> translation = reference;
        // Starts from a copy of the reference and puts in the row's texts by context, so both
        // lists have the same texts in the same order.
        for (KelRmResourceText& t : translation) {
            auto it = c.texts.find(t.context);
            if (it != c.texts.end())
                t.text = it->second;
        }
        EXPECT_EQ(Lines(KelRmCheckHotkeys(reference, translation)), c.findings);
    }

    // Two items the reference already gives one hotkey: a translation (or a
    // pseudo-locale, which accents the letter) that keeps them together under
    // another letter has not made the clash; one that pairs others has.
    std::vector<KelRmResourceText> clashing = reference;
    const std::map<std::wstring, std::wstring> sharedO = {{L"menu 200 item 40001", L"&Open...\tCtrl+O"},
                                                          {L"menu 200 item 40003", L"&Out\tAlt+F4"}};
    // Gives items 40001 and 40003 the hotkey O in the reference itself, so the pair shares a key
    // before a translation is compared.
    for (KelRmResourceText& t : clashing) {
        auto it = sharedO.find(t.context);
        if (it != sharedO.end())
            t.text = it->second;
    }
    // What counts is which items share a key, not which key it is. In the first row 40001 and
    // 40003 still share one, now an accented O, and nothing is reported; in the second 40001 and
    // 40002 share N, a pair the reference does not have.
    struct Kept
    {
        const char* name;
        std::map<std::wstring, std::wstring> texts;
        std::vector<std::string> findings;
    } kept[] = {
        {"the same clash under another letter",
         {{L"menu 200 item 40001", L"[&\u00D6\u00FE\u00E9\u00F1...]\tCtrl+O"},
          {L"menu 200 item 40003", L"[&\u00D6\u00FC\u0163]\tAlt+F4"}},
         {}},
        {"another pair",
         {{L"menu 200 item 40001", L"&Neu...\tCtrl+O"}, {L"menu 200 item 40002", L"&Nichts\tCtrl+S"}},
         {"hotkeys menu 200: hotkey N taken by menu 200 item 40001, menu 200 item 40002"}},
    };
    for (const Kept& c : kept) {
        SCOPED_TRACE(c.name);
        std::vector<KelRmResourceText> translation = clashing;
        for (KelRmResourceText& t : translation) {
            auto it = c.texts.find(t.context);
            if (it != c.texts.end())
                t.text = it->second;
        }
        EXPECT_EQ(Lines(KelRmCheckHotkeys(clashing, translation)), c.findings);
    }
}

}  // namespace

namespace {

// Goes one step beyond parsing: the changed template is made into a dialog, and the texts are read
// back from it, so the bytes must also satisfy the system that creates the window.
TEST(KelRmResourceFormats, ReplacedTextsShowInTheCreatedDialog)
{
    std::vector<KelRmResourceEntry> entries = EntriesOf(Fixture(L"Dialogs.dll"));
    const KelRmResourceEntry* dialog = Find(entries, kDialog, KelRmResourceKey::Id(100));
    ASSERT_NE(dialog, nullptr);
    KelRmBytes data = KelRmReplaceTexts(*dialog, {{L"dialog 100 caption", L"Verbindungsoptionen"},
                                                  {L"dialog 100 control 1011", L"&Verschl\u00FCsselung verwenden"},
                                                  {L"dialog 100 control 1001", L"Rechner"}});
    DWORD exStyle = 0;
    std::map<int, std::wstring> shown = ShownDialogTexts(data, &exStyle);
    // Key 0 holds the caption and the other keys are control ids. Reading a key that is not there
    // gives an empty text, so a control that was not created fails the comparison.
    EXPECT_EQ(Narrow(shown[0]), "Verbindungsoptionen");
    EXPECT_EQ(Narrow(shown[1011]), "&Verschl\xC3\xBCsselung verwenden");
    EXPECT_EQ(Narrow(shown[1001]), "Rechner");
    // This control was not replaced, but it comes after one whose text grew, so it shows that the
    // data behind the change is still read correctly.
    EXPECT_EQ(Narrow(shown[1012]), "&Verify certificate");
    EXPECT_EQ(exStyle & WS_EX_LAYOUTRTL, 0u);

    KelRmDialog mirrored = KelRmParseDialog(data.data(), data.size());
    KelRmMirrorDialog(mirrored);
    // The returned texts are not needed here; the call is made for exStyle, which it overwrites
    // with the style of the mirrored dialog.
    ShownDialogTexts(KelRmBuildDialog(mirrored), &exStyle);
    EXPECT_EQ(exStyle & WS_EX_LAYOUTRTL, static_cast<DWORD>(WS_EX_LAYOUTRTL));
}

}  // namespace

namespace {

// Returns a reference into the given vector, so that vector must outlive its use. An unknown
// context is recorded as a failure and answered with an empty static text, which lets the rest of
// the test run on.
const KelRmResourceText& TextAt(const std::vector<KelRmResourceText>& texts, const std::wstring& context)
{
    for (const KelRmResourceText& t : texts) {
        if (t.context == context)
            return t;
    }
    static KelRmResourceText none;
    ADD_FAILURE() << "no text " << Narrow(context);
    return none;
}

std::vector<KelRmResourceText> FixtureTexts()
{
    std::vector<KelRmResourceText> texts;
    for (const KelRmResourceEntry& e : EntriesOf(Fixture(L"Dialogs.dll"))) {
        for (const KelRmResourceText& t : KelRmTextsOf(e))
            texts.push_back(t);
    }
    return texts;
}

// First compares single texts with fixed results, then runs whole resources through the pseudo
// step and expects the same text from both ways.
TEST(KelRmResourcePseudo, EveryKindKeepsItsAcceleratorsAndMirrors)
{
    std::vector<KelRmResourceText> texts = FixtureTexts();
    // An expand of -1 takes the percentage from the length of the text; 0 or more is used as the
    // percentage itself, so 0 adds no filling. The six letters of "Cancel" grow by 100 percent and
    // get six tildes.
    struct Case
    {
        const wchar_t* context;
        int expand;
        bool mirror;
        const wchar_t* pseudo;
    } cases[] = {
        // By length: 7 units grow by 100 %, 18 by 80 %.
        {L"dialog 100 control 2", -1, false, L"[\u00C7\u00E1\u00F1\u00E7\u00E9\u013A~~~~~~]"},
        {L"version FileDescription", -1, false,
         L"[\u00C7\u00F6\u00F1\u00F1\u00E9\u00E7\u0163\u00ED\u00F6\u00F1 \u010F\u00ED\u00E1\u013A\u00F6\u011D\u0161"
         L"~~~~~~~~~~~~~~~]"},
        // A number forces one percentage; the accelerator part stays as it is.
        {L"menu 200 item 40001", 0, false, L"[&\u00D6\u00FE\u00E9\u00F1...]\tCtrl+O"},
        {L"menu 200 item 40001", 0, true, L"\u200F\u202B[&\u00D6\u00FE\u00E9\u00F1...]\u202C\tCtrl+O"},
        {L"message 0x2001", 0, false, L"[\u0154\u00E9\u00E1\u010F\u00FD: %1!d! \u00ED\u0163\u00E9\u1E41\u0161.\r\n]"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(Narrow(c.context));
        // Brackets and marks enclose the words only: the tab and "Ctrl+O" stay outside the bracket
        // and outside the closing direction mark. In the message the insert "%1!d!" is kept letter
        // for letter, and its line end stays inside the bracket.
        EXPECT_EQ(KelRmPseudoResourceText(TextAt(texts, c.context), c.expand, c.mirror), c.pseudo);
    }

    // Whole resources: every text replaced, dialogs and menus mirrored.
    for (const KelRmResourceEntry& e : EntriesOf(Fixture(L"Dialogs.dll"))) {
        // Resources of a type without texts are left as they are and have nothing to compare.
        if (!KelRmHasTexts(e.type))
            continue;
        SCOPED_TRACE(Trace(e));
        size_t count = 0;
        KelRmResourceEntry pseudo = e;
        // Here too -1 means growth by length; true mirrors. count receives the number of texts
        // replaced and must match the number the entry had.
        pseudo.data = KelRmPseudoResource(e, -1, true, &count);
        // The changed entry is read with the original as its reference, so popups keep their names
        // and both lists run in the same order.
        std::vector<KelRmResourceText> before = KelRmTextsOf(e), after = KelRmTextsOf(pseudo, &e);
        EXPECT_EQ(count, before.size());
        ASSERT_EQ(after.size(), before.size());
        for (size_t i = 0; i < after.size(); ++i)
            EXPECT_EQ(after[i].text, KelRmPseudoResourceText(before[i], -1, true));
        if (e.type.id == kDialog) {
            // Mirroring has to reach the resource as well as its texts, so the layout bit is
            // looked for in the dialog parsed from the new bytes.
            KelRmDialog d = KelRmParseDialog(pseudo.data.data(), pseudo.data.size());
            EXPECT_TRUE(d.exStyle & WS_EX_LAYOUTRTL);
        }
        if (e.type.id == kMenu) {
            KelRmMenu m = KelRmParseMenu(pseudo.data.data(), pseudo.data.size());
            EXPECT_TRUE(m.items[0].type & MFT_RIGHTORDER);
        }
    }
}

// The notes tell a translator how much room a text has and which parts to leave alone. A text that
// takes no hotkey, such as an edit's, gets no hotkey note, and menu items, messages and version
// texts have no size to give.
TEST(KelRmResourceNotes, RoomAndWhatToKeep)
{
    std::vector<KelRmResourceText> texts = FixtureTexts();
    // Base units are set by hand so that the pixels do not depend on the fonts installed. Widths
    // are multiplied by 6 / 4 and heights by 13 / 8: 90 x 10 gives 135 x 16.25, shown as 16, and
    // the caption's 180 gives 292.5, shown as 293.
    KelRmDialogBaseUnits base;
    base.x = 6;
    base.y = 13;
    struct Case
    {
        const wchar_t* context;
        std::vector<std::string> notes;
    } cases[] = {
        {L"dialog 100 control 1011",
         {"checkbox, 90 x 10 dialog units (135 x 16 pixels at MS Shell Dlg 8 pt)",
          "keep: one hotkey '&' (on any letter; '&&' is a plain '&')"}},
        {L"dialog 100 caption", {"dialog caption, 220 x 180 dialog units (330 x 293 pixels at MS Shell Dlg 8 pt)"}},
        // An edit's text takes no hotkey.
        {L"dialog 100 control 1001", {"edit, 100 x 14 dialog units (150 x 23 pixels at MS Shell Dlg 8 pt)"}},
        {L"dialog 100 control 1024",
         {"control of class syslink, 100 x 10 dialog units (150 x 16 pixels at MS Shell Dlg 8 pt)"}},
        {L"menu 200 item 40001",
         {"menu item", "keep: one hotkey '&' (on any letter; '&&' is a plain '&')",
          "keep: the accelerator part \"\\tCtrl+O\" as it is"}},
        {L"message 0x1001", {"message", "keep: %1"}},
        {L"version ProductName", {"version text"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(Narrow(c.context));
        std::vector<std::string> notes;
        // Each note is turned to UTF-8 so that the lists can be compared, number and order of
        // notes included.
        for (const std::wstring& n : KelRmResourceTextNotes(TextAt(texts, c.context), base))
            notes.push_back(Narrow(n));
        EXPECT_EQ(notes, c.notes);
    }

    // The fonts of this machine, measured as the dialog manager measures them.
    KelRmDialogBaseUnits measured = KelRmMeasureDialogFont(L"MS Shell Dlg", 8);
    // Ranges and not fixed values, because the font that "MS Shell Dlg" stands for differs from
    // one machine to another.
    EXPECT_GE(measured.x, 4);
    EXPECT_LE(measured.x, 9);
    EXPECT_GE(measured.y, 10);
    EXPECT_LE(measured.y, 18);
}

}  // namespace

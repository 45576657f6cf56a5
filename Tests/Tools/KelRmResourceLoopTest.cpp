// The translation loop for dialogs, menus, version texts and message tables,
// with kelrm.exe as users run it: the imported DLL shows its translations
// where the system reads them (a created dialog, a loaded menu, the version
// API, FormatMessageW), with every other byte of its dialogs and menus the
// reference's; coverage, import, pseudo, texts and diff on the same files.
#include "KelRmShownDialog.h"
#include "KelRmTestJson.h"
#include "KelRmToolRun.h"

#include <Formats/KelRmTranslationFile.h>
#include <Image/KelRmDialogResource.h>
#include <Image/KelRmResourceEntries.h>
#include <Image/KelRmStringTable.h>
#include <Text/KelRmPseudoRules.h>

#include <gtest/gtest.h>

#include <windows.h>

#include <map>
#include <string>
#include <vector>

namespace {

// Runs kelrm.exe on fixture DLLs and checks its exit codes, its output and the resources of the
// DLLs it writes. TranslateAll makes the full trip of export, translate and import; the first test
// then reads the result back through the Windows calls wrapped in Mapped, ShownDialog, MenuText
// and VersionValue. Translated supplies both the imported targets and the expected values there,
// so the two cannot drift apart. The other tests compare reports with literal text, and their
// wording is part of what is tested. Written files go into a TempFolder local to a test or to one
// format's round, so tests depend on no order.
const wchar_t kReference[] = L"Dialogs.dll";

// What the tests' translator makes of a text: hotkey, accelerator part and
// inserts stay where they are.
std::wstring Translated(const std::wstring& source)
{
    // The letter goes in front of everything: "&Open...\tCtrl+O" becomes "Ü&Open...\tCtrl+O", with
    // the same hotkey letter and the same part after the tab. It lies outside ASCII, so an
    // encoding mistake in PO, XLIFF or the DLL shows as a mismatch.
    return L"\u00DC" + source;
}

// A DLL mapped as a resource image for the time of a test.
class Mapped
{
public:
    // With these flags none of the DLL's code runs and its imports are not resolved, yet the
    // resource functions and FormatMessageW can read it. A failed load leaves null, which the
    // tests assert on through Get().
    explicit Mapped(const std::wstring& path)
        : m_module(LoadLibraryExW(path.c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE))
    {}
    ~Mapped()
    {
        // Pointers into the resources end here. The tests declare Mapped after TempFolder, so the
        // file is released before the folder object is destroyed; Windows does not delete a file
        // that is still mapped.
        if (m_module != nullptr)
            FreeLibrary(m_module);
    }
    // A copy would call FreeLibrary a second time for one load.
    Mapped(const Mapped&) = delete;
    Mapped& operator=(const Mapped&) = delete;
    HMODULE Get() const { return m_module; }

private:
    HMODULE m_module;
};

// The texts a dialog of module shows when created.
std::map<int, std::wstring> ShownDialog(HMODULE module, LPCWSTR name, DWORD* exStyle = nullptr)
{
    // No language is passed, so the system chooses one by its own search order. The name may be a
    // string or a MAKEINTRESOURCEW number.
    HRSRC res = FindResourceW(module, name, RT_DIALOG);
    HGLOBAL loaded = res != nullptr ? LoadResource(module, res) : nullptr;
    const BYTE* p = loaded != nullptr ? static_cast<const BYTE*>(LockResource(loaded)) : nullptr;
    // A failure in any of the three calls above arrives here as null.
    if (p == nullptr) {
        // This failure does not stop the test: the caller gets an empty map, and its lookups
        // through [] then compare empty texts.
        ADD_FAILURE() << "no dialog";
        return {};
    }
    // The template is copied out of the mapping, so the dialog is built from bytes that do not
    // depend on the module. The copy is as long as the resource entry says.
    return ShownDialogTexts(std::vector<BYTE>(p, p + SizeofResource(module, res)), exStyle);
}

// The flags decide how item is read: as a position for MF_BYPOSITION, as a command id for
// MF_BYCOMMAND. A text that is not found comes back empty because the buffer starts zeroed, and
// one over 255 characters is cut.
std::wstring MenuText(HMENU menu, UINT item, UINT flags)
{
    wchar_t buffer[256] = {};
    GetMenuStringW(menu, item, buffer, 256, flags);
    return buffer;
}

// Fits only the text values of a version block, which are zero-terminated UTF-16. The Translation
// value is a pair of WORDs and is read by the test itself. A missing value becomes "(none)", so
// the comparison fails with a readable text.
std::wstring VersionValue(const std::vector<BYTE>& block, const std::wstring& path)
{
    LPVOID value = nullptr;
    UINT length = 0;
    if (!VerQueryValueW(block.data(), path.c_str(), &value, &length) || value == nullptr)
        return L"(none)";
    return static_cast<const wchar_t*>(value);
}

// Exports the reference, translates every unit, imports it into dll.
void TranslateAll(const std::wstring& format, const TempFolder& temp, const std::wstring& dll)
{
    // The format serves twice: "po" gives both the file name de.po and the option --po.
    std::wstring file = temp / (L"de." + format);
    ToolRun run = RunKelrm({L"export", Fixture(kReference), L"--language", L"de-DE", L"--" + format, L"--out", file});
    // An ASSERT leaves only this function, not the test that called it. The caller goes on and
    // stops at its own assert on the mapped DLL.
    ASSERT_EQ(run.exitCode, 0u) << Narrow(run.err);
    KelRmTranslation translation = KelRmReadTranslation(file);
    // Every unit gets a target, strings included, so the import has nothing left untranslated.
    for (KelRmTranslationUnit& unit : translation.units)
        unit.target = Translated(unit.source);
    ASSERT_TRUE(WriteBytes(file, KelRmWriteTranslation(translation, format == L"po" ? KelRmTranslationFormat::Po
                                                                                    : KelRmTranslationFormat::Xliff)));
    run = RunKelrm({L"import", file, L"--template", Fixture(kReference), L"--out", dll});
    ASSERT_EQ(run.exitCode, 0u) << Narrow(run.err);
    // The 44 leave out the string table, whose two strings are counted apart; the texts command
    // further down counts 46 for the same DLL. The expectation stops at the comma, so the rest of
    // that output line is free to vary.
    EXPECT_TRUE(Contains(run.out, L"44 texts of dialogs, menus and other resources (44 translated,"))
        << Narrow(run.out);
}

// The whole check runs once for PO and once for XLIFF, and both must give the same DLL contents as
// seen by the system.
TEST(KelRmResourceLoop, TheImportedDllShowsEveryTranslationWhereTheSystemReadsIt)
{
    for (const wchar_t* format : {L"po", L"xliff"}) {
        SCOPED_TRACE(Narrow(format));
        TempFolder temp;
        std::wstring dll = temp / L"DialogsRes.dll";
        TranslateAll(format, temp, dll);
        Mapped module(dll);
        ASSERT_NE(module.Get(), nullptr);

        // Key 0 is the caption, the other keys are control ids. A control that is missing yields
        // an empty text through [], which fails its comparison.
        std::map<int, std::wstring> dialog = ShownDialog(module.Get(), MAKEINTRESOURCEW(100));
        EXPECT_EQ(dialog[0], Translated(L"Connection Options"));
        EXPECT_EQ(dialog[1011], Translated(L"Use &encryption"));
        EXPECT_EQ(dialog[1001], Translated(L"localhost"));
        EXPECT_EQ(dialog[1024], Translated(L"<a>Help</a> on connections"));
        EXPECT_EQ(dialog[IDCANCEL], Translated(L"Cancel"));
        std::map<int, std::wstring> about = ShownDialog(module.Get(), L"ABOUTBOX");
        EXPECT_EQ(about[IDOK], Translated(L"&Close"));

        for (WORD name : {200, 201}) {
            HMENU menu = LoadMenuW(module.Get(), MAKEINTRESOURCEW(name));
            ASSERT_NE(menu, nullptr) << name;
            if (name == 200) {
                // The File popup is addressed by its position in the bar; the entries below it by
                // command id, which Windows also looks for in submenus.
                EXPECT_EQ(MenuText(menu, 0, MF_BYPOSITION), Translated(L"&File"));
                EXPECT_EQ(MenuText(menu, 40001, MF_BYCOMMAND), Translated(L"&Open...\tCtrl+O"));
                EXPECT_EQ(MenuText(menu, 40010, MF_BYCOMMAND), Translated(L"(empty)"));
                // The grayed state is stored beside the text in the menu resource and must survive
                // the text getting longer.
                EXPECT_EQ(GetMenuState(menu, 40002, MF_BYCOMMAND) & MF_GRAYED, static_cast<UINT>(MF_GRAYED));
            } else {
                EXPECT_EQ(MenuText(menu, 40111, MF_BYCOMMAND), Translated(L"&Time"));
                EXPECT_EQ(GetMenuState(menu, 40103, MF_BYCOMMAND) & MF_CHECKED, static_cast<UINT>(MF_CHECKED));
            }
            // A menu from LoadMenuW that is attached to no window is not freed by the system.
            DestroyMenu(menu);
        }

        DWORD handle = 0;
        DWORD size = GetFileVersionInfoSizeW(dll.c_str(), &handle);
        ASSERT_GT(size, 0u);
        std::vector<BYTE> block(size);
        ASSERT_TRUE(GetFileVersionInfoW(dll.c_str(), 0, size, block.data()));
        // The path holds language and code page in hex: 0407 is German (Germany), and 04B0 is 4 *
        // 256 + 176 = 1200, UTF-16. The Translation value below must name the same pair, since
        // readers use it to find this block.
        EXPECT_EQ(VersionValue(block, L"\\StringFileInfo\\040704B0\\FileDescription"),
                  Translated(L"Connection dialogs"));
        // TranslateAll put an Ü before the source of every unit, and neither this value nor the
        // next may have one. Both must therefore stay out of what is translated.
        EXPECT_EQ(VersionValue(block, L"\\StringFileInfo\\040704B0\\FileVersion"), L"1.2.3.4");
        EXPECT_EQ(VersionValue(block, L"\\StringFileInfo\\040704B0\\OriginalFilename"), L"DialogsRes.dll");
        LPVOID translation = nullptr;
        UINT length = 0;
        ASSERT_TRUE(VerQueryValueW(block.data(), L"\\VarFileInfo\\Translation", &translation, &length));
        // One language and code page pair is two WORDs, so four bytes mean exactly one pair: the
        // block names German alone.
        ASSERT_EQ(length, 4u);
        EXPECT_EQ(static_cast<const WORD*>(translation)[0], 0x0407);
        EXPECT_EQ(static_cast<const WORD*>(translation)[1], 1200);

        // The ANSI entry comes back as UTF-16 with its translation.
        wchar_t message[256] = {};
        // FORMAT_MESSAGE_IGNORE_INSERTS keeps marks such as %1 as text, which is needed as no
        // arguments are passed. Language 0 lets the system search its default languages.
        DWORD n = FormatMessageW(FORMAT_MESSAGE_FROM_HMODULE | FORMAT_MESSAGE_IGNORE_INSERTS, module.Get(), 0x1002, 0,
                                 message, 256, nullptr);
        EXPECT_GT(n, 0u) << GetLastError();
        EXPECT_EQ(std::wstring(message), Translated(L"Caf\u00E9 shut.\r\n"));

        // Every byte of the dialogs and menus but the texts is the reference's.
        std::vector<KelRmResourceEntry> reference, imported;
        {
            // 5 and 4 are RT_DIALOG and RT_MENU. The images are gone after this block while the
            // entries are still used, so an entry must not point into its image.
            KelRmResourceImage r(Fixture(kReference)), i(dll);
            reference = KelRmReadResourceEntries(r, {5, 4});
            imported = KelRmReadResourceEntries(i, {5, 4});
        }
        // The loop pairs entries by index, which needs equal counts and the same order in both
        // DLLs.
        ASSERT_EQ(imported.size(), reference.size());
        for (size_t k = 0; k < reference.size(); ++k) {
            SCOPED_TRACE(Narrow(KelRmResourceGroup(reference[k].type, reference[k].name)));
            std::map<std::wstring, std::wstring> texts;
            // The expected bytes come from the reference entry with each text replaced under its
            // context. Anything else the import changed, such as a style, a position or an id,
            // makes the data differ. The language is compared separately, because it belongs to
            // the resource directory and not to the data.
            for (const KelRmResourceText& t : KelRmTextsOf(reference[k]))
                texts[t.context] = Translated(t.text);
            EXPECT_EQ(imported[k].language, 0x0407);
            EXPECT_TRUE(imported[k].data == KelRmReplaceTexts(reference[k], texts));
        }
    }
}

TEST(KelRmResourceLoop, CoverageFindsEachFaultOfDialogsAndMenus)
{
    // The fixture folder has one culture, de-DE, with faults placed in its dialog 100 and menu
    // 200. Any finding gives exit code 1.
    ToolRun run = RunKelrm({L"coverage", L"--folder", Fixture(L"resfaults"), L"--base", L"Dialogs"});
    EXPECT_EQ(run.exitCode, 1u) << Narrow(run.err);
    for (const wchar_t* line : {
             // The 8 in the last column is the sum of the findings expected below: four of
             // structure and four of hotkeys. The leading \n in each expected text ties the match
             // to the start of a line.
             L"\nde-DE          2        0      0        0      0        ok          8\n",
             L"\nde-DE    structure dialog 100 control 1012: missing\n",
             L"\nde-DE    structure dialog 100 control 1013: kind button, reference checkbox\n",
             L"\nde-DE    structure dialog 100 control 1019: not in the reference\n",
             L"\nde-DE    structure menu 200 item 40002: missing\n",
             L"\nde-DE    hotkeys   dialog 100 control 1014: lost the hotkey: reference \"&Password\"  translation "
             L"\"Kennwort\"\n",
             L"\nde-DE    hotkeys   dialog 100 control 1015: 2 hotkeys: \"&Schl\u00FCssel&datei\"\n",
             L"\nde-DE    hotkeys   menu 200 item 40001: accelerator changed: reference \"\\tCtrl+O\"  translation "
             L"\"\\tStrg+O\"\n",
             L"\nde-DE    hotkeys   dialog 100: hotkey V taken by dialog 100 control 1011, dialog 100 control 2\n",
             L"\ncoverage: 1 culture checked, 1 with problems\n",
         }) {
        EXPECT_TRUE(Contains(run.out, line)) << Narrow(line) << "\nin:\n" << Narrow(run.out);
    }
    ToolRun json = RunKelrm({L"coverage", L"--folder", Fixture(L"resfaults"), L"--base", L"Dialogs", L"--json"});
    KelRmJson doc = KelRmJson::Parse(json.out);
    const KelRmJson& german = doc[L"cultures"].items.at(0);
    // JSON must report the same eight findings as the table, with structure first.
    EXPECT_EQ(german[L"resources"].items.size(), 8u);
    EXPECT_EQ(german[L"resources"].items.at(0)[L"check"].text, L"structure");
    EXPECT_FALSE(german[L"ok"].boolean);
}

TEST(KelRmResourceLoop, ImportRefusesWhatBreaksTheKeyboardUnlessForced)
{
    TempFolder temp;
    std::wstring file = temp / L"de.po";
    ASSERT_EQ(RunKelrm({L"export", Fixture(kReference), L"--language", L"de-DE", L"--po", L"--out", file}).exitCode,
              0u);
    KelRmTranslation translation = KelRmReadTranslation(file);
    // Two units break one rule each. "Kennwort" has no & where the reference has "&Password", and
    // "Strg+X" changes the part after the tab, which names the keys the program really listens to.
    // Both must be reported in one run.
    for (KelRmTranslationUnit& unit : translation.units) {
        if (unit.context == L"dialog 100 control 1014")
            unit.target = L"Kennwort";
        if (unit.context == L"menu 201 item 40102")
            unit.target = L"&Ausschneiden\tStrg+X";
    }
    ASSERT_TRUE(WriteBytes(file, KelRmWriteTranslation(translation, KelRmTranslationFormat::Po)));
    std::wstring dll = temp / L"de.dll";
    ToolRun run = RunKelrm({L"import", file, L"--template", Fixture(kReference), L"--out", dll});
    EXPECT_EQ(run.exitCode, 1u);
    EXPECT_TRUE(Contains(run.err, L": dialog 100 control 1014: lost the hotkey: reference \"&Password\"  "
                                  L"translation \"Kennwort\"\n"))
        << Narrow(run.err);
    EXPECT_TRUE(Contains(run.err, L": menu 201 item 40102: accelerator changed")) << Narrow(run.err);
    EXPECT_TRUE(Contains(run.err, L"kelrm import: nothing written")) << Narrow(run.err);
    EXPECT_FALSE(Exists(dll));
    // The same file and template again: --force lets the DLL be written, but the two findings are
    // still counted in the output.
    run = RunKelrm({L"import", file, L"--template", Fixture(kReference), L"--out", dll, L"--force"});
    EXPECT_EQ(run.exitCode, 0u) << Narrow(run.err);
    EXPECT_TRUE(Contains(run.out, L"2 hotkey findings written (--force)")) << Narrow(run.out);
}

TEST(KelRmResourceLoop, PseudoMirrorsDialogsAndMenus)
{
    TempFolder temp;
    std::wstring dll = temp / L"qps-plocm.dll";
    ToolRun run = RunKelrm({L"pseudo", Fixture(kReference), L"--out", dll, L"--mirror"});
    ASSERT_EQ(run.exitCode, 0u) << Narrow(run.err);
    // 2 strings and 44 other texts make up the 46 that the texts command counts.
    EXPECT_TRUE(Contains(run.out, L"pseudo: 2 strings and 44 texts of dialogs, menus and other resources from "))
        << Narrow(run.out);
    EXPECT_TRUE(Contains(run.out, L"(padded by length, right to left)")) << Narrow(run.out);
    Mapped module(dll);
    ASSERT_NE(module.Get(), nullptr);
    DWORD exStyle = 0;
    std::map<int, std::wstring> dialog = ShownDialog(module.Get(), MAKEINTRESOURCEW(100), &exStyle);
    // The style is read from the created window, so this shows what the system made of the
    // template.
    EXPECT_EQ(exStyle & WS_EX_LAYOUTRTL, static_cast<DWORD>(WS_EX_LAYOUTRTL));
    // "OK": two letters grow by 100 %, marked right to left.
    EXPECT_EQ(dialog[IDOK], KelRmMirrorText(L"[\u00D6\u0136~~]"));
    HMENU menu = LoadMenuW(module.Get(), MAKEINTRESOURCEW(200));
    ASSERT_NE(menu, nullptr);
    MENUITEMINFOW info = {};
    // GetMenuItemInfoW refuses a structure whose cbSize is not set. fMask asks for the type flags
    // alone, and the FALSE in the call means that 40001 is a command id.
    info.cbSize = sizeof info;
    info.fMask = MIIM_FTYPE;
    ASSERT_TRUE(GetMenuItemInfoW(menu, 40001, FALSE, &info));
    EXPECT_TRUE(info.fType & MFT_RIGHTORDER);
    // The accelerator part names keys: it stays as it is.
    std::wstring open = MenuText(menu, 40001, MF_BYCOMMAND);
    // The tab and "Ctrl+O" are seven characters, so this compares exactly the end of the text.
    EXPECT_EQ(open.substr(open.size() - 7), L"\tCtrl+O");
    DestroyMenu(menu);
}

TEST(KelRmResourceLoop, TextsAndDiffTreatEveryKindAlike)
{
    ToolRun run = RunKelrm({L"texts", Fixture(kReference), L"--json"});
    ASSERT_EQ(run.exitCode, 0u) << Narrow(run.err);
    KelRmJson doc = KelRmJson::Parse(run.out);
    EXPECT_EQ(doc[L"count"].number, 46);
    // Joining kind and text under the context lets one comparison check all three.
    std::map<std::wstring, std::wstring> kinds;
    for (const KelRmJson& t : doc[L"texts"].items)
        kinds[t[L"context"].text] = t[L"kind"].text + L" " + t[L"text"].text;
    EXPECT_EQ(kinds[L"1"], L"string Ready");
    EXPECT_EQ(kinds[L"dialog 100 control 1014"], L"radio &Password");
    // A popup is named by the captions that lead to it, an item by its own id. The name comes from
    // the reference's texts, hotkey marks included.
    EXPECT_EQ(kinds[L"menu 201 &Edit / &Insert"], L"popupmenu &Insert");
    EXPECT_EQ(kinds[L"version ProductName"], L"versionvalue Kel Demo");
    EXPECT_EQ(kinds[L"message 0x2001"], L"message Ready: %1!d! items.\r\n");

    ToolRun table = RunKelrm({L"texts", Fixture(L"resfaults\\de-DE\\DialogsRes.dll"), L"--language", L"de-DE"});
    EXPECT_EQ(table.exitCode, 0u) << Narrow(table.err);
    EXPECT_TRUE(Contains(table.out, L"\ndialog 100 caption ")) << Narrow(table.out);
    EXPECT_TRUE(Contains(table.out, L" caption    Verbindungsoptionen\n")) << Narrow(table.out);
    // A language the DLL does not hold is an error with exit code 2, not an empty list.
    ToolRun none = RunKelrm({L"texts", Fixture(kReference), L"--language", L"ja-JP"});
    EXPECT_EQ(none.exitCode, 2u);
    EXPECT_TRUE(Contains(none.err, L"has no texts in ja-JP")) << Narrow(none.err);

    // Differences give exit code 1. The structural findings use the same wording as coverage does.
    ToolRun diff =
        RunKelrm({L"diff", Fixture(L"resfaults\\en-US\\DialogsRes.dll"), Fixture(L"resfaults\\de-DE\\DialogsRes.dll")});
    EXPECT_EQ(diff.exitCode, 1u) << Narrow(diff.err);
    for (const wchar_t* line : {
             L"structure dialog 100 control 1012: missing\n",
             L"changed dialog 100 caption  \"Connection Options\" -> \"Verbindungsoptionen\"\n",
             L"changed menu 200 &File  \"&File\" -> \"&Datei\"\n",
             L"removed menu 200 item 40002  \"&Save\\tCtrl+S\"\n",
             L"changed 1  \"Ready\" -> \"Bereit\"\n",
         }) {
        EXPECT_TRUE(Contains(diff.out, line)) << Narrow(line) << "\nin:\n" << Narrow(diff.out);
    }
    EXPECT_TRUE(Contains(diff.out, L"structural changes\n")) << Narrow(diff.out);
}

// The strings of a DLL in several languages are read in the language the
// loader picks; its dialogs and menus must come in the same one, not in the
// first of the directory, or a translator gets German sources in a file that
// names English, and an English translation does not match them.
TEST(KelRmResourceLoop, DialogsOfAMultiLanguageDllComeInTheLanguageOfItsStrings)
{
    const std::wstring multi = Fixture(L"DialogsMulti.dll");
    // The expected texts are English, so they hold only where the loader picks English for this
    // DLL. The strings command shows its choice first, and the test stops here if it is another.
    ToolRun strings = RunKelrm({L"strings", multi});
    ASSERT_TRUE(Contains(strings.out, L" Open\n")) << "the loader picks another language here:\n"
                                                   << Narrow(strings.out);
    const struct
    {
        const wchar_t* name;
        std::vector<std::wstring> args;
    } cases[] = {
        {L"texts", {L"texts", multi}},
        {L"export", {L"export", multi, L"--language", L"fr-FR", L"--po", L"--out", L"-"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(Narrow(c.name));
        ToolRun run = RunKelrm(c.args);
        // Exit codes 0 and 1 both mean that the command did its work; 2 is an error.
        EXPECT_LE(run.exitCode, 1u) << Narrow(run.err);
        for (const wchar_t* text : {L"&File", L"&Open", L"Options", L"&Folder:"})
            EXPECT_TRUE(Contains(run.out, text)) << Narrow(text) << "\nin:\n" << Narrow(run.out);
        // A German text here would mean that the dialogs or menus came from another language than
        // the strings.
        for (const wchar_t* text : {L"&Datei", L"Optionen", L"&Ordner:"})
            EXPECT_FALSE(Contains(run.out, text)) << Narrow(text) << "\nin:\n" << Narrow(run.out);
    }

    TempFolder temp;
    // One entry only, with the English "&Open" as its msgid. It is used only if import also reads
    // the template's menus in English.
    ASSERT_TRUE(WriteBytes(temp / L"fr-FR.po",
                           "msgid \"\"\nmsgstr \"\"\n\"Content-Type: text/plain; charset=UTF-8\\n\"\n"
                           "\"Language: fr_FR\\n\"\n\nmsgctxt \"menu 200 item 40001\"\n"
                           "msgid \"&Open\"\nmsgstr \"&Ouvrir\"\n"));
    ToolRun import = RunKelrm({L"import", temp / L"fr-FR.po", L"--template", multi, L"--out", temp / L"fr.dll"});
    ASSERT_EQ(import.exitCode, 0u) << Narrow(import.err);
    ToolRun texts = RunKelrm({L"texts", temp / L"fr.dll"});
    // With the state the imported DLL records for each text.
    EXPECT_TRUE(Contains(texts.out, L"menuitem   translated    &Ouvrir\n")) << Narrow(texts.out);
    // The file says nothing about this caption, so it keeps the reference's text and is recorded
    // as untranslated.
    EXPECT_TRUE(Contains(texts.out, L"caption    untranslated  Options\n")) << Narrow(texts.out);
}

// Texts with an id of their own keep their names in a translation that lacks
// a control or an item before them; only the missing ones are reported.
TEST(KelRmResourceLoop, ALostControlOrItemDoesNotRenameTheOnesAfterIt)
{
    // Both commands compare DLLs in which menu item 40001 and control 1001 are gone from the
    // German side, and both must report just these as missing.
    const struct
    {
        const wchar_t* name;
        std::vector<std::wstring> args;
        std::vector<const wchar_t*> lines;
    } cases[] = {
        {L"diff",
         {L"diff", Fixture(L"shifted\\en-US\\ShiftedRes.dll"), Fixture(L"shifted\\de-DE\\ShiftedRes.dll")},
         {L"structure menu 200 item 40001: missing\n", L"structure dialog 100 control 1001: missing\n",
          L"removed menu 200 item 40001  \"&Open\"\n", L"changed menu 200 item 40002  \"&Save\" -> \"&Speichern\"\n",
          L"removed dialog 100 control 1001  \"&Name:\"\n",
          L"changed dialog 100 control 1002  \"&Backup\" -> \"&Sicherung\"\n",
          L"diff: 0 added, 2 removed, 6 changed; 2 structural changes\n"}},
        {L"coverage",
         {L"coverage", L"--folder", Fixture(L"shifted"), L"--base", L"Shifted"},
         {L"de-DE    structure menu 200 item 40001: missing\n",
          L"de-DE    structure dialog 100 control 1001: missing\n"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(Narrow(c.name));
        ToolRun run = RunKelrm(c.args);
        EXPECT_EQ(run.exitCode, 1u) << Narrow(run.err);
        for (const wchar_t* line : c.lines)
            EXPECT_TRUE(Contains(run.out, line)) << Narrow(line) << "\nin:\n" << Narrow(run.out);
        // Pairing by position would set each text after the gap against its neighbour. That would
        // show as hotkey findings or as a text changed to "OK", and neither may appear.
        EXPECT_FALSE(Contains(run.out, L"hotkey")) << Narrow(run.out);
        EXPECT_FALSE(Contains(run.out, L"-> \"OK\"")) << Narrow(run.out);
    }
}

}  // namespace

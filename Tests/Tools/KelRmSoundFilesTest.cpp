// kelrm reads and writes only sound files: XLIFF exact at any size and
// position and strict about faults, damaged templates refused before
// anything is written, every exit-2 message naming its file (and id), the
// conventions of gettext's tools, and seeded mutants of translation files
// that must each end in exit 0, 1 or 2 within a time limit, with no DLL
// written after an error.
#include "KelRmToolRun.h"

#include <CommandLine/KelRmCommandLine.h>
#include <Commands/KelRmCommands.h>
#include <Formats/KelRmTranslation.h>
#include <Formats/KelRmXliffFile.h>
#include <Image/KelRmResourceWriter.h>
#include <Image/KelRmStringTable.h>
#include <Text/KelRmToolText.h>

#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <map>
#include <thread>

namespace {

// Tests the readers and writers at two levels: some cases call the XLIFF parser and the command
// line class directly, the others start kelrm.exe and judge exit code, messages and files left
// behind. DllWith and Po build the inputs, and LoadEveryString reads the strings of a written DLL
// back. Exit code 2 stands for refused input throughout, and after it no output may exist. This
// limit, in milliseconds, is for a single run of kelrm.exe, so a hang ends as a failure and does
// not stop the whole suite. The test with sixty thousand strings does not pass it.
const DWORD kCaseTimeLimitMs = 20000;

// The usual template of these tests. They count on its string 1000 being "Open", the msgid in
// kPlainEntries.
std::wstring ToolDemo()
{
    return Fixture(L"complete\\en-US\\ToolDemoRes.dll");
}

// A copy of the ToolDemo DLL that holds exactly these strings (en-US).
std::string DllWith(const std::map<unsigned, std::wstring>& strings)
{
    // Windows stores strings in blocks of 16, numbered from 1: the block is id / 16 + 1 and the
    // slot id % 16. String 1000 lands in block 63, slot 8, since 62 * 16 = 992.
    std::map<WORD, std::vector<std::wstring>> blocks;
    for (const auto& s : strings) {
        std::vector<std::wstring>& block = blocks[static_cast<WORD>(s.first / 16 + 1)];
        // A block holds all 16 slots even when few are used; the unused ones stay empty strings.
        // For a block already made, the call changes nothing.
        block.resize(16);
        block[s.first % 16] = s.second;
    }
    std::vector<KelRmResourceEntry> entries;
    for (const auto& b : blocks) {
        KelRmResourceEntry e;
        // 6 is RT_STRING, and the 0x409 below is English (United States).
        e.type = KelRmResourceKey::Id(6);
        e.name = KelRmResourceKey::Id(b.first);
        e.language = 0x409;
        e.data = KelRmBuildStringBlock(b.second);
        entries.push_back(e);
    }
    // Returns the bytes of the new DLL; the caller writes them where it needs them.
    return KelRmWriteResources(ReadBytes(ToolDemo()), entries);
}

// Looks for names that end in ".tmp", in lower case and with something before the ending. It is
// asked after refused runs, where a half-written output would otherwise go unnoticed.
bool LeftTemporaryFiles(const TempFolder& folder)
{
    for (const std::wstring& name : folder.Names()) {
        if (name.size() > 4 && name.compare(name.size() - 4, 4, L".tmp") == 0)
            return true;
    }
    return false;
}

std::string Po(const std::string& header, const std::string& entries)
{
    return "msgid \"\"\nmsgstr \"\"\n" + header + "\n" + entries;
}

const char kPlainEntries[] = "msgctxt \"1000\"\nmsgid \"Open\"\nmsgstr \"Offen\"\n";

// Our own XLIFF at sizes and positions where a reader working in blocks
// goes wrong: texts of three-byte characters of every length to 3000 and at
// the entry's limit, each starting at another offset of the file.
TEST(KelRmSoundFiles, XliffTextsComeBackExactlyAtAnyLength)
{
    KelRmTranslation t;
    t.original = L"Cjk.dll";
    t.sourceCulture = L"en-US";
    t.culture = L"ja-JP";
    std::vector<size_t> lengths;
    // Every length in turn moves the texts to ever new offsets. The extra lengths sit around
    // powers of two, and 65535 is the most that the 16-bit length of a string table entry can
    // hold.
    for (size_t n = 1; n <= 3000; ++n)
        lengths.push_back(n);
    for (size_t n : {4095, 4096, 4097, 8191, 65534, 65535})
        lengths.push_back(n);
    UINT id = 0;
    for (size_t n : lengths) {
        KelRmTranslationUnit u;
        // Ids count up with the units, so lengths[i] is the length used for unit i.
        u.id = id++;
        u.source = std::wstring(n, L'x');
        // The source takes one byte per character in UTF-8 and the target three, so a unit of
        // length n adds 4 * n bytes of text to its markup.
        u.target = std::wstring(n, L'\x8A33');
        // For length 1 the index is 0, and the bracket is then the whole text.
        u.target[n / 2] = L'\x300C';  // a bracket, as in the text that came back broken
        t.units.push_back(u);
    }
    // Writer and parser are joined in memory; the file name only serves messages.
    KelRmTranslation back = KelRmParseXliff(KelRmWriteXliff(t), L"cjk.xlf");
    ASSERT_EQ(back.units.size(), t.units.size());
    for (size_t i = 0; i < t.units.size(); ++i) {
        // Reporting the length keeps a failure readable, where EXPECT_EQ would print texts of up
        // to 65535 characters.
        if (back.units[i].target != t.units[i].target || back.units[i].source != t.units[i].source)
            ADD_FAILURE() << "length " << lengths[i] << " differs";
    }
}

// 60,000 strings through kelrm's own export and import: the file is tens of
// megabytes, far past where a reader in blocks fails.
TEST(KelRmSoundFiles, SixtyThousandStringsRoundTripThroughXliff)
{
    TempFolder folder;
    std::map<unsigned, std::wstring> strings;
    for (unsigned id = 0; id < 60000; ++id) {
        // The number at the start makes each text unique, so a string that ends up under another
        // id is noticed.
        std::wstring text = L"#" + std::to_wstring(id) + L" ";
        // The run is 1 to 64 characters long: one for id 0, 64 for id 63, one again for id 64. The
        // character lies between 0x4E00 and 0x9DFF, below the surrogates, so each is valid by
        // itself.
        text.append(1 + id % 64, static_cast<wchar_t>(0x4E00 + id % 0x5000));
        strings[id] = text;
    }
    // One more string at the limit of an entry, which makes the total 60001.
    strings[60000] = std::wstring(65535, L'\x8A33');
    const std::wstring reference = folder / L"BigRes.dll";
    ASSERT_TRUE(WriteBytes(reference, DllWith(strings)));
    const std::wstring xlf = folder / L"big.xlf";
    // The reference is also given as the translation, so each target equals its source and the
    // imported DLL must hold the very same strings.
    ToolRun exported = RunKelrm(
        {L"export", reference, L"--translation", reference, L"--language", L"ja-JP", L"--xliff", L"--out", xlf});
    ASSERT_EQ(exported.exitCode, 0u) << Narrow(exported.err);
    const std::wstring dll = folder / L"big-ja.dll";
    ToolRun imported = RunKelrm({L"import", xlf, L"--template", reference, L"--out", dll});
    ASSERT_EQ(imported.exitCode, 0u) << Narrow(imported.err);
    EXPECT_TRUE(Contains(imported.out, L"60001 translated")) << Narrow(imported.out);
    std::map<unsigned, std::wstring> loaded = LoadEveryString(dll);
    // Comparing the whole maps also catches strings that are missing or were added.
    EXPECT_TRUE(loaded == strings);
}

TEST(KelRmSoundFiles, XliffFaultsAreErrorsNamingTheLine)
{
    const std::string head = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                             "<xliff xmlns=\"urn:oasis:names:tc:xliff:document:1.2\" version=\"1.2\">\n"
                             "<file original=\"a.dll\" source-language=\"en-US\" target-language=\"de-DE\">\n<body>\n";
    const std::string unit = "<trans-unit id=\"1000\" resname=\"1000\"><source>Open</source>"
                             "<target state=\"translated\">Offen</target></trans-unit>\n";
    const std::string tail = "</body>\n</file>\n</xliff>\n";
    // Each case puts one fault into an otherwise good document. The one with a NUL passes the
    // length 8 to std::string, because a plain literal would end at the NUL.
    struct Case
    {
        const char* what;
        std::string text;
        const wchar_t* reason;  // empty: read
    } cases[] = {
        {"whole", head + unit + tail, L""},
        {"cut after a unit", head + unit, L"line 6: the file ends inside <body> (opened on line 4)"},
        {"cut inside a target", head + unit.substr(0, unit.find("Offen") + 2),
         L"line 5: the file ends inside <target>"},
        {"a NUL byte", head + std::string("<!--\0-->", 8) + unit + tail, L"line 5: the character U+0000"},
        {"invalid UTF-8", head + "<!-- \xC3\x28 -->\n" + unit + tail, L"line 5: text is not UTF-8"},
        {"an external entity",
         "<?xml version=\"1.0\"?>\n<!DOCTYPE x [<!ENTITY e SYSTEM \"file:///etc/passwd\">]>\n" + head.substr(22) +
             unit + tail,
         L"line 2: a DOCTYPE is not accepted"},
        {"a comment of 600 KB", head + "<!--" + std::string(600000, 'c') + "-->" + unit + tail, L""},
        // One text per element: a second target or source is not run together with the first.
        {"two targets",
         head + "<trans-unit id=\"1000\" resname=\"1000\"><source>Open</source>\n<target>Off</target>"
                "<target>en</target></trans-unit>\n" + tail,
         L"line 6: a second <target> in trans-unit \"1000\""},
        {"two sources",
         head + "<trans-unit id=\"1000\" resname=\"1000\"><source>Op</source>\n<source>en</source>"
                "<target>Offen</target></trans-unit>\n" + tail,
         L"line 6: a second <source> in trans-unit \"1000\""},
        // The declaration's 8-bit encoding is honoured; one the system lacks is refused by name.
        {"ISO-8859-1", "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\n" + head.substr(39) + unit + tail, L""},
        {"an encoding nobody knows", "<?xml version=\"1.0\" encoding=\"x-martian\"?>\n" + head.substr(39) + unit + tail,
         L"line 1: encoding \"x-martian\" is not read"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        try {
            KelRmTranslation t = KelRmParseXliff(c.text, L"t.xlf");
            // Reached only when the parser accepted the text, which is right only for a case with
            // an empty reason.
            EXPECT_EQ(std::wstring(c.reason), L"") << "accepted";
            ASSERT_EQ(t.units.size(), 1u);
            EXPECT_EQ(t.units[0].target, L"Offen");
        } catch (const KelRmToolError& e) {
            EXPECT_EQ(e.file, L"t.xlf");
            // An empty reason would be found in any message, so it is ruled out first: a good
            // document that is refused must fail here.
            EXPECT_TRUE(*c.reason != L'\0' && Contains(e.reason, c.reason)) << Narrow(e.reason);
        }
    }
    // Latin-1 bytes under their declaration.
    const std::string latin1Unit = "<trans-unit id=\"1000\" resname=\"1000\"><source>Open</source>"
                                   "<target state=\"translated\">\xD6" "ffnen</target></trans-unit>\n";
    // The byte 0xD6 is Ö in ISO-8859-1 but not valid UTF-8 before an "f". The unit is read
    // correctly only if the declaration is followed.
    KelRmTranslation latin1 = KelRmParseXliff(
        "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\n" + head.substr(39) + latin1Unit + tail, L"latin1.xlf");
    ASSERT_EQ(latin1.units.size(), 1u);
    // The literal is split because a hex escape takes in every hex digit after it, and "ff" would
    // become part of the number.
    EXPECT_EQ(latin1.units[0].target, L"\x00D6" L"ffnen");
    // Only a state that says done is a translation to use: others are to
    // review, translate="no" keeps the reference's text.
    struct State
    {
        const char* attributes;
        bool fuzzy;
        const wchar_t* target;
    } states[] = {
        {"state=\"translated\"", false, L"Offen"},
        {"state=\"final\"", false, L"Offen"},
        {"state=\"signed-off\"", false, L"Offen"},
        {"", false, L"Offen"},
        {"state=\"bogus-state\"", true, L"Offen"},
        {"state=\"needs-review-translation\"", true, L"Offen"},
        {"state=\"new\"", true, L"Offen"},
    };
    for (const State& st : states) {
        SCOPED_TRACE(st.attributes);
        KelRmTranslation t = KelRmParseXliff(head + "<trans-unit id=\"1000\" resname=\"1000\"><source>Open</source>"
                                                    "<target " + st.attributes + ">Offen</target></trans-unit>\n" +
                                                 tail,
                                             L"s.xlf");
        ASSERT_EQ(t.units.size(), 1u);
        // A missing state counts as done, while an unknown one is to be reviewed. The target is
        // kept either way; only the fuzzy mark differs.
        EXPECT_EQ(t.units[0].fuzzy, st.fuzzy);
        EXPECT_EQ(t.units[0].target, st.target);
    }
    // translate="no" outweighs the state: the target says "translated" and must still be dropped.
    KelRmTranslation kept = KelRmParseXliff(head + "<trans-unit id=\"1000\" resname=\"1000\" translate=\"no\">"
                                                   "<source>Open</source><target state=\"translated\">Offen</target>"
                                                   "</trans-unit>\n" + tail,
                                            L"no.xlf");
    ASSERT_EQ(kept.units.size(), 1u);
    EXPECT_TRUE(kept.units[0].target.empty()) << "translate=\"no\" taken as translated";

    // UTF-16, as xmllint reads it.
    std::wstring wide;
    // The document is plain ASCII, so each byte becomes one UTF-16 unit. The cast to unsigned char
    // avoids sign extension.
    for (char ch : head + unit + tail)
        wide += static_cast<wchar_t>(static_cast<unsigned char>(ch));
    // FF FE is the byte order mark for little-endian, so the low byte of each unit goes first in
    // the loop.
    std::string utf16 = "\xFF\xFE";
    for (wchar_t ch : wide) {
        utf16 += static_cast<char>(ch & 0xFF);
        utf16 += static_cast<char>(ch >> 8);
    }
    // "UTF-8" is ten bytes in UTF-16, with zeros between the letters, so the length must be given
    // explicitly. It is replaced by "UTF-16", twelve bytes, so that the declaration agrees with
    // the actual encoding.
    size_t declaration = utf16.find(std::string("U\0T\0F\0-\0\x38\0", 10));
    ASSERT_NE(declaration, std::string::npos);
    utf16.replace(declaration, 10, std::string("U\0T\0F\0-\0\x31\0\x36\0", 12));
    KelRmTranslation t = KelRmParseXliff(utf16, L"wide.xlf");
    ASSERT_EQ(t.units.size(), 1u);
    EXPECT_EQ(t.units[0].target, L"Offen");
}

// The headers of a template that make it unusable: refused by import and
// pseudo with the template named, before anything is written.
TEST(KelRmSoundFiles, DamagedTemplatesAreRefusedAndLeaveNothing)
{
    const std::string good = ReadBytes(ToolDemo());
    ASSERT_FALSE(good.empty());
    // The DWORD at 0x3C gives the position of the PE signature. After it come 4 bytes of signature
    // and 20 of file header, so the optional header starts at pe + 24, and its size is the WORD at
    // pe + 20.
    DWORD pe = 0;
    std::memcpy(&pe, good.data() + 0x3C, 4);
    const size_t optional = pe + 24;
    WORD optionalSize = 0;
    std::memcpy(&optionalSize, good.data() + pe + 20, 2);
    size_t rsrc = 0;
    // The section headers follow the optional header, 40 bytes each. The name field is 8 bytes and
    // need not end in a zero, hence strncmp with 8.
    for (size_t at = optional + optionalSize; at + 40 <= good.size() && rsrc == 0; at += 40) {
        if (std::strncmp(good.data() + at, ".rsrc", 8) == 0)
            rsrc = at;
    }
    ASSERT_NE(rsrc, 0u);
    // PointerToRawData is at offset 20 of a section header. The last case below moves it by a
    // single byte, off any file alignment.
    DWORD rawPointer = 0;
    std::memcpy(&rawPointer, good.data() + rsrc + 20, 4);
    struct Case
    {
        const char* what;
        size_t offset;
        DWORD value;
    } cases[] = {
        {"FileAlignment 0x10000", optional + 36, 0x10000},
        {"FileAlignment 0x800200", optional + 36, 0x800200},
        {"FileAlignment 0x80000000", optional + 36, 0x80000000},
        {".rsrc PointerToRawData moved by one byte", rsrc + 20, rawPointer + 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempFolder folder;
        // Each case starts from the good bytes again, so one DLL has one fault only.
        std::string damaged = good;
        std::memcpy(&damaged[c.offset], &c.value, 4);
        const std::wstring dll = folder / L"Damaged.dll";
        ASSERT_TRUE(WriteBytes(dll, damaged));
        const std::wstring po = folder / L"de-DE.po";
        ASSERT_TRUE(WriteBytes(po, Po("\"Language: de_DE\\n\"", kPlainEntries)));
        const std::wstring out = folder / L"Out.dll";
        // Import and pseudo both take a DLL as their template and must refuse it alike. The PO
        // file is good, so the template alone can be the reason.
        for (const std::vector<std::wstring>& args :
             {std::vector<std::wstring>{L"import", po, L"--template", dll, L"--out", out},
              std::vector<std::wstring>{L"pseudo", dll, L"--out", out}}) {
            SCOPED_TRACE(Narrow(args[0]));
            ToolRun run = RunKelrm(args, kCaseTimeLimitMs);
            EXPECT_EQ(run.exitCode, 2u) << Narrow(run.err);
            EXPECT_TRUE(Contains(run.err, dll)) << Narrow(run.err);
            // "Success" is a system text for error code 0. A refusal must give its own reason and
            // not the text of an error that never happened.
            EXPECT_FALSE(Contains(run.err, L": Success")) << Narrow(run.err);
            EXPECT_FALSE(Exists(out));
            EXPECT_FALSE(LeftTemporaryFiles(folder));
        }
    }
}

// A text XML cannot carry: the message names the DLL it came from and the id.
TEST(KelRmSoundFiles, ExitTwoMessagesNameTheFileAndTheId)
{
    TempFolder folder;
    const std::wstring dll = folder / L"BellRes.dll";
    // U+0007 is not allowed in XML 1.0, not even as a character reference. The good string 4
    // beside it shows that the message picks out the right id.
    ASSERT_TRUE(WriteBytes(dll, DllWith({{4, L"ok"}, {5, L"bell \x0007"}})));
    const std::wstring clean = folder / L"CleanRes.dll";
    ASSERT_TRUE(WriteBytes(clean, DllWith({{4, L"ok"}, {5, L"bell"}})));
    struct Case
    {
        std::wstring reference;
        std::wstring translation;
        std::wstring expected;
    } cases[] = {
        {dll, L"", dll + L": string 5 holds the control character U+0007"},
        {clean, dll, dll + L": the translation of string 5 holds the control character U+0007"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(Narrow(c.expected));
        std::vector<std::wstring> args = {L"export",  c.reference, L"--language",      L"de-DE",
                                          L"--xliff", L"--out",    folder / L"out.xlf"};
        // The option is added only when a case has a translation, as an empty value would be an
        // argument too.
        if (!c.translation.empty()) {
            args.push_back(L"--translation");
            args.push_back(c.translation);
        }
        ToolRun run = RunKelrm(args, kCaseTimeLimitMs);
        EXPECT_EQ(run.exitCode, 2u);
        EXPECT_TRUE(Contains(run.err, c.expected)) << Narrow(run.err);
        EXPECT_FALSE(Exists(folder / L"out.xlf"));
    }
    // The PO export carries it.
    ToolRun po = RunKelrm({L"export", dll, L"-l", L"de-DE", L"--po", L"-o", folder / L"out.po"}, kCaseTimeLimitMs);
    EXPECT_EQ(po.exitCode, 0u) << Narrow(po.err);
}

TEST(KelRmSoundFiles, FollowsTheConventionsOfGettextsTools)
{
    TempFolder folder;
    const std::wstring out = folder / L"Out.dll";
    // "-" is standard input for import's file and standard output for export --out.
    ToolRun exported = RunKelrm({L"export", ToolDemo(), L"-l", L"de-DE", L"--po", L"-o", L"-"}, kCaseTimeLimitMs);
    ASSERT_EQ(exported.exitCode, 0u) << Narrow(exported.err);
    EXPECT_TRUE(Contains(exported.out, L"msgctxt \"1000\"")) << Narrow(exported.out);
    // The progress message goes to standard error, so standard output carries nothing but the PO
    // file.
    EXPECT_TRUE(Contains(exported.err, L"-> standard output")) << Narrow(exported.err);
    ToolInput po;
    po.hasStdin = true;
    po.stdinBytes = Po("\"Language: de_DE\\n\"", kPlainEntries);
    ToolRun imported = RunKelrmWith({L"import", L"-", L"--template", ToolDemo(), L"-o", out}, po, kCaseTimeLimitMs);
    EXPECT_EQ(imported.exitCode, 0u) << Narrow(imported.err);
    // The pipe delivers the translation of one string; reading it from the written DLL shows that
    // standard input was really used.
    EXPECT_EQ(LoadEveryString(out)[1000], L"Offen");

    // A reader that closed the pipe: a quiet end.
    ToolInput closed;
    closed.closedStdout = true;
    // The listing has nowhere to go, and that must count neither as an error nor as a reason for a
    // message.
    ToolRun piped = RunKelrmWith({L"strings", ToolDemo()}, closed, kCaseTimeLimitMs);
    EXPECT_EQ(piped.exitCode, 0u);
    EXPECT_EQ(Narrow(piped.err), "");

    // Each case writes a PO file under the given name and imports it. The name matters where the
    // header has no language and the culture must come from the name, as for de_DE.po.
    struct Case
    {
        const char* what;
        const wchar_t* file;
        std::string text;
        const wchar_t* summary;  // part of stdout
        const wchar_t* warning;  // part of stderr, or empty
        std::wstring expected;   // string 1000 of the DLL
    } cases[] = {
        {"charset=utf8", L"a.po",
         Po("\"Language: de\\n\"\n\"Content-Type: text/plain; charset=utf8\\n\"", kPlainEntries), L"in de-DE", L"",
         L"Offen"},
        {"ISO-8859-1", L"b.po",
         Po("\"Language: de\\n\"\n\"Content-Type: text/plain; charset=ISO-8859-1\\n\"",
            "msgctxt \"1000\"\nmsgid \"Open\"\nmsgstr \"\xD6\x66\x66nen\"\n"),
         L"read as ISO-8859-1", L"",
         L"\x00D6"
         L"ffnen"},
        {"windows-1252", L"c.po",
         Po("\"Language: de\\n\"\n\"Content-Type: text/plain; charset=windows-1252\\n\"",
            "msgctxt \"1000\"\nmsgid \"Open\"\nmsgstr \"\x84Offen\x93\"\n"),
         L"read as windows-1252", L"", L"\x201EOffen\x201C"},
        {"msgid_plural", L"d.po",
         Po("\"Language: de\\n\"", std::string(kPlainEntries) +
                                       "\nmsgctxt \"1001\"\nmsgid \"%1!d! file\"\nmsgid_plural \"%1!d! files\"\n"
                                       "msgstr[0] \"%1!d! Datei\"\nmsgstr[1] \"%1!d! Dateien\"\n"),
         L"1 translated", L"line 8: id 1001: a plural entry, but the reference text is no plural message: not used",
         L"Offen"},
        {"the language from the file's name", L"de_DE.po", Po("", kPlainEntries), L"in de-DE", L"", L"Offen"},
        // gettext's modifiers for a script or a variant, and the pseudo-locales.
        {"sr_RS@latin", L"e.po", Po("\"Language: sr_RS@latin\\n\"", kPlainEntries), L"in sr-Latn-RS", L"", L"Offen"},
        {"uz_UZ@cyrillic", L"e.po", Po("\"Language: uz_UZ@cyrillic\\n\"", kPlainEntries), L"in uz-Cyrl-UZ", L"",
         L"Offen"},
        {"ca@valencia", L"e.po", Po("\"Language: ca@valencia\\n\"", kPlainEntries), L"in ca-ES-valencia", L"",
         L"Offen"},
        {"qps-ploc", L"e.po", Po("\"Language: qps-ploc\\n\"", kPlainEntries), L"in qps-ploc", L"", L"Offen"},
        {"the language from a dashed file name", L"ToolDemo.de-DE.po", Po("", kPlainEntries), L"in de-DE", L"",
         L"Offen"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::wstring file = folder / c.file;
        ASSERT_TRUE(WriteBytes(file, c.text));
        // Out.dll is the same path for all cases, so each import also has to replace the DLL of
        // the one before.
        ToolRun run = RunKelrm({L"import", file, L"--template", ToolDemo(), L"--out", out}, kCaseTimeLimitMs);
        EXPECT_EQ(run.exitCode, 0u) << Narrow(run.err);
        EXPECT_TRUE(Contains(run.out, c.summary)) << Narrow(run.out);
        // Only cases with a warning look at standard error, and the message must start with the
        // name of the file.
        if (*c.warning != L'\0') {
            EXPECT_TRUE(Contains(run.err, std::wstring(c.file) + L": " + c.warning)) << Narrow(run.err);
        }
        EXPECT_EQ(Narrow(LoadEveryString(out)[1000]), Narrow(c.expected));
    }
    // A modifier that names no script or variant is not dropped: the name is refused with it.
    ASSERT_TRUE(WriteBytes(folder / L"odd.po", Po("\"Language: de_DE@foo\\n\"", kPlainEntries)));
    ToolRun odd = RunKelrm({L"import", folder / L"odd.po", L"--template", ToolDemo(), L"--out", out}, kCaseTimeLimitMs);
    EXPECT_EQ(odd.exitCode, 2u);
    // The message shows the name after the underscore was turned into a dash, with the modifier
    // still attached.
    EXPECT_TRUE(Contains(odd.err, L"'de-DE@foo' is not a culture name")) << Narrow(odd.err);
    // A PO file saved as UTF-16 (which gettext's tools do not read) is told as such.
    std::string utf16 = "\xFF\xFE";
    // The text is ASCII, so a zero byte after each character makes it little-endian UTF-16,
    // matching the mark in front.
    for (char ch : Po("\"Language: de\\n\"", kPlainEntries)) {
        utf16 += ch;
        utf16 += '\0';
    }
    ASSERT_TRUE(WriteBytes(folder / L"wide.po", utf16));
    ToolRun wide = RunKelrm({L"import", folder / L"wide.po", L"--template", ToolDemo(), L"--out", out}, kCaseTimeLimitMs);
    EXPECT_EQ(wide.exitCode, 2u);
    EXPECT_TRUE(Contains(wide.err, L"wide.po: a PO file in UTF-16")) << Narrow(wide.err);
}

// The short forms gettext's tools use, in both spellings, and still once only.
TEST(KelRmSoundFiles, ShortOptionsStandForTheLongOnes)
{
    // The value may be joined to the option, as in -oOut.dll, or follow it, as in -l de-DE. A lone
    // "-" is a positional argument and not an option.
    KelRmCommandLine cmd({L"-", L"-oOut.dll", L"--template", L"T.dll", L"-l", L"de-DE", L"-q"}, kKelRmImportDecl);
    EXPECT_EQ(cmd.Value(L"out"), L"Out.dll");
    EXPECT_EQ(cmd.Value(L"language"), L"de-DE");
    ASSERT_EQ(cmd.Positionals().size(), 1u);
    EXPECT_EQ(cmd.Positionals()[0], L"-");
    struct Case
    {
        std::vector<std::wstring> args;
        const wchar_t* reason;
    } cases[] = {
        {{L"f.po", L"-o", L"a.dll", L"--out", L"b.dll"}, L"option --out given twice"},
        {{L"f.po", L"-o"}, L"option -o needs a value"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(Narrow(c.reason));
        try {
            KelRmCommandLine bad(c.args, kKelRmImportDecl);
            // The constructor does the parsing and throws on a fault, so getting here means that
            // the bad arguments went through.
            ADD_FAILURE() << "accepted";
        } catch (const KelRmToolError& e) {
            EXPECT_EQ(e.reason, c.reason);
        }
    }
    // The parsing above ran inside the test process, so this sets a known state for the tests that
    // come after.
    KelRmSetChatter(false, false);
}

// The name holds the kind of damage and its position, enough to make the same mutant again from
// the seed.
struct Mutant
{
    std::string name;
    std::string bytes;
    bool mustFail;  // cut short: nothing may be written
};

// Cut at every element boundary (XLIFF) or line (PO), NUL bytes, flipped
// bytes and huge comments, from one seed.
std::vector<Mutant> Mutants(const std::string& file, bool xml, uint32_t seed)
{
    std::vector<Mutant> mutants;
    const char boundary = xml ? '>' : '\n';
    // The last boundaries close the document (or end the last entry).
    size_t end = xml ? file.rfind("</xliff>") : file.size();
    for (size_t at = file.find(boundary); at != std::string::npos && at + 1 < end; at = file.find(boundary, at + 1))
        mutants.push_back(Mutant{"cut at " + std::to_string(at + 1), file.substr(0, at + 1), xml});
    // The order of the draws decides the mutants, so a loop added or moved here changes all that
    // follow for the same seed.
    SeededRandom random(seed);
    for (int i = 0; i < 12; ++i) {
        std::string bytes = file;
        size_t at = random.Below(bytes.size());
        bytes[at] = '\0';
        mutants.push_back(Mutant{"NUL at " + std::to_string(at), bytes, false});
    }
    for (int i = 0; i < 24; ++i) {
        std::string bytes = file;
        size_t at = random.Below(bytes.size());
        // Flips one of the eight bits. Bit 5 turns "O" (0x4F) into "o" (0x6F), which is still a
        // good file, so these mutants may be accepted or refused.
        bytes[at] = static_cast<char>(bytes[at] ^ (1 << random.Below(8)));
        mutants.push_back(Mutant{"bit flipped at " + std::to_string(at), bytes, false});
    }
    if (xml) {
        // 6 is the length of "<body>", so the comment begins right inside it. The closed comment
        // is legal XML at either size; the unclosed one swallows the rest and must be refused.
        size_t body = file.find("<body>") + 6;
        for (size_t size : {400000, 2000000}) {
            std::string bytes = file;
            bytes.insert(body, "<!--" + std::string(size, 'c') + "-->");
            mutants.push_back(Mutant{"comment of " + std::to_string(size), bytes, false});
            mutants.push_back(Mutant{"unclosed comment of " + std::to_string(size),
                                     file.substr(0, body) + "<!--" + std::string(size, 'c'), true});
        }
    }
    return mutants;
}

TEST(KelRmSoundFiles, MutantsOfTranslationFilesEndCleanly)
{
    // The seed is fixed so that a failure can be repeated, and the trace prints it with each one.
    const uint32_t seed = 20261225;
    SCOPED_TRACE("seed " + std::to_string(seed));
    TempFolder source;
    std::vector<Mutant> all;
    for (const wchar_t* format : {L"--xliff", L"--po"}) {
        // format[2] is the first letter after the two dashes: x for XLIFF, p for PO.
        const std::wstring file = source / (std::wstring(L"de-DE") + (format[2] == L'x' ? L".xlf" : L".po"));
        ToolRun run = RunKelrm({L"export", ToolDemo(), L"--translation", Fixture(L"complete\\de-DE\\ToolDemoRes.dll"),
                                L"-l", L"de-DE", format, L"-o", file},
                               kCaseTimeLimitMs);
        ASSERT_EQ(run.exitCode, 0u) << Narrow(run.err);
        std::vector<Mutant> mutants = Mutants(ReadBytes(file), format[2] == L'x', seed);
        all.insert(all.end(), mutants.begin(), mutants.end());
    }
    // A few children at a time: each is a process of its own under Wine.
    std::atomic<size_t> next{0};
    // Sized before the threads start and never resized. Each worker writes only to the index it
    // drew, so no lock is needed.
    std::vector<std::string> failures(all.size());
    auto work = [&] {
        // next++ hands out each index once across all workers. A worker ends when the number it
        // draws is past the last mutant.
        for (size_t i = next++; i < all.size(); i = next++) {
            const Mutant& m = all[i];
            TempFolder folder;
            const std::wstring file = folder / L"de-DE.po";
            const std::wstring out = folder / L"Out.dll";
            if (!WriteBytes(file, m.bytes)) {
                // Workers only note what went wrong; the test's own thread reports it after the
                // join.
                failures[i] = m.name + ": not written";
                continue;
            }
            // --force keeps hotkey findings from stopping the import, so more mutants get as far
            // as writing the DLL.
            ToolRun run =
                RunKelrm({L"import", file, L"--template", ToolDemo(), L"--out", out, L"--force"}, kCaseTimeLimitMs);
            std::string what = m.name + " (exit " + std::to_string(run.exitCode) + "): ";
            // The first reason that applies is kept. The time limit comes first, because the exit
            // code of a run that was stopped says nothing; after it come codes above 2, which
            // kelrm does not use for its own results.
            if (run.timedOut)
                failures[i] = what + "hung";
            else if (run.exitCode > 2)
                failures[i] = what + "crashed";
            else if (run.exitCode != 0 && Exists(out))
                failures[i] = what + "a DLL written after an error";
            else if (m.mustFail && run.exitCode != 2)
                failures[i] = what + "a file cut short was accepted";
            else if (run.exitCode == 2 && !Contains(run.err, file))
                failures[i] = what + "the message names no file: " + Narrow(run.err);
            else if (LeftTemporaryFiles(folder))
                failures[i] = what + "a temporary file left behind";
        }
    };
    std::vector<std::thread> workers;
    // Each thread gets a copy of the lambda, but its captures are references, so all six share
    // next, all and failures.
    for (int i = 0; i < 6; ++i)
        workers.emplace_back(work);
    // The join must come before failures is read and before the captured locals go out of scope.
    for (std::thread& t : workers)
        t.join();
    for (const std::string& failure : failures) {
        if (!failure.empty())
            ADD_FAILURE() << failure;
    }
}

}  // namespace

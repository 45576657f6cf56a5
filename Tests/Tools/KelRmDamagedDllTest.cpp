// Damaged resource DLLs: seeded mutants of real ones (bytes flipped, cut
// short, headers zeroed, resource directories that loop or point outside the
// file) must each end in exit code 0, 1 or 2 with a reason, never in a crash
// or a hang. Every case is a child process with a time limit; the seed makes
// a failing case reproducible.
#include "KelRmToolRun.h"

#include <Image/KelRmResourceWriter.h>

#include <gtest/gtest.h>

#include <windows.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace {

// A child that takes longer than this is hung, not slow.
const DWORD kCaseTimeLimitMs = 20000;
// One case starts a child for strings, and cases 0, 3, 6 up to 27 start five more, so a DLL costs
// 30 + 10 * 5 = 80 processes.
const int kCasesPerDll = 30;

// Copies with memcpy because offsets taken from a file need not be aligned for T. A value that
// would run past the end comes back zeroed, so counts read from a short file are 0 and the loops
// over them do nothing.
template <class T>
T Get(const std::string& bytes, size_t at)
{
    T value{};
    if (at + sizeof value <= bytes.size())
        std::memcpy(&value, bytes.data() + at, sizeof value);
    return value;
}

// A write that does not fit whole is dropped, so the size never changes. Callers name T outright:
// a plain 0xFFFF would be deduced as int and overwrite four bytes instead of two.
template <class T>
void Put(std::string& bytes, size_t at, T value)
{
    if (at + sizeof value <= bytes.size())
        std::memcpy(&bytes[at], &value, sizeof value);
}

// Where the parts of the resource directory lie in the file.
struct ResourceLayout
{
    size_t headers = 0;               // file offset of the PE signature
    size_t root = 0;                  // file offset of the root directory
    size_t size = 0;                  // bytes of the resource section
    std::vector<size_t> directories;  // file offsets
    std::vector<size_t> entries;      // file offsets of IMAGE_RESOURCE_DIRECTORY_ENTRY
    std::vector<size_t> dataEntries;  // file offsets of IMAGE_RESOURCE_DATA_ENTRY
};

// Goes depth first; offset counts from the root directory, as the format stores it. Levels 0, 1
// and 2 are type, name and language, and the level check also ends the recursion if a directory
// leads back to an earlier one.
void Walk(const std::string& bytes, ResourceLayout& layout, DWORD offset, int level)
{
    size_t at = layout.root + offset;
    if (level > 2 || at + sizeof(IMAGE_RESOURCE_DIRECTORY) > bytes.size())
        return;
    layout.directories.push_back(at);
    IMAGE_RESOURCE_DIRECTORY dir = Get<IMAGE_RESOURCE_DIRECTORY>(bytes, at);
    // Named entries and ID entries form one array directly behind the directory, so the loop needs
    // the sum of both counts.
    size_t count = static_cast<size_t>(dir.NumberOfNamedEntries) + dir.NumberOfIdEntries;
    for (size_t i = 0; i < count && i < 64; ++i) {
        size_t entryAt = at + sizeof dir + i * sizeof(IMAGE_RESOURCE_DIRECTORY_ENTRY);
        IMAGE_RESOURCE_DIRECTORY_ENTRY e = Get<IMAGE_RESOURCE_DIRECTORY_ENTRY>(bytes, entryAt);
        layout.entries.push_back(entryAt);
        // The top bit of the second DWORD makes the entry a subdirectory, and the other 31 bits
        // are its offset from the root.
        if (e.DataIsDirectory)
            Walk(bytes, layout, e.OffsetToDirectory, level + 1);
        else
            layout.dataEntries.push_back(layout.root + e.OffsetToData);
    }
}

// Reads the headers as 64-bit ones. If no section holds the resource directory's address, root
// stays 0, nothing is walked and dataEntries stays empty, which is what the tests check before
// they use the layout.
ResourceLayout Layout(const std::string& bytes)
{
    ResourceLayout layout;
    LONG lfanew = Get<LONG>(bytes, 0x3C);
    layout.headers = static_cast<size_t>(lfanew);
    IMAGE_NT_HEADERS64 nt = Get<IMAGE_NT_HEADERS64>(bytes, layout.headers);
    DWORD rva = nt.OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_RESOURCE].VirtualAddress;
    // The section table starts where the optional header ends, and that length is the one stored
    // in the file header, not the size of the struct.
    size_t sections =
        layout.headers + offsetof(IMAGE_NT_HEADERS64, OptionalHeader) + nt.FileHeader.SizeOfOptionalHeader;
    for (WORD i = 0; i < nt.FileHeader.NumberOfSections; ++i) {
        IMAGE_SECTION_HEADER s = Get<IMAGE_SECTION_HEADER>(bytes, sections + i * sizeof(IMAGE_SECTION_HEADER));
        // Turns the address into a file offset. With a section at address 0x5000, its raw data at
        // 0x3000 and the directory at 0x5010, root becomes 0x3010 and size is the raw size less
        // 0x10.
        if (rva >= s.VirtualAddress && rva < s.VirtualAddress + s.SizeOfRawData) {
            layout.root = s.PointerToRawData + (rva - s.VirtualAddress);
            layout.size = s.SizeOfRawData - (rva - s.VirtualAddress);
        }
    }
    if (layout.root != 0)
        Walk(bytes, layout, 0, 0);
    return layout;
}

// One mutant of bytes; what was done in words for the failure message.
std::string Mutate(const std::string& original, const ResourceLayout& layout, SeededRandom& random, std::string& what)
{
    // Works on a copy, so damage does not add up from case to case. All draws come from the
    // caller's generator, so one draw more or less in any kind changes every later case of that
    // seed.
    std::string bytes = original;
    switch (random.Below(7)) {
    case 0: {
        size_t flips = 1 + random.Below(16);
        what = "flipped " + std::to_string(flips) + " bytes of the resource section";
        // The XOR value starts at 1, since 0 would leave the byte as it was. Two flips may still
        // meet on the same byte.
        for (size_t i = 0; i < flips && layout.size > 0; ++i)
            bytes[layout.root + random.Below(layout.size)] ^= static_cast<char>(1 + random.Below(255));
        break;
    }
    case 1: {
        // At least 64 bytes stay, so the DWORD at 0x3C that locates the PE signature survives and
        // may point behind the new end. The subtraction cannot wrap, as RunMutants demands more
        // than 1024 bytes.
        size_t length = 64 + random.Below(bytes.size() - 64);
        what = "cut to " + std::to_string(length) + " bytes";
        bytes.resize(length);
        break;
    }
    case 2: {
        size_t at = layout.headers + random.Below(256);
        what = "zeroed 64 header bytes at " + std::to_string(at);
        for (size_t i = at; i < at + 64 && i < bytes.size(); ++i)
            bytes[i] = '\0';
        break;
    }
    case 3: {
        // A subdirectory that is the root again, or its own parent.
        size_t entry = layout.entries[random.Below(layout.entries.size())];
        // Directory offsets are kept from the start of the file, but an entry stores them from the
        // root, hence the subtraction.
        DWORD target = static_cast<DWORD>(layout.directories[random.Below(layout.directories.size())] - layout.root);
        what = "directory entry at " + std::to_string(entry) + " points to directory " + std::to_string(target);
        // The top bit marks a subdirectory, so an entry that led to data becomes one too: target
        // 0x30 is stored as 0x80000030.
        Put<DWORD>(bytes, entry + 4, 0x80000000u | target);
        break;
    }
    case 4: {
        size_t data = layout.dataEntries[random.Below(layout.dataEntries.size())];
        // The first offset is chosen near the 32-bit limit: 0xFFFFFFF0 plus a size of 0x20 wraps
        // to 0x10, which looks small to a check that simply adds.
        DWORD values[] = {0xFFFFFFF0u, 0x7FFFFFFFu, static_cast<DWORD>(bytes.size()) * 4, 0};
        DWORD offset = values[random.Below(4)];
        // The milder size is still too large for its data: 100 bytes become 100 * 64 + 4096 =
        // 10496.
        DWORD size = random.Below(2) != 0 ? 0xFFFFFFFFu : Get<DWORD>(bytes, data + 4) * 64 + 4096;
        what = "data entry at " + std::to_string(data) + " names " + std::to_string(size) + " bytes at " +
               std::to_string(offset);
        if (random.Below(2) != 0)
            Put<DWORD>(bytes, data, offset);
        Put<DWORD>(bytes, data + 4, size);
        break;
    }
    case 5: {
        size_t dir = layout.directories[random.Below(layout.directories.size())];
        what = "directory at " + std::to_string(dir) + " claims 65535 entries";
        // Offset 14 is the count of ID entries, the last WORD of the 16-byte directory. At 8 bytes
        // an entry, the claim amounts to 524280 bytes.
        Put<WORD>(bytes, dir + 14, 0xFFFF);
        break;
    }
    default: {
        // The resource directory itself somewhere outside the file.
        size_t at = layout.headers + offsetof(IMAGE_NT_HEADERS64, OptionalHeader) +
                    offsetof(IMAGE_OPTIONAL_HEADER64, DataDirectory) + IMAGE_DIRECTORY_ENTRY_RESOURCE * 8;
        DWORD rva = random.Below(2) != 0 ? 0x7FFFFFF0u : static_cast<DWORD>(random.Next());
        what = "resource directory moved to " + std::to_string(rva);
        Put<DWORD>(bytes, at, rva);
        break;
    }
    }
    return bytes;
}

// Uses EXPECT so that one bad case does not end the series. A crashed process leaves an exception
// code such as 0xC0000005, far above 2, which is why the code is printed in hex.
void ExpectCleanEnd(const ToolRun& run, const std::string& what, const std::wstring& fileName)
{
    EXPECT_FALSE(run.timedOut) << what << ": hung";
    EXPECT_LE(run.exitCode, 2u) << what << ": exit code 0x" << std::hex << run.exitCode << "\n" << Narrow(run.err);
    if (run.exitCode == 2u) {
        EXPECT_TRUE(Contains(run.err, fileName)) << what << ": the message names the file\n" << Narrow(run.err);
    }
}

// The layout is read once from the undamaged file and holds for each mutant, because each starts
// from those same bytes.
void RunMutants(const std::wstring& source, uint32_t seed)
{
    std::string original = ReadBytes(source);
    ASSERT_GT(original.size(), 1024u) << Narrow(source);
    ResourceLayout layout = Layout(original);
    ASSERT_FALSE(layout.dataEntries.empty()) << "no resources found in " << Narrow(source);

    // One generator serves the whole series, so case 12 depends on the draws of cases 0 to 11 and
    // can only be repeated by running from the start.
    SeededRandom random(seed);
    for (int i = 0; i < kCasesPerDll; ++i) {
        // A new folder for each case keeps output of an earlier mutant from being taken for this
        // one's. The en-US copy is undamaged, so commands that read the folder meet a good DLL
        // beside the damaged one.
        TempFolder temp;
        temp.MakeFolder(L"en-US");
        temp.MakeFolder(L"de-DE");
        ASSERT_TRUE(CopyFileW(source.c_str(), (temp / L"en-US\\MutRes.dll").c_str(), FALSE));
        std::string what;
        std::string mutant = Mutate(original, layout, random, what);
        what = "case " + std::to_string(i) + " (seed " + std::to_string(seed) + "): " + what;
        std::wstring path = temp / L"de-DE\\MutRes.dll";
        ASSERT_TRUE(WriteBytes(path, mutant));

        ExpectCleanEnd(RunKelrm({L"strings", path}, kCaseTimeLimitMs), what + " [strings]", path);
        // The other readers of a DLL on every third case: they cost a process each.
        if (i % 3 == 0) {
            ExpectCleanEnd(RunKelrm({L"coverage", L"--folder", temp.Path(), L"--base", L"Mut"}, kCaseTimeLimitMs),
                           what + " [coverage]", L"");
            ExpectCleanEnd(RunKelrm({L"resolve", L"--folder", temp.Path(), L"--base", L"Mut", L"--culture", L"de-DE",
                                     L"--id", L"1"},
                                    kCaseTimeLimitMs),
                           what + " [resolve]", L"");
            ExpectCleanEnd(RunKelrm({L"export", path, L"--language", L"de-DE", L"--po", L"--out", temp / L"x.po"},
                                    kCaseTimeLimitMs),
                           what + " [export]", path);
            ExpectCleanEnd(RunKelrm({L"export", path, L"--language", L"de-DE", L"--xliff", L"--out", temp / L"x.xlf"},
                                    kCaseTimeLimitMs),
                           what + " [export --xliff]", path);
            // A damaged template gives no DLL and leaves no temporary file; a
            // DLL written from one that passes is well-formed.
            std::wstring out = temp / L"pseudo.dll";
            ToolRun pseudo = RunKelrm({L"pseudo", path, L"--out", out}, kCaseTimeLimitMs);
            ExpectCleanEnd(pseudo, what + " [pseudo]", path);
            if (pseudo.exitCode != 0) {
                EXPECT_FALSE(Exists(out)) << what << " [pseudo]: a DLL written after an error";
            } else {
                // A file that cannot be parsed is recorded as a failure here, so the check for
                // leftover files below still runs.
                try {
                    KelRmReadResources(ReadBytes(out), KelRmResourceCheck::InSection);
                } catch (const KelRmImageError& e) {
                    ADD_FAILURE() << what << " [pseudo]: the DLL written is malformed: " << Narrow(e.reason);
                }
            }
            // Runs after the export and pseudo commands, so a leftover from any of them is seen.
            for (const std::wstring& name : temp.Names())
                EXPECT_NE(name.substr(0, 3), L"krm") << what << ": a temporary file left behind";
        }
    }
}

// What a command made of a file: fine (exit 0 or 1), or refused with its
// reason (the message after the file's name).
std::wstring Verdict(const ToolRun& run, const std::wstring& path)
{
    if (run.timedOut)
        return L"hung";
    if (run.exitCode <= 1)
        return L"read";
    if (run.exitCode != 2)
        return L"crashed";
    size_t at = run.err.find(path + L": ");
    if (at == std::wstring::npos)
        return L"refused without naming the file: " + run.err;
    size_t start = at + path.size() + 2;
    return run.err.substr(start, run.err.find(L'\n', start) - start);
}

// Every command that reads a DLL judges a damaged one alike: each mutant is
// read by all of them or refused by all of them with the same reason,
// whatever language the damage is in.
void ExpectOneVerdict(const std::wstring& source, uint32_t seed, int cases)
{
    std::string original = ReadBytes(source);
    ResourceLayout layout = Layout(original);
    ASSERT_FALSE(layout.dataEntries.empty()) << "no resources found in " << Narrow(source);
    TempFolder temp;
    temp.MakeFolder(L"en-US");
    temp.MakeFolder(L"de-DE");
    ASSERT_TRUE(CopyFileW(source.c_str(), (temp / L"en-US\\MutRes.dll").c_str(), FALSE));
    const std::wstring po = temp / L"de-DE.po";
    ToolRun exported = RunKelrm({L"export", source, L"--language", L"de-DE", L"--po", L"--out", po}, kCaseTimeLimitMs);
    ASSERT_EQ(exported.exitCode, 0u) << Narrow(exported.err);

    SeededRandom random(seed);
    size_t refused = 0;
    for (int i = 0; i < cases; ++i) {
        std::string what;
        std::string mutant = Mutate(original, layout, random, what);
        what = "case " + std::to_string(i) + " (seed " + std::to_string(seed) + "): " + what;
        SCOPED_TRACE(what);
        const std::wstring path = temp / L"de-DE\\MutRes.dll";
        ASSERT_TRUE(WriteBytes(path, mutant));
        struct Command
        {
            const wchar_t* name;
            std::vector<std::wstring> args;
        };
        const Command commands[] = {
            {L"strings", {L"strings", path}},
            {L"texts", {L"texts", path}},
            {L"export", {L"export", path, L"--language", L"de-DE", L"--xliff", L"--out", temp / L"x.xlf"}},
            {L"import", {L"import", po, L"--template", path, L"--out", temp / L"imported.dll"}},
            {L"pseudo", {L"pseudo", path, L"--out", temp / L"pseudo.dll"}},
            {L"diff", {L"diff", source, path}},
            {L"coverage", {L"coverage", L"--folder", temp.Path(), L"--base", L"Mut"}},
        };
        std::wstring first;
        for (const Command& c : commands) {
            ToolRun run = RunKelrm(c.args, kCaseTimeLimitMs);
            std::wstring verdict = Verdict(run, path);
            // coverage lists a culture it cannot read among its findings.
            if (c.name == std::wstring(L"coverage") && run.exitCode == 1) {
                const std::wstring line = L"error    " + path + L": ";
                size_t at = run.out.find(line);
                verdict = at == std::wstring::npos
                              ? L"read"
                              : run.out.substr(at + line.size(), run.out.find(L'\n', at) - at - line.size());
            }
            // A file without any text is no damage: each command says so in
            // its words, and diff compares it as empty.
            if (verdict.rfind(L"has no string table", 0) == 0)
                verdict = L"read";
            if (first.empty())
                first = verdict;
            EXPECT_EQ(Narrow(verdict), Narrow(first)) << Narrow(c.name) << " judges it otherwise than strings";
        }
        refused += first != L"read" ? 1 : 0;
    }
    // The table must hold both kinds, or it tells nothing.
    EXPECT_GT(refused, 0u);
    EXPECT_LT(refused, static_cast<size_t>(cases));
}

TEST(KelRmDamagedDlls, EveryCommandGivesADamagedFileOneVerdict)
{
    // Dialogs and menus in two languages, the one the loader picks not first.
    ExpectOneVerdict(Fixture(L"DialogsMulti.dll"), 4242u, 36);
}

TEST(KelRmDamagedDlls, EveryCommandGivesADamagedWineProgramOneVerdict)
{
    // Dozens of languages, most of them not the one the loader picks.
    if (!Exists(Fixture(L"wine\\notepad.exe")))
        GTEST_SKIP() << "Wine's notepad.exe is not among the fixtures";
    ExpectOneVerdict(Fixture(L"wine\\notepad.exe"), 1031u, 24);
}

TEST(KelRmDamagedDlls, MutantsOfAFixtureEndCleanly)
{
    RunMutants(Fixture(L"Tricky.dll"), 20261223u);
}

TEST(KelRmDamagedDlls, MutantsOfAWineDllEndCleanly)
{
    // Skipped rather than passed, so the test report shows that this DLL was not tried.
    if (!Exists(WineDll()))
        GTEST_SKIP() << "Wine's credui.dll is not among the fixtures";
    RunMutants(WineDll(), 7919u);
}

TEST(KelRmDamagedDlls, DataOutsideTheImageIsReportedWithTheReason)
{
    std::string bytes = ReadBytes(Fixture(L"Tricky.dll"));
    ResourceLayout layout = Layout(bytes);
    ASSERT_FALSE(layout.dataEntries.empty());
    // The first DWORD of a data entry is the address of the data. Only that changes, and for each
    // entry, so the directory itself stays readable and the error must come from the data,
    // whichever entry is read first.
    for (size_t data : layout.dataEntries)
        Put<DWORD>(bytes, data, 0x7FFFFFF0u);
    TempFolder temp;
    std::wstring path = temp / L"OutsideRes.dll";
    ASSERT_TRUE(WriteBytes(path, bytes));
    ToolRun run = RunKelrm({L"strings", path}, kCaseTimeLimitMs);
    EXPECT_EQ(run.exitCode, 2u);
    EXPECT_TRUE(Contains(run.err, path + L": damaged resource directory: the data of a resource")) << Narrow(run.err);
}

}  // namespace

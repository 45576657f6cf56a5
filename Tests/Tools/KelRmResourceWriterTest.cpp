// The resource writer on real templates: every resource set it is given
// comes back exactly from the written file, read with the strictest checks
// and through the system's loader, at every size the resources take; the
// headers that depend on the section's place and size are right; damaged
// templates are refused with the fault named.
#include "KelRmToolRun.h"

#include <Image/KelRmResourceWriter.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

namespace {

// Copying the bytes allows offsets that are not aligned, and the value has the machine's byte
// order, little-endian as in the image. There is no range check: at + 4 must not exceed the size.
DWORD Get32(const std::string& s, size_t at)
{
    DWORD v = 0;
    std::memcpy(&v, s.data() + at, sizeof v);
    return v;
}

// Overwrites four bytes in place; the length of the image stays the same, and the four bytes must
// exist.
void Put32(std::string& s, size_t at, DWORD v)
{
    std::memcpy(&s[at], &v, sizeof v);
}

// Where the fields the tests look at lie in an image.
struct Offsets
{
    size_t fileHeader;
    size_t optional;
    size_t sections;
    size_t count;

    explicit Offsets(const std::string& s)
    {
        // The field at 0x3C holds the offset of the PE signature, whose 4 bytes come before the
        // file header. With 0x80 there, the file header is at 0x84 and the optional header, 20
        // bytes on, at 0x98.
        fileHeader = Get32(s, 0x3C) + 4;
        optional = fileHeader + 20;
        WORD optionalSize = 0;
        std::memcpy(&optionalSize, s.data() + fileHeader + 16, 2);
        WORD n = 0;
        std::memcpy(&n, s.data() + fileHeader + 2, 2);
        // The optional header differs in length between images, so the section table is found
        // through the size stored at offset 16 of the file header. The number of sections is at
        // offset 2.
        sections = optional + optionalSize;
        count = n;
    }
    // Gives the file offset of the 40-byte section header. 0 means not found, which is unambiguous
    // because the file begins with its DOS header.
    size_t Section(const std::string& s, const char* name) const
    {
        for (size_t i = 0; i < count; ++i) {
            // A name fills up to 8 bytes and has no terminator when it takes all of them, hence
            // the limit.
            if (std::strncmp(s.data() + sections + 40 * i, name, 8) == 0)
                return sections + 40 * i;
        }
        return 0;
    }
};

// Names a resource in failure messages and gives the order for sorting. The language is decimal,
// so 0x409 ends the key in 1033.
std::string Key(const KelRmResourceEntry& e)
{
    return Narrow(e.type.Text() + L"/" + e.name.Text() + L"/" + std::to_wstring(e.language));
}

// The order is that of the key strings, not of a resource directory. It just has to be the same
// for both lists.
void Sort(std::vector<KelRmResourceEntry>& entries)
{
    std::sort(entries.begin(), entries.end(),
              [](const KelRmResourceEntry& a, const KelRmResourceEntry& b) { return Key(a) < Key(b); });
}

// The lists are taken by value, so sorting leaves the caller's untouched and the order of writing
// does not matter. The sizes are asserted first because the loop indexes both lists.
void ExpectSameResources(std::vector<KelRmResourceEntry> expected, std::vector<KelRmResourceEntry> actual)
{
    Sort(expected);
    Sort(actual);
    ASSERT_EQ(actual.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) {
        SCOPED_TRACE(Key(expected[i]));
        EXPECT_EQ(Key(actual[i]), Key(expected[i]));
        EXPECT_TRUE(actual[i].data == expected[i].data);
    }
}

// A string block of 16 entries, the given text at index slot.
std::vector<BYTE> Block(size_t slot, const std::wstring& text)
{
    std::vector<BYTE> data;
    // Each entry is a 16-bit count of characters and then the characters, without a terminator; an
    // unused entry is the count 0 alone. Block(0, L"a") is 01 00 61 00 and fifteen zero counts, 34
    // bytes.
    for (size_t i = 0; i < 16; ++i) {
        // The count has 16 bits, so a text may have at most 0xFFFF characters.
        WORD length = static_cast<WORD>(i == slot ? text.size() : 0);
        data.push_back(static_cast<BYTE>(length & 0xFF));
        data.push_back(static_cast<BYTE>(length >> 8));
        if (i == slot) {
            const BYTE* p = reinterpret_cast<const BYTE*>(text.data());
            data.insert(data.end(), p, p + 2 * text.size());
        }
    }
    return data;
}

// The data is taken by value and moved into the entry, so a temporary is not copied again.
KelRmResourceEntry Entry(KelRmResourceKey type, KelRmResourceKey name, WORD language, std::vector<BYTE> data)
{
    KelRmResourceEntry e;
    e.type = type;
    e.name = name;
    e.language = language;
    e.data = std::move(data);
    return e;
}

std::string ToolDemo()
{
    return ReadBytes(Fixture(L"complete\\en-US\\ToolDemoRes.dll"));
}

// Each change is applied to each template that is present, and each result is checked three ways:
// read back by the tool's own reader, by its header fields, and through the system's loader.
TEST(KelRmResourceWriter, WritesEveryResourceSetExactly)
{
    struct Template
    {
        const wchar_t* path;
    } templates[] = {
        {L"complete\\en-US\\ToolDemoRes.dll"},  // resources only
        {L"wine\\credui.dll"},                  // code, .rsrc before .reloc and debug sections, a symbol table
        {L"wine\\tzres.dll"},                   // one large section
    };
    // What becomes of the template's resources.
    enum class Change
    {
        Same,
        ShrinkToOne,
        GrowFewBytes,
        GrowPage,
        GrowManyPages,
        NamedOnes,
        None
    };
    struct Case
    {
        const char* what;
        Change change;
        // Bytes of text for the two string cases and the size of the blob for the large one; the
        // others do not use it. The block adds 32 bytes of counts, so growing by 10 gives an entry
        // of 42 bytes.
        size_t growth;
    } cases[] = {
        {"unchanged", Change::Same, 0},
        {"shrink to one resource", Change::ShrinkToOne, 0},
        {"grow by 10 bytes", Change::GrowFewBytes, 10},
        {"grow by 36 bytes", Change::GrowFewBytes, 36},
        {"grow by 60 bytes", Change::GrowFewBytes, 60},
        {"grow by a page", Change::GrowPage, 4096},
        {"grow by many pages", Change::GrowManyPages, 600000},
        {"named types and names", Change::NamedOnes, 0},
        {"no resources at all", Change::None, 0},
    };
    TempFolder folder;
    for (const Template& tp : templates) {
        std::wstring path = Fixture(tp.path);
        // A template that is not there is skipped and is no failure.
        if (!Exists(path))
            continue;
        const std::string original = ReadBytes(path);
        const std::vector<KelRmResourceEntry> kept = KelRmReadResources(original);
        // Shrinking to one resource keeps the first entry, so there must be one.
        ASSERT_FALSE(kept.empty());
        // These offsets are for the template; the written file gets its own below, since fields
        // may have moved.
        Offsets at(original);
        for (const Case& c : cases) {
            SCOPED_TRACE(Narrow(tp.path) + ": " + c.what);
            std::vector<KelRmResourceEntry> wanted = kept;
            std::wstring probe;  // a string the loader must find as id 0xFFF0 (block 4096)
            switch (c.change) {
            case Change::Same:
                break;
            case Change::ShrinkToOne:
                wanted.resize(1);
                break;
            case Change::GrowFewBytes:
            case Change::GrowPage:
                probe = std::wstring(c.growth / 2, L'\x8A33');
                // Block n holds the ids from (n - 1) * 16 on: 4095 * 16 is 65520, or 0xFFF0, so
                // slot 0 of block 4096 is the id the loader is asked for.
                wanted.push_back(Entry(KelRmResourceKey::Id(6), KelRmResourceKey::Id(4096), 0x409, Block(0, probe)));
                break;
            case Change::GrowManyPages:
                // 600000 bytes reach into a 147th page of 4096, so whatever follows the section
                // has to move a long way.
                wanted.push_back(Entry(KelRmResourceKey::Named(L"BLOB"), KelRmResourceKey::Id(1), 0,
                                       std::vector<BYTE>(c.growth, 0xA5)));
                // The longest text that the 16-bit count can express, 131070 bytes.
                probe = std::wstring(0xFFFF, L'x');
                wanted.push_back(Entry(KelRmResourceKey::Id(6), KelRmResourceKey::Id(4096), 0x409, Block(0, probe)));
                break;
            case Change::NamedOnes:
                // The names are given out of order. The loader expects a sorted directory, so the
                // lookups below depend on the writer sorting them. The data is the first two
                // characters as bytes, for "A" the letter and its terminator.
                for (const wchar_t* name : {L"ZETA", L"ALPHA", L"MIDDLE", L"A"})
                    wanted.push_back(Entry(KelRmResourceKey::Named(L"CUSTOM"), KelRmResourceKey::Named(name), 0,
                                           std::vector<BYTE>(name, name + 2)));
                break;
            // Even without resources the written file must keep its .rsrc section, which is
            // asserted below.
            case Change::None:
                wanted.clear();
                break;
            }
            std::string written;
            try {
                written = KelRmWriteResources(original, wanted);
            } catch (const KelRmImageError& e) {
                // A refusal counts as a failure of this case; the remaining cases still run.
                ADD_FAILURE() << Narrow(e.reason);
                continue;
            }
            // Read back with every part inside the section's declared sizes.
            try {
                KelRmCheckImage(written);
                ExpectSameResources(wanted, KelRmReadResources(written, KelRmResourceCheck::InSection));
            } catch (const KelRmImageError& e) {
                ADD_FAILURE() << Narrow(e.reason);
                continue;
            }
            Offsets out(written);
            size_t rsrc = out.Section(written, ".rsrc");
            ASSERT_NE(rsrc, 0u);
            // The data directory's size is the section's.
            EXPECT_EQ(Get32(written, out.optional + 112 + 8 * 2 + 4), Get32(written, rsrc + 8));
            // SizeOfImage covers the last section, aligned.
            size_t last = out.sections + 40 * (out.count - 1);
            DWORD alignment = Get32(written, out.optional + 32);
            // A virtual size of 0 means that the section takes its raw size in memory.
            DWORD span = Get32(written, last + 8) != 0 ? Get32(written, last + 8) : Get32(written, last + 16);
            DWORD end = Get32(written, last + 12) + span;
            // Rounds up to the next multiple of the section alignment: an end of 0x5234 with
            // 0x1000 gives 0x6000, and an end of 0x6000 stays.
            EXPECT_EQ(Get32(written, out.optional + 56), (end + alignment - 1) / alignment * alignment);
            // The checksum when the template had one.
            if (Get32(original, at.optional + 64) != 0) {
                EXPECT_EQ(Get32(written, out.optional + 64), KelRmImageChecksum(written));
            }
            // The symbol table (and its string table) is where the header says.
            DWORD symbols = Get32(original, at.fileHeader + 8);
            // The file header holds the table's file offset at 8 and the number of symbols at 12;
            // offset 0 means that there is no table.
            if (symbols != 0) {
                DWORD count = Get32(original, at.fileHeader + 12);
                // A symbol takes 18 bytes. The string table follows at once and begins with its
                // own size, which includes those four bytes.
                size_t length = 18 * count + Get32(original, symbols + 18 * count);
                // The table may have moved behind a grown section, so its place is read from the
                // new header and just its contents must be equal.
                DWORD moved = Get32(written, out.fileHeader + 8);
                ASSERT_NE(moved, 0u);
                ASSERT_LE(moved + length, written.size());
                EXPECT_EQ(written.compare(moved, length, original, symbols, length), 0);
            }

            // The system's loader sees the same.
            std::wstring file = folder / L"written.dll";
            // Each case writes the same file name again, which works because the module of the
            // case before was freed.
            ASSERT_TRUE(WriteBytes(file, written));
            HMODULE module =
                LoadLibraryExW(file.c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE);
            ASSERT_NE(module, nullptr);
            if (!probe.empty()) {
                const wchar_t* text = nullptr;
                // With a buffer length of 0 LoadStringW stores a pointer to the text inside the
                // mapped resource. That text has no terminator, so the returned length is needed,
                // and it is gone after FreeLibrary.
                int n = LoadStringW(module, 0xFFF0, reinterpret_cast<LPWSTR>(&text), 0);
                EXPECT_EQ(std::wstring(text != nullptr ? text : L"", n > 0 ? static_cast<size_t>(n) : 0), probe);
            }
            if (c.change == Change::NamedOnes) {
                // "alpha" was not written: the system looks names up without regard to case, so it
                // must find "ALPHA".
                for (const wchar_t* name : {L"ZETA", L"ALPHA", L"MIDDLE", L"A", L"alpha"})
                    EXPECT_NE(FindResourceW(module, name, L"CUSTOM"), nullptr) << Narrow(name);
            }
            for (const KelRmResourceEntry& e : wanted) {
                // The pointers lead into the strings of e or carry a number, so they are good for
                // this pass of the loop.
                LPCWSTR type = e.type.IsName() ? e.type.name.c_str() : MAKEINTRESOURCEW(e.type.id);
                LPCWSTR name = e.name.IsName() ? e.name.name.c_str() : MAKEINTRESOURCEW(e.name.id);
                // Asks for the exact language, where FindResourceW would settle for another one.
                HRSRC res = FindResourceExW(module, type, name, e.language);
                EXPECT_NE(res, nullptr) << Key(e);
                if (res != nullptr) {
                    // The size must be that of the data, without any padding the writer puts
                    // between resources.
                    EXPECT_EQ(SizeofResource(module, res), e.data.size()) << Key(e);
                }
            }
            FreeLibrary(module);
        }
    }
}

// The checksum the system's image helper computes, of a template and of a
// written file.
TEST(KelRmResourceWriter, ComputesTheImageChecksum)
{
    // The function is looked up at run time, so its type is spelled out here and the test needs no
    // import library.
    typedef PIMAGE_NT_HEADERS(WINAPI * CheckSumMappedFileProc)(PVOID, DWORD, PDWORD, PDWORD);
    HMODULE helper = LoadLibraryW(L"imagehlp.dll");
    ASSERT_NE(helper, nullptr);
    CheckSumMappedFileProc checkSum = nullptr;
    FARPROC proc = GetProcAddress(helper, "CheckSumMappedFile");
    ASSERT_NE(proc, nullptr);
    // Copying the pointer's bytes avoids a cast between unlike function types.
    std::memcpy(&checkSum, &proc, sizeof checkSum);
    std::string dll = ReadBytes(WineDll());
    // The third image is the second rewritten without resources, so a sum is also checked on the
    // writer's output. If the DLL is not there, both are empty and skipped.
    for (std::string image : {ToolDemo(), dll, dll.empty() ? dll : KelRmWriteResources(dll, {})}) {
        if (image.empty())
            continue;
        DWORD stored = 0, computed = 0;
        // The sum is computed over the bytes in memory and returned apart from the value stored in
        // the header. A null result means that the bytes were not taken for an image.
        ASSERT_NE(checkSum(&image[0], static_cast<DWORD>(image.size()), &stored, &computed), nullptr);
        EXPECT_EQ(KelRmImageChecksum(image), computed);
    }
}

TEST(KelRmResourceWriter, RefusesDamagedTemplates)
{
    const std::string original = ToolDemo();
    ASSERT_FALSE(original.empty());
    Offsets at(original);
    const size_t rsrc = at.Section(original, ".rsrc");
    ASSERT_NE(rsrc, 0u);
    // Each case overwrites one 32-bit field. In the optional header 32 and 36 are the section and
    // file alignment, 56 is SizeOfImage and 112 + 16 the address of the resource directory; in the
    // section header 16 and 20 are the size and place of the raw data. 0x800200 has two bits set,
    // so it is no power of two, while 0x10000 is one and fails by being larger than the section
    // alignment.
    struct Case
    {
        const char* what;
        size_t offset;
        DWORD value;
        const char* reason;
    } cases[] = {
        {"FileAlignment 0x10000", at.optional + 36, 0x10000,
         "SectionAlignment 0x1000 is smaller than FileAlignment 0x10000"},
        {"FileAlignment 0x800200", at.optional + 36, 0x800200, "FileAlignment 0x800200 is not a power of two"},
        {"FileAlignment 0x80000000", at.optional + 36, 0x80000000, "FileAlignment 0x80000000 is not a power of two"},
        {"SectionAlignment 0", at.optional + 32, 0, "SectionAlignment 0x0 is not a power of two"},
        {".rsrc data moved by a byte", rsrc + 20, Get32(original, rsrc + 20) + 1, "is not a multiple of FileAlignment"},
        {".rsrc data past the end", rsrc + 16, 0x7FFFF000, "runs past the end of the file"},
        {"PE header far away", 0x3C, 0xFFFFFF00, "the PE header lies outside the file"},
        {"SizeOfImage too small", at.optional + 56, 0x1000, "SizeOfImage 0x1000 does not cover"},
        {"resource directory outside every section", at.optional + 112 + 16, 0x7FFF0000, "lies in no section"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A fresh copy for each case, so just one field is wrong at a time.
        std::string damaged = original;
        Put32(damaged, c.offset, c.value);
        try {
            // The resources come from the undamaged image, so the refusal has to come from the
            // writer's look at the template.
            KelRmWriteResources(damaged, KelRmReadResources(original));
            ADD_FAILURE() << "written";
        } catch (const KelRmImageError& e) {
            // The reason must name the expected fault; a refusal for another cause fails too.
            EXPECT_NE(Narrow(e.reason).find(c.reason), std::string::npos) << Narrow(e.reason);
        }
    }
}

TEST(KelRmResourceWriter, RefusesTwoResourcesWithOneKey)
{
    // Type, name and language are equal and just the data differs, so a directory could not hold
    // both.
    std::vector<KelRmResourceEntry> twice = {
        Entry(KelRmResourceKey::Id(6), KelRmResourceKey::Id(1), 0x409, Block(0, L"a")),
        Entry(KelRmResourceKey::Id(6), KelRmResourceKey::Id(1), 0x409, Block(0, L"b")),
    };
    try {
        KelRmWriteResources(ToolDemo(), twice);
        ADD_FAILURE() << "written";
    } catch (const KelRmImageError& e) {
        // The whole text is compared here; the language is printed in decimal, 0x409 as 1033.
        EXPECT_EQ(Narrow(e.reason), "two resources of type 6, name 1 and language 1033");
    }
}

}  // namespace

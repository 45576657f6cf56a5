/*
 * Reads the resources out of a PE image held in a string, and writes a copy of such an image with
 * another set of resources in it. Both ways start with Parse, which checks the headers and section
 * table and so lets later code use their fields without asking again. Reading then turns addresses
 * into file offsets through ResourceView, one directory level after the other. Writing first fixes
 * the address of the resource section, since BuildSection puts absolute addresses into its bytes,
 * then splices those bytes into the template and corrects addresses and file offsets behind them.
 * Bad input ends in a KelRmImageError.
 */
#include "Image/KelRmResourceWriter.h"

#include "Image/KelRmResourceBytes.h"
#include "Text/KelRmToolText.h"

#include <algorithm>
#include <cstring>
#include <cwchar>
#include <map>

namespace {

// Sizes in bytes of records as they lie in the file. Fields are read and written at byte offsets
// within them, so these serve as the strides from one record to the next.
const size_t kSectionHeaderSize = 40;
const size_t kSymbolSize = 18;
const size_t kDebugEntrySize = 28;
const int kResourceDirectory = IMAGE_DIRECTORY_ENTRY_RESOURCE;
const int kSecurityDirectory = IMAGE_DIRECTORY_ENTRY_SECURITY;
const int kRelocationDirectory = IMAGE_DIRECTORY_ENTRY_BASERELOC;
const int kDebugDirectory = IMAGE_DIRECTORY_ENTRY_DEBUG;
// Real DLLs hold a few thousand; a directory that names its subdirectories
// again and again would otherwise be walked for ever in effect.
const size_t kMaxEntries = 1000000;

std::wstring Number(unsigned long long value)
{
    return std::to_wstring(value);
}

// Being noreturn lets functions such as ResourceView::Map end in this call without a return value.
[[noreturn]] void Damaged(const std::wstring& why)
{
    throw KelRmImageError{L"damaged image: " + why};
}

// Zero is refused on purpose: the alignments tested here are later divisors in AlignUp and in
// remainder checks. For 0x200 the test is 0x200 & 0x1FF, which is 0; for 0x300 it is 0x300 &
// 0x2FF, which is 0x200 and fails.
bool PowerOfTwo(DWORD v)
{
    return v != 0 && (v & (v - 1)) == 0;
}

// Rounds up in 64 bits, so callers widen 32-bit sums before passing them and they don't wrap. With
// v 0x1234 and alignment 0x200 the result is 0x1400; a v that is already a multiple stays as it
// is. The alignment must not be zero.
unsigned long long AlignUp(unsigned long long v, DWORD alignment)
{
    return (v + alignment - 1) / alignment * alignment;
}

struct Section
{
    size_t header = 0;  // file offset of its header
    std::wstring name;
    DWORD virtualSize = 0;
    DWORD va = 0;
    DWORD rawSize = 0;
    DWORD rawPtr = 0;
    DWORD characteristics = 0;

    // The address range it takes: linkers may leave VirtualSize zero.
    DWORD Span() const { return virtualSize != 0 ? virtualSize : rawSize; }
};

// Offsets here count from the start of the file, not from the start of a header. The struct keeps
// no copy of the image, so whoever calls Directory must pass the same string that Parse was given.
struct Headers
{
    size_t fileHeader = 0;
    size_t optional = 0;
    size_t sectionTable = 0;
    size_t dataDirectories = 0;
    DWORD directoryCount = 0;
    DWORD fileAlignment = 0;
    DWORD sectionAlignment = 0;
    DWORD sizeOfHeaders = 0;
    DWORD checksum = 0;
    DWORD entryPoint = 0;
    DWORD symbolPtr = 0;
    DWORD symbolCount = 0;
    std::vector<Section> sections;

    // An index at or past directoryCount gives an all-zero entry, so callers test VirtualAddress
    // against 0 both for a directory that is empty and for one the header has no slot for.
    IMAGE_DATA_DIRECTORY Directory(const std::string& s, int index) const
    {
        IMAGE_DATA_DIRECTORY d = {};
        if (static_cast<DWORD>(index) < directoryCount) {
            d.VirtualAddress = KelRmDwordAt(s.data(), dataDirectories + 8 * static_cast<size_t>(index));
            d.Size = KelRmDwordAt(s.data(), dataDirectories + 8 * static_cast<size_t>(index) + 4);
        }
        return d;
    }
    // The section whose address range holds rva, or -1.
    int SectionAt(DWORD rva) const
    {
        for (size_t i = 0; i < sections.size(); ++i) {
            const Section& sec = sections[i];
            // The larger of the two sizes is taken, so an address in file data beyond VirtualSize
            // still finds its section. Testing rva >= sec.va first keeps the unsigned subtraction
            // from wrapping; where ranges meet, the first section in the table wins.
            if (rva >= sec.va && rva - sec.va < std::max(sec.Span(), sec.rawSize))
                return static_cast<int>(i);
        }
        return -1;
    }
};

// Throws at the first rule broken, and each check makes the reads after it possible, so their
// order matters. Once it returns, sections ascend by address without overlap, their file data lies
// inside the file behind the headers without overlap, and both alignments are nonzero powers of
// two.
Headers Parse(const std::string& s)
{
    Headers h;
    if (s.size() < 0x40)
        Damaged(L"shorter than a DOS header");
    if (s[0] != 'M' || s[1] != 'Z')
        Damaged(L"no MZ header");
    DWORD peOffset = KelRmDwordAt(s.data(), 0x3C);
    // 24 is the signature (4) plus the file header (20); 96 is the fixed part of the smaller,
    // 32-bit optional header. That is enough for the reads down to the magic; the 64-bit header's
    // 112 bytes are checked once the magic is known.
    if (peOffset < 4 || peOffset > s.size() || s.size() - peOffset < 24 + 96)
        Damaged(L"the PE header lies outside the file");
    if (std::memcmp(s.data() + peOffset, "PE\0\0", 4) != 0)
        Damaged(L"no PE signature");
    h.fileHeader = peOffset + 4;
    WORD sectionCount = KelRmWordAt(s.data(), h.fileHeader + 2);
    h.symbolPtr = KelRmDwordAt(s.data(), h.fileHeader + 8);
    h.symbolCount = KelRmDwordAt(s.data(), h.fileHeader + 12);
    WORD optionalSize = KelRmWordAt(s.data(), h.fileHeader + 16);
    h.optional = h.fileHeader + 20;
    WORD magic = KelRmWordAt(s.data(), h.optional);
    if (magic != IMAGE_NT_OPTIONAL_HDR64_MAGIC && magic != IMAGE_NT_OPTIONAL_HDR32_MAGIC)
        Damaged(L"unknown optional header (magic " + KelRmHexNumber(magic) + L")");
    const bool plus = magic == IMAGE_NT_OPTIONAL_HDR64_MAGIC;
    // The fixed part ends where the data directories begin. The fields read below at 16 to 64 have
    // the same offsets in both formats; only what follows them differs.
    const size_t directoriesAt = plus ? 112 : 96;
    if (optionalSize < directoriesAt || h.optional + optionalSize > s.size())
        Damaged(L"the optional header's size " + Number(optionalSize) + L" does not fit");
    h.entryPoint = KelRmDwordAt(s.data(), h.optional + 16);
    h.sectionAlignment = KelRmDwordAt(s.data(), h.optional + 32);
    h.fileAlignment = KelRmDwordAt(s.data(), h.optional + 36);
    DWORD sizeOfImage = KelRmDwordAt(s.data(), h.optional + 56);
    h.sizeOfHeaders = KelRmDwordAt(s.data(), h.optional + 60);
    h.checksum = KelRmDwordAt(s.data(), h.optional + 64);
    // The directory count is the DWORD just before the directories: offset 92 in a 32-bit header,
    // 108 in a 64-bit one.
    h.directoryCount = KelRmDwordAt(s.data(), h.optional + directoriesAt - 4);
    h.dataDirectories = h.optional + directoriesAt;
    // The limit of 16 is tested first, so the product stays small. A usual 64-bit header has size
    // 240, and 240 - 112 = 128 leaves room for exactly 16 entries of 8 bytes.
    if (h.directoryCount > 16 || h.directoryCount * 8 > optionalSize - directoriesAt)
        Damaged(L"NumberOfRvaAndSizes " + Number(h.directoryCount) + L" does not fit the optional header");

    // A power of two from 512 to 64K, or equal to a section alignment below a page.
    if (!PowerOfTwo(h.fileAlignment) ||
        ((h.fileAlignment < 0x200 || h.fileAlignment > 0x10000) && h.fileAlignment != h.sectionAlignment))
        Damaged(L"FileAlignment " + KelRmHexNumber(h.fileAlignment) + L" is not a power of two from 0x200 to 0x10000");
    if (!PowerOfTwo(h.sectionAlignment))
        Damaged(L"SectionAlignment " + KelRmHexNumber(h.sectionAlignment) + L" is not a power of two");
    if (h.sectionAlignment < h.fileAlignment)
        Damaged(L"SectionAlignment " + KelRmHexNumber(h.sectionAlignment) + L" is smaller than FileAlignment " +
                KelRmHexNumber(h.fileAlignment));
    if (h.sizeOfHeaders > s.size())
        Damaged(L"SizeOfHeaders " + KelRmHexNumber(h.sizeOfHeaders) + L" is past the end of the file");

    h.sectionTable = h.optional + optionalSize;
    if (sectionCount == 0)
        Damaged(L"no sections");
    // SizeOfHeaders is known to lie within the file by now, so this also keeps the header reads in
    // the loop inside it.
    if (h.sectionTable + kSectionHeaderSize * sectionCount > h.sizeOfHeaders)
        Damaged(L"the section table runs past SizeOfHeaders");
    // The lowest address the next section may start at. Headers of 0x400 bytes with a section
    // alignment of 0x1000 give 0x1000 for the first section.
    unsigned long long end = AlignUp(h.sizeOfHeaders, h.sectionAlignment);
    for (size_t i = 0; i < sectionCount; ++i) {
        Section sec;
        sec.header = h.sectionTable + kSectionHeaderSize * i;
        // A name that fills its 8 bytes has no terminating zero, hence the double condition.
        for (size_t k = 0; k < 8 && s[sec.header + k] != '\0'; ++k)
            sec.name += static_cast<wchar_t>(static_cast<unsigned char>(s[sec.header + k]));
        sec.virtualSize = KelRmDwordAt(s.data(), sec.header + 8);
        sec.va = KelRmDwordAt(s.data(), sec.header + 12);
        sec.rawSize = KelRmDwordAt(s.data(), sec.header + 16);
        sec.rawPtr = KelRmDwordAt(s.data(), sec.header + 20);
        sec.characteristics = KelRmDwordAt(s.data(), sec.header + 36);
        const std::wstring which = L"section " + Number(i + 1) + L" (" + sec.name + L")";
        if (sec.va % h.sectionAlignment != 0)
            Damaged(which + L": VirtualAddress " + KelRmHexNumber(sec.va) + L" is not a multiple of SectionAlignment");
        if (sec.va < end)
            Damaged(which + L": VirtualAddress " + KelRmHexNumber(sec.va) + L" overlaps what comes before it");
        // Moves the limit past this section. An address of 0x1000 with a span of 0x2345 and an
        // alignment of 0x1000 makes it 0x4000. The later test for an overlap therefore also
        // enforces ascending order.
        end = AlignUp(static_cast<unsigned long long>(sec.va) + sec.Span(), h.sectionAlignment);
        if (sec.rawSize != 0) {
            if (sec.rawPtr % h.fileAlignment != 0)
                Damaged(which + L": PointerToRawData " + KelRmHexNumber(sec.rawPtr) + L" is not a multiple of FileAlignment " +
                        KelRmHexNumber(h.fileAlignment));
            if (sec.rawPtr < h.sizeOfHeaders)
                Damaged(which + L": its data overlaps the headers");
            if (static_cast<unsigned long long>(sec.rawPtr) + sec.rawSize > s.size())
                Damaged(which + L": its data (" + KelRmHexNumber(sec.rawSize) + L" bytes at " + KelRmHexNumber(sec.rawPtr) +
                        L") runs past the end of the file");
        }
        h.sections.push_back(sec);
    }
    if (sizeOfImage < end)
        Damaged(L"SizeOfImage " + KelRmHexNumber(sizeOfImage) + L" does not cover the sections (" + KelRmHexNumber(end) + L")");
    // The table ascends by address, but file data may lie in another order, so overlap is checked
    // on a list sorted by file offset. The pointers stay valid because h.sections no longer grows.
    std::vector<const Section*> byFile;
    for (const Section& sec : h.sections) {
        if (sec.rawSize != 0)
            byFile.push_back(&sec);
    }
    std::sort(byFile.begin(), byFile.end(), [](const Section* a, const Section* b) { return a->rawPtr < b->rawPtr; });
    for (size_t i = 1; i < byFile.size(); ++i) {
        if (static_cast<unsigned long long>(byFile[i - 1]->rawPtr) + byFile[i - 1]->rawSize > byFile[i]->rawPtr)
            Damaged(L"the data of sections " + byFile[i - 1]->name + L" and " + byFile[i]->name + L" overlap");
    }
    return h;
}

// Where the resource directory may reach: anywhere the file holds data for,
// or only inside the resource section's declared sizes.
class ResourceView
{
public:
    // Keeps a reference to h, which must outlive the view. With no resource directory the view
    // stays unbounded and Root() is 0, which the reader tests before it walks.
    ResourceView(const std::string& s, const Headers& h, KelRmResourceCheck check) : m_h(h)
    {
        m_dir = h.Directory(s, kResourceDirectory);
        if (m_dir.VirtualAddress == 0)
            return;
        int r = h.SectionAt(m_dir.VirtualAddress);
        if (r < 0)
            Damaged(L"the resource directory (" + KelRmHexNumber(m_dir.VirtualAddress) + L") lies in no section");
        if (check == KelRmResourceCheck::InSection) {
            const Section& sec = h.sections[static_cast<size_t>(r)];
            m_strict = true;
            m_lo = m_dir.VirtualAddress;
            // The window ends at the nearest of the directory's own size, the section's span and
            // its file data. A directory at the start of section 0x5000, with Size 0x300, span
            // 0x280 and raw size 0x400, may reach up to 0x5280.
            unsigned long long hi = static_cast<unsigned long long>(m_dir.VirtualAddress) + m_dir.Size;
            hi = std::min<unsigned long long>(hi, static_cast<unsigned long long>(sec.va) +
                                                      std::min(sec.Span(), sec.rawSize));
            m_hi = hi;
        }
    }

    DWORD Root() const { return m_dir.VirtualAddress; }

    // The file offset of [rva, rva + length), or throws naming what.
    size_t Map(unsigned long long rva, unsigned long long length, const wchar_t* what) const
    {
        // The subtraction comes last because it only makes sense once rva is known not to exceed
        // m_hi. Comparing lengths this way avoids forming rva + length.
        if (m_strict && (rva < m_lo || rva > m_hi || length > m_hi - rva))
            Damaged(std::wstring(what) + L" (" + Number(length) + L" bytes at " + KelRmHexNumber(rva) +
                    L") lies outside the resource section's declared size");
        // Goes by raw size rather than Span, since only bytes present in the file can be read.
        // With va 0x3000, raw data at 0x1800 and raw size 0x400, 16 bytes at 0x3010 map to 0x1810.
        // The whole range must fit in one section; a length of 0 is accepted right at the end of
        // the data.
        for (const Section& sec : m_h.sections) {
            if (rva >= sec.va && rva - sec.va <= sec.rawSize && length <= sec.rawSize - (rva - sec.va))
                return static_cast<size_t>(sec.rawPtr + (rva - sec.va));
        }
        Damaged(std::wstring(what) + L" (" + Number(length) + L" bytes at " + KelRmHexNumber(rva) +
                L") lies outside the file's data");
    }

private:
    const Headers& m_h;
    IMAGE_DATA_DIRECTORY m_dir = {};
    bool m_strict = false;
    unsigned long long m_lo = 0;
    unsigned long long m_hi = 0;
};

// Both fields use their top bit as a flag. In name it marks the offset of a string instead of a
// number; in offset it marks a further directory instead of a data entry. The remaining 31 bits
// count from the start of the resource directory.
struct DirectoryEntry
{
    DWORD name;
    DWORD offset;
};

// The offset counts from the root directory, with the flag bit already removed by the caller. The
// count of entries is the sum of two WORDs, the named ones and the numbered ones.
std::vector<DirectoryEntry> ReadDirectory(const std::string& s, const ResourceView& view, DWORD offset, size_t& visited)
{
    size_t at = view.Map(static_cast<unsigned long long>(view.Root()) + offset, 16, L"a resource directory");
    size_t count = static_cast<size_t>(KelRmWordAt(s.data(), at + 12)) + KelRmWordAt(s.data(), at + 14);
    size_t entries = view.Map(static_cast<unsigned long long>(view.Root()) + offset + 16, 8ull * count,
                              L"the entries of a resource directory");
    // The caller passes the same counter for the whole walk, so directories reached several times
    // count each time and the walk has a fixed upper bound.
    visited += count;
    if (visited > kMaxEntries)
        Damaged(L"the resource directory has more than " + Number(kMaxEntries) + L" entries");
    std::vector<DirectoryEntry> result(count);
    for (size_t i = 0; i < count; ++i)
        result[i] = DirectoryEntry{KelRmDwordAt(s.data(), entries + 8 * i), KelRmDwordAt(s.data(), entries + 8 * i + 4)};
    return result;
}

// A string name is a WORD with its length in characters, followed by UTF-16 text without a
// terminator. The length is mapped and read first, then the text is mapped with the size it gives.
KelRmResourceKey ReadKey(const std::string& s, const ResourceView& view, DWORD name)
{
    if ((name & 0x80000000u) == 0)
        return KelRmResourceKey::Id(static_cast<WORD>(name));
    unsigned long long at = static_cast<unsigned long long>(view.Root()) + (name & 0x7FFFFFFFu);
    size_t lengthAt = view.Map(at, 2, L"a resource name");
    WORD length = KelRmWordAt(s.data(), lengthAt);
    size_t text = view.Map(at + 2, 2ull * length, L"a resource name");
    std::wstring key(length, L'\0');
    if (length > 0)
        std::memcpy(&key[0], s.data() + text, 2ull * length);
    if (key.empty())
        Damaged(L"an empty resource name");
    return KelRmResourceKey::Named(key);
}

// Compares by a copy in upper case; the names themselves keep their spelling.
std::wstring Upper(const std::wstring& text)
{
    std::wstring out = text;
    if (!out.empty())
        CharUpperBuffW(&out[0], static_cast<DWORD>(out.size()));
    return out;
}

// The order the loader's binary search expects: names first, compared
// without case, then numbers.
bool KeyBefore(const KelRmResourceKey& a, const KelRmResourceKey& b)
{
    if (a.IsName() != b.IsName())
        return a.IsName();
    if (!a.IsName())
        return a.id < b.id;
    std::wstring ua = Upper(a.name), ub = Upper(b.name);
    // Names that differ only in case fall back on their exact spelling. Without this the maps
    // below would take \"Logo\" and \"LOGO\" for one key and merge their resources.
    return ua != ub ? ua < ub : a.name < b.name;
}

struct KeyLess
{
    bool operator()(const KelRmResourceKey& a, const KelRmResourceKey& b) const { return KeyBefore(a, b); }
};

using LanguageMap = std::map<WORD, const KelRmResourceEntry*>;
using NameMap = std::map<KelRmResourceKey, LanguageMap, KeyLess>;
using TypeMap = std::map<KelRmResourceKey, NameMap, KeyLess>;

// The resource section's bytes for the given address: directories (types,
// then names, then languages), data entries, names, then the data, each
// datum on an 8-byte boundary.
std::string BuildSection(const std::vector<KelRmResourceEntry>& resources, DWORD rva)
{
    // The maps sort the resources into the order the directories need, and hold pointers into the
    // caller's vector instead of copies of the data.
    TypeMap tree;
    for (const KelRmResourceEntry& e : resources) {
        // The length in front of a stored name is a WORD.
        if (e.type.name.size() > 0xFFFF || e.name.name.size() > 0xFFFF)
            throw KelRmImageError{L"a resource name longer than 65535 characters"};
        if (!tree[e.type][e.name].emplace(e.language, &e).second)
            throw KelRmImageError{L"two resources of type " + e.type.Text() + L", name " + e.name.Text() +
                                  L" and language " + Number(e.language)};
    }
    // First pass: only sizes are added up, so that the offset of each area is known before
    // anything is written. One numbered type with one numbered name in one language takes three
    // directories of 16 + 8 bytes, 72 in all; its data entry sits at 72 and its data at 88.
    size_t directories = 16 + 8 * tree.size();
    size_t leaves = 0;
    size_t names = 0;
    for (const auto& type : tree) {
        directories += 16 + 8 * type.second.size();
        if (type.first.IsName())
            names += 2 + 2 * type.first.name.size();
        for (const auto& name : type.second) {
            directories += 16 + 8 * name.second.size();
            leaves += name.second.size();
            if (name.first.IsName())
                names += 2 + 2 * name.first.name.size();
        }
    }
    const size_t dataEntries = directories;
    const size_t nameArea = dataEntries + 16 * leaves;
    size_t dataArea = static_cast<size_t>(AlignUp(nameArea + names, 8));
    size_t total = dataArea;
    for (const KelRmResourceEntry& e : resources)
        total = static_cast<size_t>(AlignUp(total + e.data.size(), 8));
    // Offsets share their DWORD with the flag in the top bit, so the section must stay within 31
    // bits.
    if (total > 0x7FFFFFFF)
        throw KelRmImageError{L"the resources take more than 2 GiB"};

    std::string out(total, '\0');
    // One write position per area. Each must end up using exactly what the first pass counted for
    // its area, so a change to either pass needs the same change in the other.
    size_t nextDirectory = 0;
    size_t nextLeaf = dataEntries;
    size_t nextName = nameArea;
    size_t nextData = dataArea;
    // Stays 0 when there are no resources; the final resize then keeps the 16 bytes of the empty
    // root directory.
    size_t dataEnd = 0;
    // Claims room for a directory and its entries and writes only the two counts; the other header
    // fields stay zero from the fill. The caller writes the entries from offset + 16 on.
    auto directory = [&](size_t named, size_t ids) {
        size_t at = nextDirectory;
        KelRmPutWordAt(&out[0], at + 12, static_cast<WORD>(named));
        KelRmPutWordAt(&out[0], at + 14, static_cast<WORD>(ids));
        nextDirectory += 16 + 8 * (named + ids);
        return at;
    };
    // Returns the name field of a directory entry. For a string it also appends the text to the
    // name area, so it may be called only once per entry: the first pass counted a name once for
    // each place it occurs.
    auto key = [&](const KelRmResourceKey& k) -> DWORD {
        if (!k.IsName())
            return k.id;
        size_t at = nextName;
        KelRmPutWordAt(&out[0], at, static_cast<WORD>(k.name.size()));
        std::memcpy(&out[at + 2], k.name.data(), 2 * k.name.size());
        nextName += 2 + 2 * k.name.size();
        return 0x80000000u | static_cast<DWORD>(at);
    };
    // Only the numbers are needed, as KeyLess already puts names before numbers, the order in
    // which the entries must follow the header.
    auto counts = [](const auto& map, size_t& named, size_t& ids) {
        named = ids = 0;
        for (const auto& item : map)
            (item.first.IsName() ? named : ids) += 1;
    };
    if (tree.size() > 0xFFFF)
        throw KelRmImageError{L"more than 65535 resource types"};

    // Breadth first: the root, every type's directory, every name's.
    size_t named = 0, ids = 0;
    counts(tree, named, ids);
    size_t root = directory(named, ids);
    std::vector<std::pair<size_t, const NameMap*>> typeDirs;
    size_t slot = root + 16;
    for (const auto& type : tree) {
        if (type.second.size() > 0xFFFF)
            throw KelRmImageError{L"more than 65535 resources of type " + type.first.Text()};
        counts(type.second, named, ids);
        size_t at = directory(named, ids);
        KelRmPutDwordAt(&out[0], slot, key(type.first));
        KelRmPutDwordAt(&out[0], slot + 4, 0x80000000u | static_cast<DWORD>(at));
        slot += 8;
        // Filled in by the second loop. Writing the name directories only after all type
        // directories is what gives the breadth-first layout.
        typeDirs.emplace_back(at, &type.second);
    }
    for (const auto& typeDir : typeDirs) {
        size_t nameSlot = typeDir.first + 16;
        for (const auto& name : *typeDir.second) {
            // Languages are numbers, so the count of named entries is 0.
            size_t at = directory(0, name.second.size());
            KelRmPutDwordAt(&out[0], nameSlot, key(name.first));
            KelRmPutDwordAt(&out[0], nameSlot + 4, 0x80000000u | static_cast<DWORD>(at));
            nameSlot += 8;
            size_t languageSlot = at + 16;
            for (const auto& language : name.second) {
                const KelRmResourceEntry& e = *language.second;
                KelRmPutDwordAt(&out[0], languageSlot, language.first);
                // Without the top bit, which marks this as a data entry and not a further
                // directory.
                KelRmPutDwordAt(&out[0], languageSlot + 4, static_cast<DWORD>(nextLeaf));
                languageSlot += 8;
                // The one absolute address in the tree: it counts from the image base, unlike the
                // offsets above. With rva 0x5000 and data at 88 (0x58) it is 0x5058. Bytes built
                // for one address are therefore wrong at another.
                KelRmPutDwordAt(&out[0], nextLeaf, rva + static_cast<DWORD>(nextData));
                KelRmPutDwordAt(&out[0], nextLeaf + 4, static_cast<DWORD>(e.data.size()));
                nextLeaf += 16;
                // An empty resource still has its data entry, with size 0.
                if (!e.data.empty())
                    std::memcpy(&out[nextData], e.data.data(), e.data.size());
                dataEnd = nextData + e.data.size();
                nextData = static_cast<size_t>(AlignUp(nextData + e.data.size(), 8));
            }
        }
    }
    // The padding behind the last datum belongs to no resource.
    out.resize(std::max(dataEnd, nameArea + names));
    return out;
}

// True when the sections after index r may move to other addresses: none
// of them is referred to by anything but the headers (they are discardable,
// no relocation points into them or into r, no data directory other than
// the relocations and the debug directory lies in them, the entry point
// neither).
bool TailMovable(const std::string& s, const Headers& h, size_t r)
{
    if (r + 1 >= h.sections.size())
        return true;
    // Sections ascend by address, so a single comparison with this start covers the whole tail.
    const DWORD tailStart = h.sections[r + 1].va;
    for (size_t i = r + 1; i < h.sections.size(); ++i) {
        if ((h.sections[i].characteristics & IMAGE_SCN_MEM_DISCARDABLE) == 0)
            return false;
    }
    if (h.entryPoint >= tailStart)
        return false;
    // The resource directory is rewritten anyway, and the security entry holds a file offset. The
    // relocations and the debug directory may lie in the tail because the writer corrects the
    // places that refer to them.
    for (int d = 0; d < static_cast<int>(h.directoryCount); ++d) {
        IMAGE_DATA_DIRECTORY dir = h.Directory(s, d);
        if (d == kResourceDirectory || d == kSecurityDirectory || d == kRelocationDirectory || d == kDebugDirectory ||
            dir.VirtualAddress == 0)
            continue;
        if (dir.VirtualAddress >= tailStart)
            return false;
    }
    IMAGE_DATA_DIRECTORY relocations = h.Directory(s, kRelocationDirectory);
    if (relocations.VirtualAddress != 0) {
        ResourceView anywhere(s, h, KelRmResourceCheck::InFile);
        size_t at = 0;
        try {
            at = anywhere.Map(relocations.VirtualAddress, relocations.Size, L"the relocations");
        } catch (const KelRmImageError&) {
            return false;
        }
        size_t end = at + relocations.Size;
        // Each block is a page address and a size, the 8-byte header included, then WORD items. A
        // size below 8 is refused, as a block of size 0 would never let the loop advance.
        while (end - at >= 8) {
            DWORD page = KelRmDwordAt(s.data(), at);
            DWORD size = KelRmDwordAt(s.data(), at + 4);
            if (size < 8 || size > end - at)
                return false;
            for (size_t k = 8; k + 2 <= size; k += 2) {
                WORD item = KelRmWordAt(s.data(), at + k);
                // The top 4 bits of an item are its type and the low 12 an offset in the page:
                // page 0x5000 with item 0xA010 means address 0x5010. ABSOLUTE items are only
                // padding. The comparison starts at section r itself, since its old contents are
                // replaced.
                if ((item >> 12) != IMAGE_REL_BASED_ABSOLUTE && page + (item & 0xFFFu) >= h.sections[r].va)
                    return false;
            }
            at += size;
        }
    }
    return true;
}

}  // namespace

// The quotes keep a resource named \"100\" apart from the one with number 100 in messages.
std::wstring KelRmResourceKey::Text() const
{
    return IsName() ? L"\"" + name + L"\"" : Number(id);
}

// Checks the headers and the section table only; the resource directories are not walked.
void KelRmCheckImage(const std::string& image)
{
    Parse(image);
}

// The tree has exactly three levels, type, name and language, so nested loops do and an entry of
// the wrong sort for its level is an error. Entries come out in file order with their data copied;
// an image without a resource directory gives an empty list.
std::vector<KelRmResourceEntry> KelRmReadResources(const std::string& s, KelRmResourceCheck check)
{
    Headers h = Parse(s);
    ResourceView view(s, h, check);
    std::vector<KelRmResourceEntry> result;
    if (view.Root() == 0)
        return result;
    size_t visited = 0;
    for (const DirectoryEntry& type : ReadDirectory(s, view, 0, visited)) {
        if ((type.offset & 0x80000000u) == 0)
            Damaged(L"a data entry stands where a type's directory belongs");
        KelRmResourceKey typeKey = ReadKey(s, view, type.name);
        for (const DirectoryEntry& name : ReadDirectory(s, view, type.offset & 0x7FFFFFFFu, visited)) {
            if ((name.offset & 0x80000000u) == 0)
                Damaged(L"a data entry stands where a name's directory belongs");
            KelRmResourceKey nameKey = ReadKey(s, view, name.name);
            for (const DirectoryEntry& language : ReadDirectory(s, view, name.offset & 0x7FFFFFFFu, visited)) {
                if ((language.offset & 0x80000000u) != 0)
                    Damaged(L"a directory stands where a resource's data belongs");
                if ((language.name & 0x80000000u) != 0)
                    Damaged(L"a language given as a string");
                // The data entry is found by an offset from the root, whereas the address it holds
                // counts from the image base, so only the first gets Root() added.
                size_t leaf = view.Map(static_cast<unsigned long long>(view.Root()) + language.offset, 16,
                                       L"a resource's data entry");
                DWORD dataRva = KelRmDwordAt(s.data(), leaf);
                DWORD size = KelRmDwordAt(s.data(), leaf + 4);
                std::wstring what =
                    L"the data of resource " + typeKey.Text() + L"/" + nameKey.Text() + L"/" + Number(language.name);
                size_t data = view.Map(dataRva, size, what.c_str());
                KelRmResourceEntry e;
                e.type = typeKey;
                e.name = nameKey;
                e.language = static_cast<WORD>(language.name);
                e.data.assign(s.begin() + static_cast<std::ptrdiff_t>(data),
                              s.begin() + static_cast<std::ptrdiff_t>(data + size));
                result.push_back(std::move(e));
            }
        }
    }
    return result;
}

// Adds up the image as little-endian 16-bit words, folding carries back in, then adds the file
// length. The checksum field is left out, so the result doesn't depend on what is stored there.
DWORD KelRmImageChecksum(const std::string& image)
{
    size_t checksumAt = std::string::npos;
    if (image.size() >= 0x40) {
        DWORD peOffset = KelRmDwordAt(image.data(), 0x3C);
        // The field is 64 bytes into the optional header and 4 bytes long, hence 68. If it isn't
        // there checksumAt stays npos; adding 2 then wraps to 1, which the even i never equals.
        if (peOffset <= image.size() && image.size() - peOffset >= 24 + 68)
            checksumAt = peOffset + 24 + 64;
    }
    unsigned long long sum = 0;
    for (size_t i = 0; i < image.size(); i += 2) {
        if (i == checksumAt || i == checksumAt + 2)
            continue;
        unsigned word = static_cast<unsigned char>(image[i]);
        // In an image of odd length the last byte counts as a word with a zero high byte.
        if (i + 1 < image.size())
            word |= static_cast<unsigned>(static_cast<unsigned char>(image[i + 1])) << 8;
        sum += word;
        // The carry goes back in at the low end: 0xFFFF + 2 is 0x10001, which folds to 2.
        sum = (sum & 0xFFFF) + (sum >> 16);
    }
    sum = (sum & 0xFFFF) + (sum >> 16);
    return static_cast<DWORD>(sum + image.size());
}

// Leaves the template t as it is and returns a new image. Checks that can refuse the template come
// first, then the new addresses and file offsets are worked out, and only then are bytes copied
// and fields corrected. Old values are read from t and new ones written to out, so no correction
// is applied twice.
std::string KelRmWriteResources(const std::string& t, const std::vector<KelRmResourceEntry>& resources)
{
    const Headers h = Parse(t);
    const size_t n = h.sections.size();
    const DWORD fa = h.fileAlignment;
    const DWORD sa = h.sectionAlignment;

    // The section to replace, or a new one after the last.
    IMAGE_DATA_DIRECTORY old = h.Directory(t, kResourceDirectory);
    const bool append = old.VirtualAddress == 0;
    // The index of the section to write; n stands for a new one behind the last.
    size_t k = n;
    if (!append) {
        int r = h.SectionAt(old.VirtualAddress);
        if (r < 0)
            Damaged(L"the resource directory (" + KelRmHexNumber(old.VirtualAddress) + L") lies in no section");
        k = static_cast<size_t>(r);
        const Section& sec = h.sections[k];
        // The whole section is replaced, so it must hold nothing but resources. Here that means
        // the directory begins it; the loop below looks for other directories inside it.
        if (sec.va != old.VirtualAddress)
            throw KelRmImageError{L"the resource directory does not start its section " + sec.name +
                                  L": the section holds other data, which a rewrite would lose"};
        if (sec.rawSize == 0)
            Damaged(L"the resource section " + sec.name + L" has no data in the file");
        for (int d = 0; d < static_cast<int>(h.directoryCount); ++d) {
            IMAGE_DATA_DIRECTORY dir = h.Directory(t, d);
            if (d != kResourceDirectory && d != kSecurityDirectory && dir.VirtualAddress != 0 &&
                h.SectionAt(dir.VirtualAddress) == r)
                throw KelRmImageError{L"the resource section " + sec.name + L" also holds data directory " +
                                      Number(static_cast<unsigned long long>(d)) + L", which a rewrite would lose"};
        }
    }
    // Section data may begin right at SizeOfHeaders, so the table can only grow into space the
    // headers already have. A table at 0x208 with 5 sections needs 0x208 + 6 * 40 = 0x2F8, which
    // fits into 0x400.
    if (append && h.sectionTable + kSectionHeaderSize * (n + 1) > h.sizeOfHeaders)
        throw KelRmImageError{L"the headers have no room for one more section, the resources'"};
    if (append && n >= 0xFFFF)
        throw KelRmImageError{L"the image has as many sections as it can"};

    unsigned long long rva = 0;
    if (append) {
        const Section& last = h.sections.back();
        // The last section has the highest address, as Parse enforces. One at 0x6000 with a span
        // of 0x1234 and an alignment of 0x1000 puts the new section at 0x8000.
        rva = AlignUp(static_cast<unsigned long long>(last.va) + last.Span(), sa);
    } else {
        rva = h.sections[k].va;
    }
    if (rva > 0x7FFFFFFF)
        throw KelRmImageError{L"the image has no address room for its resources"};
    const std::string body = BuildSection(resources, static_cast<DWORD>(rva));
    const unsigned long long rawSize = AlignUp(body.size(), fa);

    // Addresses: the sections behind move by deltaVa when they may.
    long long deltaVa = 0;
    // The highest address stands for no tail; deltaVa is 0 then as well, so movedVa changes
    // nothing.
    DWORD tailStart = 0xFFFFFFFF;
    if (!append && k + 1 < n) {
        const Section& sec = h.sections[k];
        tailStart = h.sections[k + 1].va;
        unsigned long long oldEnd = AlignUp(static_cast<unsigned long long>(sec.va) + sec.Span(), sa);
        unsigned long long newEnd = AlignUp(rva + body.size(), sa);
        if (TailMovable(t, h, k)) {
            // Negative when the resources shrink. A section at 0x5000 with span 0x1800 ended at
            // 0x7000; a body of 0x3400 bytes ends at 0x9000, so the tail moves up by 0x2000. A
            // tail that cannot move keeps its addresses, provided the body still ends before it.
            deltaVa = static_cast<long long>(newEnd) - static_cast<long long>(oldEnd);
        } else if (newEnd > tailStart) {
            throw KelRmImageError{L"the resources take " + Number(body.size()) + L" bytes; the section " + sec.name +
                                  L" can hold " + Number(tailStart - sec.va) + L", and the section " +
                                  h.sections[k + 1].name + L" after it cannot be moved"};
        }
    }

    // File: everything from oldEnd on moves by deltaRaw.
    unsigned long long rawStart = 0, oldEnd = 0;
    if (append) {
        unsigned long long end = h.sizeOfHeaders;
        for (const Section& sec : h.sections)
            end = std::max<unsigned long long>(end, static_cast<unsigned long long>(sec.rawPtr) + sec.rawSize);
        // When appending, nothing is cut out: the old range is empty and what lies behind the last
        // section's data moves back by rawSize.
        rawStart = oldEnd = AlignUp(end, fa);
    } else {
        rawStart = h.sections[k].rawPtr;
        // Rounding up can't reach into another section's data, as that starts on a multiple of
        // FileAlignment too.
        oldEnd = AlignUp(rawStart + h.sections[k].rawSize, fa);
    }
    // All three terms are multiples of FileAlignment, so moved section data stays aligned. With
    // 0x200, a section at 0x1800 that shrinks or grows from 0x600 to 0xA00 bytes ends at 0x2200
    // instead of 0x1E00, a shift of 0x400.
    const long long deltaRaw = static_cast<long long>(rawStart + rawSize) - static_cast<long long>(oldEnd);
    if (rawStart + rawSize + (t.size() > oldEnd ? t.size() - oldEnd : 0) > 0xFFFFFFFFull)
        throw KelRmImageError{L"the image would be larger than 4 GiB"};
    // A file offset of the template in the new file; 0 when what it named is gone.
    auto moved = [&](unsigned long long p) -> DWORD {
        if (p < rawStart)
            return static_cast<DWORD>(p);
        if (p >= oldEnd)
            return static_cast<DWORD>(static_cast<long long>(p) + deltaRaw);
        // Only offsets inside the replaced range come here; when appending there are none.
        return 0;
    };
    auto movedVa = [&](DWORD v) -> DWORD {
        if (v >= tailStart)
            return static_cast<DWORD>(static_cast<long long>(v) + deltaVa);
        return v;
    };

    // A template may end before the aligned rawStart when a section is appended. The copy is then
    // cut at its end and the gap filled with zeros by the resize.
    std::string out = t.substr(0, static_cast<size_t>(std::min<unsigned long long>(rawStart, t.size())));
    out.resize(static_cast<size_t>(rawStart), '\0');
    out += body;
    out.resize(static_cast<size_t>(rawStart + rawSize), '\0');
    if (oldEnd < t.size())
        out.append(t, static_cast<size_t>(oldEnd), std::string::npos);

    // The section table.
    unsigned long long imageEnd = 0;
    // Runs to n inclusive, so that an appended section gets its header in the slot behind the
    // table; when replacing, the last round only leaves the loop.
    for (size_t i = 0; i <= n; ++i) {
        size_t header = h.sectionTable + kSectionHeaderSize * i;
        if (i == k) {
            if (append) {
                // The slot lies in header space that may hold other bytes, so it is cleared before
                // the fields are set. A replaced section keeps its name and characteristics.
                std::memset(&out[header], 0, kSectionHeaderSize);
                std::memcpy(&out[header], ".rsrc", 5);
                KelRmPutDwordAt(&out[0], header + 36, IMAGE_SCN_CNT_INITIALIZED_DATA | IMAGE_SCN_MEM_READ);
            }
            // The virtual size is the exact length of the body, while the raw size below is
            // rounded up to FileAlignment.
            KelRmPutDwordAt(&out[0], header + 8, static_cast<DWORD>(body.size()));
            KelRmPutDwordAt(&out[0], header + 12, static_cast<DWORD>(rva));
            KelRmPutDwordAt(&out[0], header + 16, static_cast<DWORD>(rawSize));
            KelRmPutDwordAt(&out[0], header + 20, static_cast<DWORD>(rawStart));
            KelRmPutDwordAt(&out[0], header + 24, 0);
            KelRmPutDwordAt(&out[0], header + 28, 0);
            imageEnd = std::max(imageEnd, rva + body.size());
            continue;
        }
        if (i == n)
            break;
        const Section& sec = h.sections[i];
        DWORD va = movedVa(sec.va);
        KelRmPutDwordAt(&out[0], header + 12, va);
        if (sec.rawSize != 0)
            KelRmPutDwordAt(&out[0], header + 20, moved(sec.rawPtr));
        // These are the file offsets of the section's relocations and line numbers. Zero means
        // none and must stay zero instead of being shifted.
        for (size_t field : {24, 28}) {
            DWORD p = KelRmDwordAt(t.data(), sec.header + field);
            KelRmPutDwordAt(&out[0], header + field, p != 0 ? moved(p) : 0);
        }
        imageEnd = std::max<unsigned long long>(imageEnd, static_cast<unsigned long long>(va) + sec.Span());
    }
    if (append)
        KelRmPutWordAt(&out[0], h.fileHeader + 2, static_cast<WORD>(n + 1));

    // The data directories.
    KelRmPutDwordAt(&out[0], h.dataDirectories + 8 * kResourceDirectory, static_cast<DWORD>(rva));
    KelRmPutDwordAt(&out[0], h.dataDirectories + 8 * kResourceDirectory + 4, static_cast<DWORD>(body.size()));
    for (int d = 0; d < static_cast<int>(h.directoryCount); ++d) {
        IMAGE_DATA_DIRECTORY dir = h.Directory(t, d);
        if (d == kResourceDirectory || dir.VirtualAddress == 0)
            continue;
        if (d == kSecurityDirectory) {
            // A file offset, and a signature over bytes that have changed.
            KelRmPutDwordAt(&out[0], h.dataDirectories + 8 * kSecurityDirectory, 0);
            KelRmPutDwordAt(&out[0], h.dataDirectories + 8 * kSecurityDirectory + 4, 0);
            continue;
        }
        KelRmPutDwordAt(&out[0], h.dataDirectories + 8 * static_cast<size_t>(d), movedVa(dir.VirtualAddress));
    }
    // Debug entries hold both an address and a file offset for their data, so they need correcting
    // even if only file data moved. They are read at the old place in t and written at the new one
    // in out.
    IMAGE_DATA_DIRECTORY debug = h.Directory(t, kDebugDirectory);
    if (debug.VirtualAddress != 0) {
        ResourceView anywhere(t, h, KelRmResourceCheck::InFile);
        size_t at = 0;
        bool inFile = true;
        try {
            at = anywhere.Map(debug.VirtualAddress, debug.Size, L"the debug directory");
        } catch (const KelRmImageError&) {
            inFile = false;
        }
        DWORD newAt = inFile ? moved(at) : 0;
        for (size_t e = 0; inFile && newAt != 0 && e + kDebugEntrySize <= debug.Size; e += kDebugEntrySize) {
            DWORD address = KelRmDwordAt(t.data(), at + e + 20);
            DWORD pointer = KelRmDwordAt(t.data(), at + e + 24);
            // When appending, k is n and names no section yet; min keeps the index valid, and lost
            // is false in that case anyway.
            const Section& replaced = h.sections[std::min(k, n - 1)];
            // Debug data that lay in the replaced section no longer exists, so its address becomes
            // 0.
            bool lost = !append && address >= replaced.va && address - replaced.va < replaced.Span();
            KelRmPutDwordAt(&out[0], newAt + e + 20, lost ? 0 : movedVa(address));
            KelRmPutDwordAt(&out[0], newAt + e + 24, pointer != 0 ? moved(pointer) : 0);
        }
    }

    // The COFF symbol table (and the string table behind it, which long
    // section names point into) moves with the file, or is cleared.
    DWORD symbols = 0, symbolCount = 0;
    if (h.symbolPtr != 0) {
        // The string table follows the 18-byte symbols and starts with its own size. With 10
        // symbols at 0x2000 that size is read at 0x20B4, but only after the check that its 4 bytes
        // are in the file. If either table runs past the end, pointer and count are both cleared.
        unsigned long long tableEnd = static_cast<unsigned long long>(h.symbolPtr) + kSymbolSize * h.symbolCount;
        bool whole = tableEnd + 4 <= t.size() && tableEnd + KelRmDwordAt(t.data(), static_cast<size_t>(tableEnd)) <= t.size();
        symbols = whole ? moved(h.symbolPtr) : 0;
        symbolCount = symbols != 0 ? h.symbolCount : 0;
    }
    KelRmPutDwordAt(&out[0], h.fileHeader + 8, symbols);
    KelRmPutDwordAt(&out[0], h.fileHeader + 12, symbolCount);

    // SizeOfImage is the end of the highest section, taken after any move and rounded up to
    // SectionAlignment.
    KelRmPutDwordAt(&out[0], h.optional + 56, static_cast<DWORD>(AlignUp(imageEnd, sa)));
    // SizeOfInitializedData changes by the difference in raw size, and only if the replaced
    // section was counted in it as initialized data. The clamp keeps a total that was too small
    // from wrapping below zero.
    if (!append && (h.sections[k].characteristics & IMAGE_SCN_CNT_INITIALIZED_DATA) != 0) {
        long long initialized = static_cast<long long>(KelRmDwordAt(t.data(), h.optional + 8)) + static_cast<long long>(rawSize) -
                                static_cast<long long>(h.sections[k].rawSize);
        KelRmPutDwordAt(&out[0], h.optional + 8, static_cast<DWORD>(std::max<long long>(initialized, 0)));
    } else if (append) {
        KelRmPutDwordAt(&out[0], h.optional + 8, KelRmDwordAt(t.data(), h.optional + 8) + static_cast<DWORD>(rawSize));
    }
    // Must remain the last write, since the sum covers the whole file. A template whose checksum
    // is 0 gives an image whose checksum is 0.
    if (h.checksum != 0)
        KelRmPutDwordAt(&out[0], h.optional + 64, KelRmImageChecksum(out));
    return out;
}

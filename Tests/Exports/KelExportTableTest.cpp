// The export directory of each built DLL, read from its mapped image, against
// the module definition it was linked from: the same ordinals, names only where
// the definition gives them, and KelResMgr.dll importing the support library by
// ordinal alone.
#include <KelTestHarness.h>

#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

struct DefEntry
{
    std::string name;  // the exported name (left of '=' in an alias line)
    // Stays at -1 until an @ token is read. ParseDef stores only entries with a positive ordinal.
    int ordinal;
    bool noname;
    // Counted from 1 and used in the messages, so that a mismatch can be found in the definition.
    int line;
};

// Problems in the text are collected here instead of ending the parse. Compare puts them at the
// head of its own list, so a file that cannot be read fails the test.
struct DefFile
{
    std::vector<DefEntry> entries;
    std::vector<std::string> errors;
};

DefFile ParseDef(const std::wstring& path)
{
    DefFile def;
    std::ifstream in(KelNarrow(path));
    if (!in) {
        def.errors.push_back("cannot read " + KelNarrow(path));
        return def;
    }
    bool inExports = false;
    std::string text;
    for (int line = 1; std::getline(in, text); ++line) {
        // A semicolon starts a comment that runs to the end of the line.
        const size_t comment = text.find(';');
        if (comment != std::string::npos)
            text.erase(comment);
        std::istringstream tokens(text);
        std::vector<std::string> words;
        for (std::string word; tokens >> word;)
            words.push_back(word);
        if (words.empty())
            continue;
        if (words[0] == "LIBRARY" || words[0] == "NAME") {
            inExports = false;
            continue;
        }
        if (words[0] == "EXPORTS") {
            inExports = true;
            continue;
        }
        if (!inExports)
            continue;

        // For example, "Foo=Bar @110 NONAME" gives the name "Foo", ordinal 110 and noname true.
        // Without '=', find returns npos and substr keeps the whole word.
        DefEntry entry = {words[0].substr(0, words[0].find('=')), -1, false, line};
        for (size_t i = 1; i < words.size(); ++i) {
            const std::string& w = words[i];
            if (w[0] == '@') {
                // Accepts both "@110" and "@ 110". In the second form the number is the next word,
                // and ++i uses it up so that the loop does not look at it again.
                const std::string digits = w.size() > 1 ? w.substr(1) : (i + 1 < words.size() ? words[++i] : "");
                // atoi returns 0 for empty or non-numeric text, which the check after the loop
                // reports as a missing ordinal.
                entry.ordinal = std::atoi(digits.c_str());
            } else if (w == "NONAME") {
                entry.noname = true;
            }
        }
        if (entry.ordinal <= 0)
            def.errors.push_back("line " + std::to_string(line) + ": " + entry.name + " has no ordinal");
        else
            def.entries.push_back(entry);
    }
    return def;
}

struct PeExports
{
    std::set<int> ordinals;            // every ordinal with an address
    std::map<std::string, int> names;  // name -> ordinal
};

// Turns a relative address into a pointer. This works because the loader has laid the DLL out as
// an image; in a raw copy of the file the offsets would differ.
template <typename T>
const T* At(HMODULE base, DWORD rva)
{
    return reinterpret_cast<const T*>(reinterpret_cast<const BYTE*>(base) + rva);
}

// The reference points into the mapped image, so it must not be used after the DLL is unloaded.
const IMAGE_DATA_DIRECTORY& Directory(HMODULE base, int index)
{
    const IMAGE_DOS_HEADER* dos = At<IMAGE_DOS_HEADER>(base, 0);
    const IMAGE_NT_HEADERS* nt = At<IMAGE_NT_HEADERS>(base, static_cast<DWORD>(dos->e_lfanew));
    return nt->OptionalHeader.DataDirectory[index];
}

PeExports ReadExports(HMODULE base)
{
    PeExports pe;
    const IMAGE_DATA_DIRECTORY& dir = Directory(base, IMAGE_DIRECTORY_ENTRY_EXPORT);
    // A DLL without an export directory gives empty sets, which Compare then reports as missing
    // ordinals.
    if (dir.VirtualAddress == 0)
        return pe;
    const IMAGE_EXPORT_DIRECTORY* exports = At<IMAGE_EXPORT_DIRECTORY>(base, dir.VirtualAddress);
    const DWORD* functions = At<DWORD>(base, exports->AddressOfFunctions);
    for (DWORD i = 0; i < exports->NumberOfFunctions; ++i) {
        if (functions[i] != 0)
            pe.ordinals.insert(static_cast<int>(exports->Base + i));
    }
    const DWORD* names = At<DWORD>(base, exports->AddressOfNames);
    // Runs parallel to the name table, but holds indexes into the function table, not ordinals.
    // Base has to be added: index 10 with a Base of 100 is ordinal 110.
    const WORD* nameOrdinals = At<WORD>(base, exports->AddressOfNameOrdinals);
    for (DWORD i = 0; i < exports->NumberOfNames; ++i)
        pe.names[At<char>(base, names[i])] = static_cast<int>(exports->Base + nameOrdinals[i]);
    return pe;
}

// Maps a DLL from the test folder without running or resolving anything.
class MappedDll
{
public:
    // The full path makes sure the DLL comes from the test folder and not from the search path. If
    // loading fails, get() returns null and the caller must check it.
    explicit MappedDll(const wchar_t* name)
        : m_module(LoadLibraryExW((KelTestExeFolder() + L"\\" + name).c_str(), nullptr, DONT_RESOLVE_DLL_REFERENCES))
    {}
    ~MappedDll()
    {
        if (m_module != nullptr)
            FreeLibrary(m_module);
    }
    HMODULE get() const { return m_module; }

private:
    HMODULE m_module;
};

// The export table agrees with the definition; returns what differs.
std::vector<std::string> Compare(const DefFile& def, const PeExports& pe)
{
    std::vector<std::string> problems = def.errors;
    std::set<int> defOrdinals;
    std::map<std::string, int> defNames;
    for (const DefEntry& e : def.entries) {
        // insert reports false when the ordinal is already in the set, which is how a number used
        // twice in the definition is noticed.
        if (!defOrdinals.insert(e.ordinal).second)
            problems.push_back("line " + std::to_string(e.line) + ": ordinal " + std::to_string(e.ordinal) +
                               " listed twice");
        // NONAME entries are left out, so if the DLL exports one by name after all, the name check
        // below reports it.
        if (!e.noname)
            defNames[e.name] = e.ordinal;
    }
    // Ordinals, like names further down, are checked in both directions: this loop finds what the
    // DLL lacks, the next one what it has in excess.
    for (int ordinal : defOrdinals) {
        if (pe.ordinals.count(ordinal) == 0)
            problems.push_back("ordinal " + std::to_string(ordinal) + " is in the .def but not exported");
    }
    for (int ordinal : pe.ordinals) {
        if (defOrdinals.count(ordinal) == 0)
            problems.push_back("ordinal " + std::to_string(ordinal) + " is exported but not in the .def");
    }
    for (const auto& name : pe.names) {
        auto it = defNames.find(name.first);
        if (it == defNames.end())
            problems.push_back("name " + name.first + " (ordinal " + std::to_string(name.second) +
                               ") is exported but the .def gives no such name");
        else if (it->second != name.second)
            problems.push_back("name " + name.first + " is exported at ordinal " + std::to_string(name.second) +
                               ", the .def says " + std::to_string(it->second));
    }
    for (const auto& name : defNames) {
        if (pe.names.count(name.first) == 0)
            problems.push_back("name " + name.first + " is in the .def but not exported by name");
    }
    return problems;
}

// Empty when there are no problems. Comparing the result with "" therefore prints the complete
// list in one failure.
std::string Lines(const std::vector<std::string>& lines)
{
    std::string out;
    for (const std::string& line : lines)
        out += line + "\n";
    return out;
}

// Used in two ways: the NONAME entries of the support library must equal this set, while the
// imports of KelResMgr.dll need only lie within it.
const std::set<int> kSupportOrdinals = {110, 203, 206, 208, 209, 210, 213, 216, 217, 221, 222, 237};

}  // namespace

TEST(KelExportTable, ResMgrExportsItsDefinitionByOrdinalOnly)
{
    const DefFile def = ParseDef(KelFixturePath(L"exports\\KelResMgr.def"));
    MappedDll dll(L"KelResMgr.dll");
    ASSERT_NE(nullptr, dll.get()) << GetLastError();
    const PeExports pe = ReadExports(dll.get());

    EXPECT_EQ("", Lines(Compare(def, pe)));
    // The message is evaluated only on failure, when there is at least one name, so begin() is not
    // dereferenced on an empty map.
    EXPECT_TRUE(pe.names.empty()) << pe.names.size() << " exported names, first " << pe.names.begin()->first;
    for (const DefEntry& e : def.entries) {
        EXPECT_TRUE(e.noname) << "line " << e.line << ": " << e.name << " without NONAME";
        EXPECT_TRUE(e.ordinal >= 100 && e.ordinal <= 274) << "line " << e.line << ": ordinal " << e.ordinal;
    }
}

TEST(KelExportTable, SupportLibraryExportsTwelveOrdinalsAndNamedExtras)
{
    const DefFile def = ParseDef(KelFixturePath(L"exports\\KelSystemTools.def"));
    MappedDll dll(L"KelSystemTools.dll");
    ASSERT_NE(nullptr, dll.get()) << GetLastError();
    const PeExports pe = ReadExports(dll.get());

    EXPECT_EQ("", Lines(Compare(def, pe)));
    std::set<int> noname;
    for (const DefEntry& e : def.entries) {
        if (e.noname)
            noname.insert(e.ordinal);
    }
    EXPECT_EQ(kSupportOrdinals, noname);
    // Compare has already matched names between definition and DLL. This list also catches a name
    // dropped from both.
    for (const char* extra :
         {"KelInstallCheckHandler", "KelRemoveCheckHandler", "KelGetCulture", "KelCreateCultureContext",
          "KelDestroyCultureContext", "KelSetUiCulture", "KelClearUiCulture", "KelGetUiCultureOverride"})
        EXPECT_EQ(1u, pe.names.count(extra)) << extra;
}

TEST(KelExportTable, ResMgrImportsTheSupportLibraryByOrdinal)
{
    MappedDll dll(L"KelResMgr.dll");
    ASSERT_NE(nullptr, dll.get()) << GetLastError();
    const IMAGE_DATA_DIRECTORY& dir = Directory(dll.get(), IMAGE_DIRECTORY_ENTRY_IMPORT);
    ASSERT_NE(0u, dir.VirtualAddress);

    bool found = false;
    // The descriptors have no count; an entry with a zero Name ends the array.
    for (const IMAGE_IMPORT_DESCRIPTOR* d = At<IMAGE_IMPORT_DESCRIPTOR>(dll.get(), dir.VirtualAddress); d->Name != 0;
         ++d) {
        if (lstrcmpiA(At<char>(dll.get(), d->Name), "KelSystemTools.dll") != 0)
            continue;
        found = true;
        // The lookup table, not the address table: nothing was resolved, but
        // read the table the loader never writes.
        const DWORD table = d->OriginalFirstThunk != 0 ? d->OriginalFirstThunk : d->FirstThunk;
        for (const IMAGE_THUNK_DATA* t = At<IMAGE_THUNK_DATA>(dll.get(), table); t->u1.AddressOfData != 0; ++t) {
            // The top bit of a thunk tells the two kinds of import apart: set, the low 16 bits are
            // an ordinal; clear, the value is the relative address of a name.
            if (!IMAGE_SNAP_BY_ORDINAL(t->u1.Ordinal)) {
                // A non-fatal failure followed by continue, so every import by name is reported in
                // one run.
                ADD_FAILURE()
                    << "imported by name: "
                    << reinterpret_cast<const char*>(
                           At<IMAGE_IMPORT_BY_NAME>(dll.get(), static_cast<DWORD>(t->u1.AddressOfData))->Name);
                continue;
            }
            const int ordinal = static_cast<int>(IMAGE_ORDINAL(t->u1.Ordinal));
            EXPECT_EQ(1u, kSupportOrdinals.count(ordinal)) << "imports ordinal " << ordinal;
        }
    }
    // Without this the test would pass unchecked if the import were missing, because the loop body
    // would never reach a thunk.
    EXPECT_TRUE(found) << "KelResMgr.dll does not import KelSystemTools.dll";
}

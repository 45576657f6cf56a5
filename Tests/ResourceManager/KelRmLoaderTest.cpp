// The string loaders on handles nobody registered: a null handle, which means
// the executable's own string table (this suite's exe has one), and a damaged
// resource DLL whose string block lies outside its image.
#include "KelRmTestHarness.h"

#include <cstdio>
#include <fstream>
#include <iterator>

namespace {

// Points the data entry of the first string block of the PE file at path past
// the end of its image, as one flipped byte in a user's installation can. An
// empty string when done, otherwise what was not found.
std::string PointStringBlockPastImage(const std::wstring& path)
{
    std::vector<char> bytes;
    {
        std::ifstream in(path.c_str(), std::ios::binary);
        bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    auto at = [&bytes](size_t offset, size_t size) -> char* {
        return offset + size <= bytes.size() ? bytes.data() + offset : nullptr;
    };
    auto* pDos = reinterpret_cast<IMAGE_DOS_HEADER*>(at(0, sizeof(IMAGE_DOS_HEADER)));
    if (pDos == nullptr)
        return "no DOS header";
    auto* pNt =
        reinterpret_cast<IMAGE_NT_HEADERS64*>(at(static_cast<size_t>(pDos->e_lfanew), sizeof(IMAGE_NT_HEADERS64)));
    if (pNt == nullptr)
        return "no NT headers";
    const DWORD rvaResources = pNt->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_RESOURCE].VirtualAddress;
    // The file offset of the resource section's RVA.
    auto* pSections = reinterpret_cast<IMAGE_SECTION_HEADER*>(reinterpret_cast<char*>(&pNt->OptionalHeader) +
                                                              pNt->FileHeader.SizeOfOptionalHeader);
    size_t root = 0;
    for (WORD i = 0; i < pNt->FileHeader.NumberOfSections; ++i) {
        const IMAGE_SECTION_HEADER& s = pSections[i];
        if (rvaResources >= s.VirtualAddress && rvaResources < s.VirtualAddress + s.SizeOfRawData)
            root = s.PointerToRawData + (rvaResources - s.VirtualAddress);
    }
    if (root == 0)
        return "no resource section";
    // Type RT_STRING, then its first block, then that block's first language.
    size_t directory = root;
    for (int level = 0; level < 3; ++level) {
        auto* pDir = reinterpret_cast<IMAGE_RESOURCE_DIRECTORY*>(at(directory, sizeof(IMAGE_RESOURCE_DIRECTORY)));
        if (pDir == nullptr)
            return "directory outside the file";
        auto* pEntries = reinterpret_cast<IMAGE_RESOURCE_DIRECTORY_ENTRY*>(pDir + 1);
        const int nEntries = pDir->NumberOfNamedEntries + pDir->NumberOfIdEntries;
        int chosen = level == 0 ? -1 : 0;
        for (int e = 0; level == 0 && e < nEntries; ++e) {
            if (!pEntries[e].NameIsString && pEntries[e].Id == 6)
                chosen = e;
        }
        if (chosen < 0 || chosen >= nEntries)
            return "no string table";
        const DWORD offset = pEntries[chosen].OffsetToData;
        if (level < 2) {
            directory = root + (offset & 0x7FFFFFFF);
            continue;
        }
        auto* pData =
            reinterpret_cast<IMAGE_RESOURCE_DATA_ENTRY*>(at(root + offset, sizeof(IMAGE_RESOURCE_DATA_ENTRY)));
        if (pData == nullptr)
            return "data entry outside the file";
        pData->OffsetToData = pNt->OptionalHeader.SizeOfImage + 0x1000;
    }
    std::ofstream out(path.c_str(), std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    return out ? std::string() : "cannot be written";
}

class DamagedModule : public KelRmCoreClientTest
{
protected:
    void SetUp() override
    {
        const std::wstring copy =
            folder.CopyFixture(KelRmFixtureFolder() + L"\\en-US\\CoreRes.dll", L"en-US", L"DamagedRes.dll");
        ASSERT_FALSE(copy.empty());
        ASSERT_EQ("", PointStringBlockPastImage(copy));
        ASSERT_NO_FATAL_FAILURE(RegisterModule(L"Damaged", folder.Path(), &hDamaged));
        ASSERT_EQ(0u, boxes.Count()) << KelRmDescribeBoxes(boxes);
    }
    void TearDown() override { KelRmUnregisterResourceDll(damagedKey); }

    KelTempModuleFolder folder;
    const CString damagedKey{L"Damaged"};
    HINSTANCE hDamaged = nullptr;
};

TEST_F(DamagedModule, StringBlockPastTheImageIsAbsentForEveryLoader)
{
    CString framework;
    EXPECT_FALSE(framework.LoadStringW(hDamaged, IDS_FIX_CULTURE));
    KelRmCString byKey;
    EXPECT_EQ(0, byKey.LoadStringW(damagedKey, IDS_FIX_CULTURE));
    KelRmCString byInstance;
    EXPECT_EQ(0, byInstance.LoadStringW(hDamaged, IDS_FIX_CULTURE));
    ASSERT_EQ(2u, boxes.Count()) << KelRmDescribeBoxes(boxes);
    EXPECT_EQ(L"Cannot find the resource string\r\nnumber 1 of the module Damaged.", boxes.Boxes()[0].text);
}

class NullInstance : public KelRmCoreClientTest
{};

TEST_F(NullInstance, LoadsFromTheExecutablesOwnTable)
{
    ASSERT_NO_FATAL_FAILURE(RegisterCore());
    KelRmCString text;
    EXPECT_NE(0, text.LoadStringW(static_cast<HINSTANCE>(nullptr), IDS_FIX_EXE_TEXT));
    EXPECT_EQ(L"From the executable", std::wstring(text.GetString()));
    KelRmCString quiet;
    EXPECT_NE(0, quiet.LoadStringW(static_cast<HINSTANCE>(nullptr), IDS_FIX_EXE_TEXT, FALSE));
    EXPECT_EQ(L"From the executable", std::wstring(quiet.GetString()));
    KelRmCString formatted;
    formatted.Format(static_cast<HINSTANCE>(nullptr), IDS_FIX_EXE_PRINTF, L"Seven", 7);
    EXPECT_EQ(L"Seven, 7 from the executable", std::wstring(formatted.GetString()));
    EXPECT_EQ(0u, boxes.Count()) << KelRmDescribeBoxes(boxes);

    // What the executable lacks is not found there, with the usual report.
    KelRmCString missing;
    EXPECT_EQ(0, missing.LoadStringW(static_cast<HINSTANCE>(nullptr), IDS_FIX_MISSING));
    EXPECT_EQ(std::vector<std::wstring>{L"Cannot find the resource string\r\nnumber 7 in the resource module "
                                        L"0000000000000000."},
              TakeTexts());
}

}  // namespace

#include "Image/KelRmDllWriter.h"

#include "Files/KelRmFiles.h"
#include "Image/KelRmResourceEntries.h"
#include "Image/KelRmResourceWriter.h"
#include "Text/KelRmToolText.h"

#include <algorithm>
#include <map>

namespace {

std::wstring Describe(const KelRmResourceEntry& e)
{
    return L"resource " + e.type.Text() + L"/" + e.name.Text() + L"/" + KelRmNumber(e.language);
}

// The language is part of the key: one type and name in two languages makes two resources.
bool SameKey(const KelRmResourceEntry& a, const KelRmResourceEntry& b)
{
    return a.type == b.type && a.name == b.name && a.language == b.language;
}

// ReadBack sorts the meant and the actual list with this one order, so that equal sets line up
// index by index whatever order each came in.
void SortByKey(std::vector<KelRmResourceEntry>& entries)
{
    std::sort(entries.begin(), entries.end(), [](const KelRmResourceEntry& a, const KelRmResourceEntry& b) {
        // Names go before ids at both levels, so the comparison that follows has two names or two
        // ids in hand, never one of each.
        if (a.type.IsName() != b.type.IsName())
            return a.type.IsName();
        if (a.type.id != b.type.id || a.type.name != b.type.name)
            return a.type.IsName() ? a.type.name < b.type.name : a.type.id < b.type.id;
        if (a.name.IsName() != b.name.IsName())
            return a.name.IsName();
        if (a.name.id != b.name.id || a.name.name != b.name.name)
            return a.name.IsName() ? a.name.name < b.name.name : a.name.id < b.name.id;
        return a.language < b.language;
    });
}

// The written file, read back before it takes the target's name: the checks
// every reader of kelrm makes (the loader maps it, its directory lies inside
// the image), every part inside the resource section's declared sizes, and
// every resource exactly what was meant, by the file's bytes and, for the
// string tables, by the loader.
void ReadBack(const std::wstring& temp, const std::wstring& target, std::vector<KelRmResourceEntry> meant)
{
    const std::wstring failed = L"not written: the new file does not read back as written: ";
    std::vector<KelRmStringBlock> loaded;
    try {
        KelRmResourceImage image(temp);
        loaded = image.ReadAllBlocks();
    } catch (const KelRmToolError& e) {
        throw KelRmToolError{target, failed + e.reason};
    }
    std::vector<KelRmResourceEntry> actual;
    try {
        actual = KelRmReadResources(KelRmReadFileBytes(temp), KelRmResourceCheck::InSection);
    } catch (const KelRmImageError& e) {
        throw KelRmToolError{target, failed + e.reason};
    }
    SortByKey(meant);
    SortByKey(actual);
    for (size_t i = 0; i < std::max(meant.size(), actual.size()); ++i) {
        if (i >= actual.size())
            throw KelRmToolError{target, failed + Describe(meant[i]) + L" is missing"};
        if (i >= meant.size() || !SameKey(meant[i], actual[i]))
            throw KelRmToolError{target, failed + Describe(actual[i]) + L" was not meant to be there"};
        if (meant[i].data != actual[i].data)
            throw KelRmToolError{target, failed + Describe(meant[i]) + L" holds other data"};
    }
    size_t stringTables = 0;
    for (const KelRmResourceEntry& e : meant) {
        if (e.type == KelRmResourceKey::Id(kKelRmStringTableType) && !e.name.IsName())
            ++stringTables;
    }
    if (loaded.size() != stringTables)
        throw KelRmToolError{target, failed + L"the loader finds " +
                                         KelRmNumber(static_cast<long long>(loaded.size())) + L" string blocks, not " +
                                         KelRmNumber(static_cast<long long>(stringTables))};
    for (const KelRmStringBlock& block : loaded) {
        auto it = std::find_if(meant.begin(), meant.end(), [&](const KelRmResourceEntry& e) {
            return e.type == KelRmResourceKey::Id(kKelRmStringTableType) && e.name == KelRmResourceKey::Id(block.blockId) &&
                   e.language == block.language;
        });
        if (it == meant.end() ||
            KelRmParseStringBlock(it->data.data(), static_cast<DWORD>(it->data.size())) != block.entries)
            throw KelRmToolError{target, failed + L"the loader reads string block " + KelRmNumber(block.blockId) +
                                             L" (ids " + KelRmNumber((block.blockId - 1) * 16) + L" to " +
                                             KelRmNumber((block.blockId - 1) * 16 + 15) + L") otherwise"};
    }
}

}  // namespace

std::vector<KelRmResourceEntry> KelRmReadTemplateResources(const std::wstring& templatePath)
{
    // The checks every reader of kelrm makes, then the stricter ones of the writer.
    KelRmResourceImage image(templatePath);
    try {
        std::vector<KelRmResourceEntry> entries = KelRmReadResources(KelRmReadFileBytes(templatePath));
        // The image has to be loaded still at this point, since the loader's choice of language is
        // asked through its module handle.
        KelRmPutLoaderPickFirst(image.Handle(), entries);
        return entries;
    } catch (const KelRmImageError& e) {
        throw KelRmToolError{templatePath, e.reason};
    }
}

void KelRmWriteResourceDll(const std::wstring& templatePath, const std::wstring& target,
                           const std::vector<KelRmResourceEntry>& resources)
{
    // The template is read in full before anything is written, and its bytes serve only as the
    // source of the new image.
    const std::string bytes = KelRmReadFileBytes(templatePath);
    std::string image;
    try {
        image = KelRmWriteResources(bytes, resources);
    } catch (const KelRmImageError& e) {
        throw KelRmToolError{templatePath, L"cannot serve as the template: " + e.reason};
    }
    // ReadBack refuses the file by throwing out of this callback. It takes its own copy of
    // resources because it sorts them.
    KelRmWriteFileBytes(target, image, [&](const std::wstring& temp) { ReadBack(temp, target, resources); });
}

void KelRmWriteStringDll(const std::wstring& templatePath, const std::wstring& target,
                         const std::vector<KelRmStringBlock>& removed, const std::vector<KelRmStringBlock>& written)
{
    std::vector<KelRmResourceEntry> resources = KelRmReadTemplateResources(templatePath);
    // Every string table of the template goes when they are being replaced:
    // the loader would otherwise pick a stale language for some users.
    if (!removed.empty()) {
        resources.erase(std::remove_if(resources.begin(), resources.end(),
                                       [](const KelRmResourceEntry& e) { return e.type == KelRmResourceKey::Id(kKelRmStringTableType); }),
                        resources.end());
    }
    for (const KelRmStringBlock& block : written) {
        KelRmResourceEntry e;
        e.type = KelRmResourceKey::Id(kKelRmStringTableType);
        e.name = KelRmResourceKey::Id(block.blockId);
        e.language = block.language;
        e.data = KelRmBuildStringBlock(block.entries);
        auto same = std::find_if(resources.begin(), resources.end(),
                                 [&](const KelRmResourceEntry& r) { return SameKey(r, e); });
        if (same != resources.end())
            *same = std::move(e);
        else
            resources.push_back(std::move(e));
    }
    KelRmWriteResourceDll(templatePath, target, resources);
}

// Groups the texts by block. The map keeps the blocks in ascending order of their number, and a
// block comes into being only with its first text that is not empty.
std::vector<KelRmStringBlock> KelRmBlocksOf(const KelRmStringMap& strings, WORD language)
{
    std::map<WORD, KelRmStringBlock> blocks;
    for (const auto& entry : strings) {
        if (entry.second.empty())
            continue;
        // Blocks count from 1 and hold 16 ids each: id 100 gives 100 / 16 + 1 = block 7, and 100 %
        // 16 = slot 4 below.
        WORD blockId = static_cast<WORD>(entry.first / 16 + 1);
        KelRmStringBlock& block = blocks[blockId];
        // A block just made by the map has no entries yet, so this runs once per block. All 16
        // slots must exist before the line below indexes them; slots without a text stay empty.
        if (block.entries.empty()) {
            block.blockId = blockId;
            block.language = language;
            block.entries.resize(16);
        }
        block.entries[entry.first % 16] = entry.second;
    }
    std::vector<KelRmStringBlock> result;
    for (auto& b : blocks)
        result.push_back(b.second);
    return result;
}

std::vector<KelRmResourceEntry> KelRmStringBlockEntries(const std::vector<KelRmStringBlock>& blocks)
{
    std::vector<KelRmResourceEntry> entries;
    for (const KelRmStringBlock& block : blocks) {
        KelRmResourceEntry e;
        e.type = KelRmResourceKey::Id(kKelRmStringTableType);
        e.name = KelRmResourceKey::Id(block.blockId);
        e.language = block.language;
        e.data = KelRmBuildStringBlock(block.entries);
        entries.push_back(std::move(e));
    }
    return entries;
}

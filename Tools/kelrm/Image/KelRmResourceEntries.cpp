/*
 * Finds and replaces the texts of single resources, and reads the resources themselves out of an
 * image. Reading and replacing both go through Walk, which hands the entry to its kind's walk; the
 * visitor's return value decides whether a text is written back. Enumeration runs through three
 * nested Win32 callbacks that share one EntryWalk, and its result is then reordered by language.
 * KelRmReadDllTexts joins these steps for one DLL, while KelRmCheckResourceData starts from the
 * file's bytes and runs the text walk just to see whether it throws.
 */
#include "Image/KelRmResourceEntries.h"

#include "Image/KelRmStringTable.h"
#include "Text/KelRmToolText.h"

#include <algorithm>

namespace {

// Walks the entry's texts with its kind's walk and, when write, builds it
// again; the data as it is for a type without texts.
KelRmBytes Walk(const KelRmResourceEntry& entry, const KelRmTextVisit& visit, bool write)
{
    const KelRmResourceKind* kind = KelRmFindResourceKind(entry.type);
    if (kind == nullptr || kind->walk == nullptr)
        return entry.data;
    // The walk copies base into its texts, so the group and the resource's name are worked out
    // once here, and the walk adds the rest.
    KelRmResourceText base;
    base.group = KelRmResourceGroup(entry.type, entry.name);
    base.resname = KelRmResourceKeyText(entry.name);
    return kind->walk(entry, base, visit, write);
}

// position -> context in the reference.
std::map<std::wstring, std::wstring> ReferenceNames(const KelRmResourceEntry* reference)
{
    std::map<std::wstring, std::wstring> names;
    if (reference == nullptr)
        return names;
    // Called without a reference of its own, so the recursion through KelRmTextsOf ends after one
    // level.
    for (const KelRmResourceText& t : KelRmTextsOf(*reference)) {
        if (t.byPlace)
            names[t.position] = t.context;
    }
    return names;
}

// A text with an id of its own keeps its name: where a translation lacks a
// control or an item, the texts after it are at other places than the
// reference's, and would otherwise take their neighbours' names.
void Rename(KelRmResourceText& t, const std::map<std::wstring, std::wstring>& names)
{
    if (!t.byPlace)
        return;
    // A place the reference has no text at leaves the text with the name from its own structure.
    auto it = names.find(t.position);
    if (it != names.end())
        t.context = it->second;
}

}  // namespace

bool KelRmHasTexts(const KelRmResourceKey& type)
{
    const KelRmResourceKind* kind = KelRmFindResourceKind(type);
    return kind != nullptr && kind->walk != nullptr;
}

std::wstring KelRmResourceKeyText(const KelRmResourceKey& key)
{
    return key.IsName() ? key.name : KelRmNumber(key.id);
}

std::wstring KelRmResourceGroup(const KelRmResourceKey& type, const KelRmResourceKey& name)
{
    const KelRmResourceKind* kind = KelRmFindResourceKind(type);
    return std::wstring(kind != nullptr ? kind->groupWord : L"resource") + L" " + KelRmResourceKeyText(name);
}

std::vector<KelRmResourceText> KelRmTextsOf(const KelRmResourceEntry& entry, const KelRmResourceEntry* reference)
{
    std::vector<KelRmResourceText> texts;
    if (!KelRmHasTexts(entry.type))
        return texts;
    std::map<std::wstring, std::wstring> names = ReferenceNames(reference);
    // Returning false leaves the parsed texts alone, and without write nothing is built, so Walk's
    // result is dropped.
    Walk(
        entry,
        [&](KelRmResourceText& t) {
            Rename(t, names);
            texts.push_back(t);
            return false;
        },
        false);
    return texts;
}

KelRmBytes KelRmReplaceTexts(const KelRmResourceEntry& entry, const std::map<std::wstring, std::wstring>& texts,
                             std::vector<std::wstring>* replaced, const KelRmResourceEntry* reference)
{
    if (!KelRmHasTexts(entry.type))
        return entry.data;
    std::map<std::wstring, std::wstring> names = ReferenceNames(reference);
    bool changed = false;
    KelRmBytes built = Walk(
        entry,
        [&](KelRmResourceText& t) {
            Rename(t, names);
            // The lookup comes after Rename, so the keys of texts must be the contexts
            // KelRmTextsOf gives with the same reference.
            auto it = texts.find(t.context);
            // A replacement equal to the present text does not count: it is not reported and does
            // not cause a rebuild.
            if (it == texts.end() || it->second == t.text)
                return false;
            // The walk copies t.text back into the parsed resource when the visitor returns true,
            // so the new text has to be set before that.
            t.text = it->second;
            changed = true;
            if (replaced != nullptr)
                replaced->push_back(t.context);
            return true;
        },
        true);
    // Nothing replaced: the bytes as they were, whatever a rebuild would make of them.
    return changed ? built : entry.data;
}

namespace {

// State passed through the callbacks' LONG_PTR. EntryType and EntryName fill in current from
// outside in, and EntryLanguage copies it for each language; types and out are borrowed from the
// caller.
struct EntryWalk
{
    HMODULE module;
    const std::vector<WORD>* types;
    std::vector<KelRmResourceEntry>* out;
    KelRmResourceEntry current;
};

KelRmResourceKey KeyOf(LPCWSTR key)
{
    // A numbered key has its number in the pointer value itself and must not be read as a string.
    if (IS_INTRESOURCE(key))
        return KelRmResourceKey::Id(static_cast<WORD>(reinterpret_cast<ULONG_PTR>(key)));
    return KelRmResourceKey::Named(key);
}

BOOL CALLBACK EntryLanguage(HMODULE module, LPCWSTR type, LPCWSTR name, WORD language, LONG_PTR param)
{
    EntryWalk& w = *reinterpret_cast<EntryWalk*>(param);
    KelRmResourceEntry e = w.current;
    e.language = language;
    HRSRC res = FindResourceExW(module, type, name, language);
    HGLOBAL loaded = res != nullptr ? LoadResource(module, res) : nullptr;
    const BYTE* p = loaded != nullptr ? static_cast<const BYTE*>(LockResource(loaded)) : nullptr;
    // The bytes are copied, so the entry does not depend on the module staying loaded. A resource
    // that could not be loaded is still listed, with empty data.
    if (p != nullptr)
        e.data.assign(p, p + SizeofResource(module, res));
    w.out->push_back(std::move(e));
    return TRUE;
}

BOOL CALLBACK EntryName(HMODULE module, LPCWSTR type, LPWSTR name, LONG_PTR param)
{
    EntryWalk& w = *reinterpret_cast<EntryWalk*>(param);
    w.current.name = KeyOf(name);
    EnumResourceLanguagesW(module, type, name, EntryLanguage, param);
    return TRUE;
}

BOOL CALLBACK EntryType(HMODULE module, LPWSTR type, LONG_PTR param)
{
    EntryWalk& w = *reinterpret_cast<EntryWalk*>(param);
    KelRmResourceKey key = KeyOf(type);
    if (!w.types->empty()) {
        bool wanted = false;
        for (WORD t : *w.types)
            wanted = wanted || key == KelRmResourceKey::Id(t);
        // TRUE passes over this type and goes on to the next; FALSE would end the whole
        // enumeration.
        if (!wanted)
            return TRUE;
    }
    w.current = KelRmResourceEntry();
    w.current.type = key;
    EnumResourceNamesW(module, type, EntryName, param);
    return TRUE;
}

}  // namespace

std::vector<KelRmResourceEntry> KelRmReadResourceEntries(const KelRmResourceImage& image,
                                                         const std::vector<WORD>& types)
{
    std::vector<KelRmResourceEntry> entries;
    // Pointers to locals are enough here, because the enumeration makes its callbacks before it
    // returns.
    EntryWalk w{image.Handle(), &types, &entries, KelRmResourceEntry()};
    EnumResourceTypesW(image.Handle(), EntryType, reinterpret_cast<LONG_PTR>(&w));
    KelRmPutLoaderPickFirst(image.Handle(), entries);
    return entries;
}

void KelRmPutLoaderPickFirst(HMODULE module, std::vector<KelRmResourceEntry>& entries)
{
    // Each round handles one run [first, end) of entries with the same type and name, which differ
    // in language.
    for (size_t first = 0; first < entries.size();) {
        size_t end = first + 1;
        while (end < entries.size() && entries[end].type == entries[first].type &&
               entries[end].name == entries[first].name)
            ++end;
        if (end - first > 1) {
            const KelRmResourceKey& type = entries[first].type;
            const KelRmResourceKey& name = entries[first].name;
            LPCWSTR typeKey = type.IsName() ? type.name.c_str() : MAKEINTRESOURCEW(type.id);
            LPCWSTR nameKey = name.IsName() ? name.name.c_str() : MAKEINTRESOURCEW(name.id);
            // FindResourceW takes the name before the type, FindResourceExW below the type before
            // the name.
            HRSRC picked = FindResourceW(module, nameKey, typeKey);
            for (size_t i = first; picked != nullptr && i < end; ++i) {
                // Within one module the same handle means the same resource, so the match tells
                // which language the loader picked.
                if (FindResourceExW(module, typeKey, nameKey, entries[i].language) == picked) {
                    // Moves entry i to the front and keeps the order of the others: languages A,
                    // B, C with C picked become C, A, B. The loop must end right after, since
                    // typeKey and nameKey may point into a string that has just moved.
                    std::rotate(entries.begin() + static_cast<std::ptrdiff_t>(first),
                                entries.begin() + static_cast<std::ptrdiff_t>(i),
                                entries.begin() + static_cast<std::ptrdiff_t>(i) + 1);
                    break;
                }
            }
        }
        first = end;
    }
}

void KelRmCheckResourceData(const std::wstring& path, const std::string& fileBytes)
{
    std::vector<KelRmResourceEntry> entries;
    try {
        entries = KelRmReadResources(fileBytes);
    } catch (const KelRmImageError& e) {
        throw KelRmToolError{path, e.reason};
    }
    for (const KelRmResourceEntry& e : entries) {
        try {
            // The texts are dropped; the call is made for the error it throws on damaged data.
            KelRmTextsOf(e);
        } catch (const KelRmToolError& error) {
            // The inner error has no path, so it is thrown again with the path and the place, as
            // in "dialog 100 (language 1031): ...".
            throw KelRmToolError{path, KelRmResourceGroup(e.type, e.name) + L" (language " +
                                           KelRmNumber(static_cast<long long>(e.language)) + L"): " + error.reason};
        }
    }
}

const std::vector<WORD>& KelRmTextTypes()
{
    // Filled on the first call and kept, so the returned reference stays valid.
    static const std::vector<WORD> types = [] {
        std::vector<WORD> walked;
        for (const KelRmResourceKind& kind : KelRmResourceKinds()) {
            if (kind.walk != nullptr)
                walked.push_back(kind.typeId);
        }
        return walked;
    }();
    return types;
}

KelRmDllTexts KelRmReadDllTexts(const std::wstring& path, bool required)
{
    KelRmResourceImage image(path);
    KelRmDllTexts texts;
    texts.hasStrings = image.HasStringTable();
    if (texts.hasStrings)
        texts.strings = image.ReadStrings();
    texts.entries = KelRmReadResourceEntries(image, KelRmTextTypes());
    texts.record = KelRmReadSourceRecord(image);
    texts.version = KelRmImageVersion(image);
    // A single resource with a text walk, such as a version resource, is enough to satisfy
    // required.
    if (required && !texts.hasStrings && texts.entries.empty())
        throw KelRmToolError{path, L"has no string table"};
    return texts;
}

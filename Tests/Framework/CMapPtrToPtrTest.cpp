/*
 * Checks the typed pointer map against std::map through insertion, removal, overwriting and
 * iteration, and checks that the hash functions spread their values. Keys are addresses of
 * elements in vectors that are sized once, so they stay valid for the whole test. The hash tests
 * count distinct results in sets, both of full hashes and of remainders that stand for buckets.
 */
#include <KelFramework.h>

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>
#include <vector>

namespace {

struct Item
{
    int n;
};

using ItemMap = CTypedPtrMap<CMapPtrToPtr, Item*, std::wstring*>;

}  // namespace

// Many insertions and removals through a small block size, checked against a
// standard map after every phase.
TEST(CTypedPtrMap, ManyInsertsAndRemovalsWithSmallBlocks)
{
    std::vector<Item> items(2000);
    std::vector<std::wstring> names(items.size());
    // The block size sets how many nodes are allocated at a time, so 2000 entries need several
    // hundred blocks.
    ItemMap map(3);
    std::map<Item*, std::wstring*> model;

    // Compares the map with the model in both directions: a lookup of each item, present or not,
    // then a full iteration. A failed ASSERT leaves only this lambda, not the test.
    auto check = [&] {
        ASSERT_EQ(static_cast<INT_PTR>(model.size()), map.GetCount());
        for (size_t i = 0; i < items.size(); ++i) {
            std::wstring* pValue = nullptr;
            auto it = model.find(&items[i]);
            // The double negation turns the BOOL into a bool, so a nonzero value other than 1
            // still compares as true.
            ASSERT_EQ(it != model.end(), !!map.Lookup(&items[i], pValue)) << i;
            if (it != model.end()) {
                ASSERT_EQ(it->second, pValue) << i;
            }
        }
        std::map<Item*, std::wstring*> seen;
        POSITION pos = map.GetStartPosition();
        while (pos != nullptr) {
            Item* pKey = nullptr;
            std::wstring* pValue = nullptr;
            map.GetNextAssoc(pos, pKey, pValue);
            // emplace reports false for a key already seen, so an iteration that returns a node
            // twice is caught.
            ASSERT_TRUE(seen.emplace(pKey, pValue).second) << "a key came twice";
        }
        ASSERT_EQ(model, seen);
    };

    for (size_t i = 0; i < items.size(); ++i) {
        map.SetAt(&items[i], &names[i]);
        model[&items[i]] = &names[i];
    }
    check();
    for (size_t i = 0; i < items.size(); i += 2) {
        EXPECT_TRUE(map.RemoveKey(&items[i]));
        model.erase(&items[i]);
    }
    EXPECT_FALSE(map.RemoveKey(&items[0])) << "already removed";
    check();
    // Reuse freed nodes, overwrite some values.
    for (size_t i = 0; i < items.size(); i += 4) {
        // Index i is even and was removed above, so this inserts again, while i + 1 is odd and
        // still present, so SetAt overwrites it. The count goes from 1000 to 1500.
        map[&items[i]] = &names[0];
        model[&items[i]] = &names[0];
        map.SetAt(&items[i + 1], &names[1]);
        model[&items[i + 1]] = &names[1];
    }
    check();
    map.RemoveAll();
    model.clear();
    EXPECT_TRUE(map.IsEmpty());
    check();
    map.SetAt(&items[5], &names[5]);
    model[&items[5]] = &names[5];
    check();
}

TEST(CTypedPtrMap, IndexInsertsNullAndLookupLeavesTheOutputAlone)
{
    ItemMap map(1);
    Item a{1};
    std::wstring s(L"s");
    std::wstring* pValue = &s;
    EXPECT_FALSE(map.Lookup(&a, pValue));
    EXPECT_EQ(&s, pValue);
    // Indexing a missing key inserts it with a null value, which is why the count becomes 1;
    // Lookup does not insert.
    EXPECT_EQ(nullptr, map[&a]);
    EXPECT_EQ(1, map.GetCount());
    map[&a] = &s;
    EXPECT_TRUE(map.Lookup(&a, pValue));
    EXPECT_EQ(&s, pValue);
    EXPECT_TRUE(map.Lookup(&a, pValue));
    EXPECT_FALSE(map.RemoveKey(nullptr));
}

TEST(CTypedPtrMap, RemovingTheElementJustReturnedKeepsIterating)
{
    std::vector<Item> items(100);
    CTypedPtrMap<CMapPtrToPtr, Item*, Item*> map(4);
    for (Item& item : items)
        map.SetAt(&item, &item);
    std::set<Item*> seen;
    POSITION pos = map.GetStartPosition();
    while (pos != nullptr) {
        Item* pKey;
        Item* pValue;
        // pos already refers to the next element when the call returns, so the returned key can be
        // removed without breaking the iteration.
        map.GetNextAssoc(pos, pKey, pValue);
        EXPECT_EQ(pKey, pValue);
        seen.insert(pKey);
        EXPECT_TRUE(map.RemoveKey(pKey));
    }
    EXPECT_EQ(items.size(), seen.size());
    EXPECT_TRUE(map.IsEmpty());
    EXPECT_EQ(nullptr, map.GetStartPosition());
}

TEST(HashKey, TextsHashByTheirCharacters)
{
    wchar_t buffer[] = L"Layer";
    std::wstring other = L"Layer";
    EXPECT_EQ(HashKey<LPCWSTR>(buffer), HashKey<LPCWSTR>(other.c_str()));
    // A null pointer hashes like an empty text instead of being read.
    EXPECT_EQ(HashKey<LPCWSTR>(L""), HashKey<LPCWSTR>(nullptr));

    // Similar keys spread over the buckets of a small table.
    std::set<UINT> hashes;
    std::set<UINT> buckets;
    for (int i = 0; i < 1000; ++i) {
        std::wstring key = L"Key" + std::to_wstring(i);
        UINT h = HashKey<LPCWSTR>(key.c_str());
        hashes.insert(h);
        buckets.insert(h % 17);
    }
    // No two of these 1000 keys share a hash. That holds for this set of keys, not for texts in
    // general.
    EXPECT_EQ(1000u, hashes.size());
    EXPECT_EQ(17u, buckets.size());
}

TEST(HashKey, NeighbouringPointersAndIntegersSpread)
{
    std::vector<int> ints(1000);
    std::set<UINT> pointerHashes, intHashes, mapHashes;
    CMapPtrToPtr map;
    for (int i = 0; i < 1000; ++i) {
        // Neighbouring ints lie 4 bytes apart. A hash that dropped the low four address bits would
        // leave about 250 different values here.
        pointerHashes.insert(HashKey(&ints[i]));
        intHashes.insert(HashKey(i) % 97);
        // This is the map's own member function, tested separately from the HashKey template used
        // above.
        mapHashes.insert(map.HashKey(&ints[i]) % 97);
    }
    EXPECT_EQ(1000u, pointerHashes.size());
    EXPECT_EQ(97u, intHashes.size());
    EXPECT_EQ(97u, mapHashes.size());
}

/*
 * A hash table from pointer to pointer with chained collisions. Nodes are cut from larger blocks
 * and move between the bucket chains and a free list. The table is allocated late, so a null
 * m_pHashTable means an empty map, and operator[] creates it and enlarges it as elements arrive.
 * Removing the last element releases the table and the blocks through RemoveAll.
 */
#include "KelFrameworkMap.h"

#include <cstdlib>
#include <cstring>

namespace {
constexpr UINT kDefaultHashTableSize = 17;
constexpr UINT kMaxHashTableSize = 0x01000000;
}  // namespace

// Nothing is allocated yet. A block size of zero or less becomes 10, because NewAssoc needs at
// least one node in each block.
CMapPtrToPtr::CMapPtrToPtr(INT_PTR nBlockSize)
    : m_pHashTable(nullptr), m_nHashTableSize(kDefaultHashTableSize), m_nCount(0), m_pFreeList(nullptr),
      m_pBlocks(nullptr), m_nBlockSize(nBlockSize > 0 ? nBlockSize : 10)
{}

CMapPtrToPtr::~CMapPtrToPtr()
{
    RemoveAll();
}

UINT CMapPtrToPtr::HashKey(void* key) const
{
    // Multiplicative mixing: keys that differ only in their low bits (small
    // objects side by side) or only in their high bits spread all the same.
    ULONGLONG k = reinterpret_cast<UINT_PTR>(key);
    // Carries in a product run upwards, so its low half would ignore the high bits of the key. The
    // upper 32 bits depend on low and high key bits alike.
    return static_cast<UINT>((k * 0x9E3779B97F4A7C15ull) >> 32);
}

void CMapPtrToPtr::InitHashTable(UINT hashSize, BOOL bAllocNow)
{
    if (m_nCount != 0)
        return;  // only an empty map may change its table
    if (hashSize < 3)
        hashSize = 3;
    if (hashSize > kMaxHashTableSize)
        hashSize = kMaxHashTableSize;
    free(m_pHashTable);
    m_pHashTable = nullptr;
    // The size is kept even without an allocation: operator[] later creates the table with it. If
    // the allocation below fails, the map is still a valid empty one.
    m_nHashTableSize = hashSize;
    if (bAllocNow) {
        m_pHashTable = static_cast<CAssoc**>(calloc(hashSize, sizeof(CAssoc*)));
        if (m_pHashTable == nullptr)
            AfxThrowMemoryException();
    }
}

void CMapPtrToPtr::RemoveAll()
{
    // Nodes lie inside the blocks and are not freed singly. What keys and values point to is left
    // alone, and m_nHashTableSize stays, so a refilled map starts at the size it had reached.
    free(m_pHashTable);
    m_pHashTable = nullptr;
    m_nCount = 0;
    m_pFreeList = nullptr;
    while (m_pBlocks != nullptr) {
        CBlock* pNext = m_pBlocks->pNext;
        free(m_pBlocks);
        m_pBlocks = pNext;
    }
}

CMapPtrToPtr::CAssoc* CMapPtrToPtr::NewAssoc()
{
    if (m_pFreeList == nullptr) {
        // One block of m_nBlockSize nodes, threaded onto the free list.
        size_t nBytes = sizeof(CBlock) + static_cast<size_t>(m_nBlockSize) * sizeof(CAssoc);
        auto* pBlock = static_cast<CBlock*>(malloc(nBytes));
        if (pBlock == nullptr)
            AfxThrowMemoryException();
        pBlock->pNext = m_pBlocks;
        m_pBlocks = pBlock;
        auto* pNodes = reinterpret_cast<CAssoc*>(pBlock + 1);
        // Threading from the last node to the first makes the free list hand them out in address
        // order.
        for (INT_PTR i = m_nBlockSize - 1; i >= 0; --i) {
            pNodes[i].pNext = m_pFreeList;
            m_pFreeList = &pNodes[i];
        }
    }
    CAssoc* pAssoc = m_pFreeList;
    m_pFreeList = pAssoc->pNext;
    ++m_nCount;
    // Apart from being counted, the node is not set up: the caller must fill in its hash, key,
    // value and link.
    return pAssoc;
}

void CMapPtrToPtr::FreeAssoc(CAssoc* pAssoc)
{
    // The node must already be out of its chain, and the caller must not use it afterwards, since
    // the last removal frees its block.
    pAssoc->pNext = m_pFreeList;
    m_pFreeList = pAssoc;
    // The last element gone: give the blocks back, as RemoveAll would.
    if (--m_nCount == 0)
        RemoveAll();
}

CMapPtrToPtr::CAssoc* CMapPtrToPtr::GetAssocAt(void* key, UINT& nHashBucket, UINT& nHashValue) const
{
    // Both results are set even when the key is absent, because operator[] uses the hash to
    // insert.
    nHashValue = HashKey(key);
    nHashBucket = nHashValue % m_nHashTableSize;
    if (m_pHashTable == nullptr)
        return nullptr;
    for (CAssoc* p = m_pHashTable[nHashBucket]; p != nullptr; p = p->pNext) {
        if (p->nHashValue == nHashValue && p->key == key)
            return p;
    }
    return nullptr;
}

BOOL CMapPtrToPtr::Lookup(void* key, void*& rValue) const
{
    UINT nBucket, nHash;
    CAssoc* p = GetAssocAt(key, nBucket, nHash);
    if (p == nullptr)
        return FALSE;
    rValue = p->value;
    return TRUE;
}

void CMapPtrToPtr::Rehash(UINT nNewSize)
{
    auto** pNew = static_cast<CAssoc**>(calloc(nNewSize, sizeof(CAssoc*)));
    if (pNew == nullptr)
        return;  // keep the old table: slower, still correct
    // Nodes are relinked, not copied, so references returned by operator[] stay valid. The stored
    // hash only needs a new remainder.
    for (UINT i = 0; i < m_nHashTableSize; ++i) {
        CAssoc* p = m_pHashTable[i];
        while (p != nullptr) {
            CAssoc* pNext = p->pNext;
            UINT nBucket = p->nHashValue % nNewSize;
            p->pNext = pNew[nBucket];
            pNew[nBucket] = p;
            p = pNext;
        }
    }
    free(m_pHashTable);
    m_pHashTable = pNew;
    m_nHashTableSize = nNewSize;
}

void*& CMapPtrToPtr::operator[](void* key)
{
    UINT nBucket, nHash;
    CAssoc* p = GetAssocAt(key, nBucket, nHash);
    if (p != nullptr)
        return p->value;

    if (m_pHashTable == nullptr) {
        InitHashTable(m_nHashTableSize);
    } else if (static_cast<UINT_PTR>(m_nCount) >= m_nHashTableSize && m_nHashTableSize < kMaxHashTableSize) {
        // Keep the chains short as the map fills.
        Rehash(m_nHashTableSize * 2 + 1);
    }
    // Computed again because the table may have grown since the search: hash 40 is in bucket 6 of
    // 17 but in bucket 5 of 35.
    nBucket = nHash % m_nHashTableSize;
    // If this throws, no chain has been changed yet.
    p = NewAssoc();
    p->nHashValue = nHash;
    p->key = key;
    p->value = nullptr;
    p->pNext = m_pHashTable[nBucket];
    m_pHashTable[nBucket] = p;
    return p->value;
}

BOOL CMapPtrToPtr::RemoveKey(void* key)
{
    if (m_pHashTable == nullptr)
        return FALSE;
    UINT nHash = HashKey(key);
    // ppPrev is the link that leads to p, either the bucket head or the previous node's pNext, so
    // the first node needs no special case.
    CAssoc** ppPrev = &m_pHashTable[nHash % m_nHashTableSize];
    for (CAssoc* p = *ppPrev; p != nullptr; ppPrev = &p->pNext, p = p->pNext) {
        if (p->nHashValue == nHash && p->key == key) {
            *ppPrev = p->pNext;
            // The loop must end here: FreeAssoc may have released the table and this node.
            FreeAssoc(p);
            return TRUE;
        }
    }
    return FALSE;
}

void CMapPtrToPtr::GetNextAssoc(POSITION& rNextPosition, void*& rKey, void*& rValue) const
{
    // A position is the address of the node itself, or the start marker handled below.
    CAssoc* pAssoc = reinterpret_cast<CAssoc*>(rNextPosition);
    if (pAssoc == nullptr || m_pHashTable == nullptr) {
        rNextPosition = nullptr;
        return;
    }
    if (rNextPosition == BEFORE_START_POSITION) {
        pAssoc = nullptr;
        for (UINT i = 0; i < m_nHashTableSize && pAssoc == nullptr; ++i)
            pAssoc = m_pHashTable[i];
        if (pAssoc == nullptr) {
            rNextPosition = nullptr;
            return;
        }
    }
    // Find the next element now, so that the caller may remove this one.
    CAssoc* pNext = pAssoc->pNext;
    for (UINT i = pAssoc->nHashValue % m_nHashTableSize + 1; pNext == nullptr && i < m_nHashTableSize; ++i)
        pNext = m_pHashTable[i];
    // This is now the address of the following node, so removing that element instead of the
    // returned one leaves the position dangling. Null ends the walk.
    rNextPosition = reinterpret_cast<POSITION>(pNext);
    rKey = pAssoc->key;
    rValue = pAssoc->value;
}

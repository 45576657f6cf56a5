// CMapPtrToPtr: a hash map from void* to void*, and CTypedPtrMap, the typed
// face over it for pointer (or pointer-sized) keys and values.
//
// Nodes are taken from blocks of nBlockSize nodes each; a removed node goes
// back to a free list for the next insertion, and the blocks are released
// when the map becomes empty (RemoveAll, the last RemoveKey, the destructor).
// The bucket table is made on the first insertion and grows as the map does.
// The order of iteration is unspecified; changing the map while iterating
// invalidates the position (except RemoveKey of the key just returned).
#pragma once

#include "KelFrameworkException.h"

#include <type_traits>

// An opaque iteration position; null means no more elements.
struct KelFwPosition;
typedef KelFwPosition* POSITION;
#define BEFORE_START_POSITION (reinterpret_cast<POSITION>(static_cast<INT_PTR>(-1)))

class KELFW_API CMapPtrToPtr
{
public:
    explicit CMapPtrToPtr(INT_PTR nBlockSize = 10);
    ~CMapPtrToPtr();

    CMapPtrToPtr(const CMapPtrToPtr&) = delete;
    CMapPtrToPtr& operator=(const CMapPtrToPtr&) = delete;

    INT_PTR GetCount() const { return m_nCount; }
    INT_PTR GetSize() const { return m_nCount; }
    BOOL IsEmpty() const { return m_nCount == 0; }

    // TRUE and rValue set when key is in the map; rValue untouched otherwise.
    BOOL Lookup(void* key, void*& rValue) const;
    // The value of key, inserted as null when key was not there.
    void*& operator[](void* key);
    void SetAt(void* key, void* newValue) { (*this)[key] = newValue; }
    // TRUE when key was there and is removed.
    BOOL RemoveKey(void* key);
    void RemoveAll();

    // The first position, null for an empty map.
    POSITION GetStartPosition() const { return m_nCount == 0 ? nullptr : BEFORE_START_POSITION; }
    // Sets rKey and rValue to the element at rNextPosition and moves it on
    // (null after the last element).
    void GetNextAssoc(POSITION& rNextPosition, void*& rKey, void*& rValue) const;

    UINT GetHashTableSize() const { return m_nHashTableSize; }
    // Sets the number of buckets of an empty map (rounded up to a useful size).
    void InitHashTable(UINT hashSize, BOOL bAllocNow = TRUE);
    UINT HashKey(void* key) const;

private:
    struct CAssoc
    {
        CAssoc* pNext;
        UINT nHashValue;
        void* key;
        void* value;
    };
    struct CBlock
    {
        CBlock* pNext;
    };

    CAssoc* NewAssoc();
    void FreeAssoc(CAssoc* pAssoc);
    CAssoc* GetAssocAt(void* key, UINT& nHashBucket, UINT& nHashValue) const;
    void Rehash(UINT nNewSize);

    CAssoc** m_pHashTable;
    UINT m_nHashTableSize;
    INT_PTR m_nCount;
    CAssoc* m_pFreeList;
    CBlock* m_pBlocks;
    INT_PTR m_nBlockSize;
};

namespace KelFwDetail {
template <typename T>
inline void* ToMapPtr(T value)
{
    static_assert(sizeof(T) <= sizeof(void*), "a map element must fit in a pointer");
    if constexpr (std::is_pointer<T>::value) {
        return const_cast<void*>(static_cast<const volatile void*>(value));
    } else {
        return reinterpret_cast<void*>(static_cast<UINT_PTR>(value));
    }
}
template <typename T>
inline T FromMapPtr(void* p)
{
    if constexpr (std::is_pointer<T>::value) {
        return static_cast<T>(p);
    } else {
        return static_cast<T>(reinterpret_cast<UINT_PTR>(p));
    }
}
}  // namespace KelFwDetail

// The typed operations of BASE_CLASS (CMapPtrToPtr) for keys of type KEY and
// values of type VALUE, both pointers (or integers no wider than a pointer).
template <class BASE_CLASS, class KEY, class VALUE>
class CTypedPtrMap : public BASE_CLASS
{
    static_assert(std::is_pointer<VALUE>::value || std::is_integral<VALUE>::value, "values are pointers");

public:
    explicit CTypedPtrMap(INT_PTR nBlockSize = 10) : BASE_CLASS(nBlockSize) {}

    BOOL Lookup(KEY key, VALUE& rValue) const
    {
        void* pValue = nullptr;
        if (!BASE_CLASS::Lookup(KelFwDetail::ToMapPtr(key), pValue))
            return FALSE;
        rValue = KelFwDetail::FromMapPtr<VALUE>(pValue);
        return TRUE;
    }
    VALUE& operator[](KEY key)
    {
        static_assert(std::is_pointer<VALUE>::value, "operator[] needs pointer values");
        return reinterpret_cast<VALUE&>(BASE_CLASS::operator[](KelFwDetail::ToMapPtr(key)));
    }
    void SetAt(KEY key, VALUE newValue)
    {
        BASE_CLASS::SetAt(KelFwDetail::ToMapPtr(key), KelFwDetail::ToMapPtr(newValue));
    }
    BOOL RemoveKey(KEY key) { return BASE_CLASS::RemoveKey(KelFwDetail::ToMapPtr(key)); }
    void GetNextAssoc(POSITION& rPosition, KEY& rKey, VALUE& rValue) const
    {
        void* pKey = nullptr;
        void* pValue = nullptr;
        BASE_CLASS::GetNextAssoc(rPosition, pKey, pValue);
        rKey = KelFwDetail::FromMapPtr<KEY>(pKey);
        rValue = KelFwDetail::FromMapPtr<VALUE>(pValue);
    }
};

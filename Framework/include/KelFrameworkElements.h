// The element functions that the framework's collections call by name:
// HashKey (the hash of a map key), CompareElements (equality of two elements)
// and SerializeElements (an array of elements through an archive). A module
// specialises them for its own element types.
#pragma once

#include "KelFrameworkArchive.h"

#include <type_traits>

// Keys that are integers or pointers hash by their bits.
template <class ARG_KEY>
inline UINT HashKey(ARG_KEY key)
{
    using Key = std::remove_cv_t<std::remove_reference_t<ARG_KEY>>;
    static_assert(std::is_integral<Key>::value || std::is_pointer<Key>::value || std::is_enum<Key>::value,
                  "HashKey needs a specialisation for this key type");
    ULONGLONG k;
    if constexpr (std::is_pointer<Key>::value) {
        k = reinterpret_cast<UINT_PTR>(key);
    } else {
        k = static_cast<ULONGLONG>(key);
    }
    // Multiplicative mixing, so that keys differing in low or high bits only
    // still spread over the buckets.
    return static_cast<UINT>((k * 0x9E3779B97F4A7C15ull) >> 32);
}

// Texts hash by their characters up to the NUL (FNV-1a over the code units),
// so equal texts give equal hashes wherever they are stored. A null text
// hashes as the empty one.
template <>
inline UINT HashKey<LPCWSTR>(LPCWSTR key)
{
    UINT nHash = 2166136261u;
    if (key != nullptr) {
        for (; *key; ++key) {
            nHash ^= static_cast<UINT>(static_cast<unsigned short>(*key));
            nHash *= 16777619u;
        }
    }
    return nHash;
}

template <>
inline UINT HashKey<LPCSTR>(LPCSTR key)
{
    UINT nHash = 2166136261u;
    if (key != nullptr) {
        for (; *key; ++key) {
            nHash ^= static_cast<UINT>(static_cast<unsigned char>(*key));
            nHash *= 16777619u;
        }
    }
    return nHash;
}

template <class TYPE, class ARG_TYPE>
inline BOOL CompareElements(const TYPE* pElement1, const ARG_TYPE* pElement2)
{
    return *pElement1 == *pElement2 ? TRUE : FALSE;
}

// Plain values are written as their bytes; other types through their archive
// operators, one after another. A null array with a count raises
// CInvalidArgException*; a short read raises CArchiveException* endOfFile.
template <class TYPE>
void SerializeElements(CArchive& ar, TYPE* pElements, INT_PTR nCount)
{
    if (nCount == 0)
        return;
    if (pElements == nullptr || nCount < 0)
        AfxThrowInvalidArgException();
    if constexpr (std::is_trivially_copyable<TYPE>::value) {
        // In steps that a UINT byte count can carry.
        constexpr UINT_PTR kMaxStep = 0x7FFFFFFF / sizeof(TYPE);
        BYTE* p = reinterpret_cast<BYTE*>(pElements);
        UINT_PTR nLeft = static_cast<UINT_PTR>(nCount);
        while (nLeft > 0) {
            UINT_PTR n = nLeft < kMaxStep ? nLeft : kMaxStep;
            UINT nBytes = static_cast<UINT>(n * sizeof(TYPE));
            if (ar.IsStoring())
                ar.Write(p, nBytes);
            else
                ar.ReadExact(p, nBytes);
            p += nBytes;
            nLeft -= n;
        }
    } else {
        for (INT_PTR i = 0; i < nCount; ++i) {
            if (ar.IsStoring())
                ar << pElements[i];
            else
                ar >> pElements[i];
        }
    }
}

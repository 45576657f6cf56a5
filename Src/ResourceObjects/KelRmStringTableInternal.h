// KelRmStringTable: where each string of one loaded DLL lies, kept per block
// of sixteen ids once a string of the block was asked for. A string table
// keeps its strings in blocks of sixteen counted texts, and the system's
// loader finds a block by a walk of the resource directory on every call: a
// module's strings are asked for again and again, so the walk is made once
// per block. The addresses point into the DLL's mapping: the table is
// forgotten with the DLL (its owner frees the DLL only after the table).
//
// Threads: lookups take no lock; a block is filled once, under the table's
// own mutex, and published with release order.
#pragma once

#include "KelRmLockInternal.h"

#include <windows.h>

#include <atomic>

class alignas(64) KelRmStringTable
{
public:
    // Where a table's texts come from when they are not simply its DLL's:
    // fills the sixteen texts of the block that starts at nFirst (a null
    // text or a length of 0 is an absent string). Called once per block,
    // under the table's fill mutex; the texts must live as long as the table.
    class Source
    {
    public:
        virtual void FillBlock(UINT nFirst, const wchar_t* pText[16], int nLength[16]) = 0;

    protected:
        ~Source() = default;
    };

    explicit KelRmStringTable(HMODULE hModule, Source* pSource = nullptr) : m_hModule(hModule), m_pSource(pSource) {}
    ~KelRmStringTable();
    KelRmStringTable(const KelRmStringTable&) = delete;
    KelRmStringTable& operator=(const KelRmStringTable&) = delete;

    // True, with the text (not terminated) and its length, when the DLL has
    // a non-empty string nID: what CString::LoadStringW would load from it.
    bool Find(UINT nID, const wchar_t** ppText, int* pnLength)
    {
        nID &= 0xFFFF;
        Page* pPage = m_pages[nID >> 10].load(std::memory_order_acquire);
        const Block* pBlock =
            pPage != nullptr ? pPage->blocks[(nID >> 4) & 63].load(std::memory_order_acquire) : nullptr;
        if (pBlock == nullptr) {
            pBlock = Fill(nID);
        }
        const int nLength = pBlock->length[nID & 15];
        *ppText = pBlock->text[nID & 15];
        *pnLength = nLength;
        return nLength != 0;
    }

    HMODULE GetModule() const { return m_hModule; }

private:
    // Each on cache lines of its own: the threads that read them must not
    // lose them to a write of a heap neighbour (a string's text, say).
    struct alignas(64) Block
    {
        const wchar_t* text[16];
        int length[16];
    };
    struct alignas(64) Page
    {
        std::atomic<const Block*> blocks[64];
    };
    // The block of nID, filled now if no thread filled it before; never null
    // (an empty block when out of memory, so that the string is not found).
    const Block* Fill(UINT nID);

    const HMODULE m_hModule;
    Source* const m_pSource;
    // 64 pages of 64 blocks of 16 ids: every 16-bit id.
    std::atomic<Page*> m_pages[64] = {};
    KelRmMutex m_fill;
};

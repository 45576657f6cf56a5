/*
 * Fills and frees the two-level table behind the lock-free lookup: a lookup that finds no block
 * comes here, takes the mutex, and creates and publishes what is missing.
 */
#include "KelRmStringTableInternal.h"

#include <KelFrameworkString.h>

#include <new>

// No lookup may still be running; the texts stay, since blocks only point at them.
KelRmStringTable::~KelRmStringTable()
{
    for (std::atomic<Page*>& page : m_pages) {
        Page* pPage = page.load(std::memory_order_relaxed);
        if (pPage == nullptr) {
            continue;
        }
        for (std::atomic<const Block*>& block : pPage->blocks) {
            delete block.load(std::memory_order_relaxed);
        }
        delete pPage;
    }
}

const KelRmStringTable::Block* KelRmStringTable::Fill(UINT nID)
{
    // Never stored in a slot, so after a failed allocation the next lookup tries again.
    static const Block s_empty = {};
    KelRmMutexGuard guard(m_fill);
    Page* pPage = m_pages[nID >> 10].load(std::memory_order_relaxed);
    if (pPage == nullptr) {
        pPage = new (std::nothrow) Page();
        if (pPage == nullptr) {
            return &s_empty;
        }
        m_pages[nID >> 10].store(pPage, std::memory_order_release);
    }
    std::atomic<const Block*>& slot = pPage->blocks[(nID >> 4) & 63];
    // Another thread may have filled the block between the caller's lock-free miss and this lock.
    if (const Block* pBlock = slot.load(std::memory_order_relaxed)) {
        return pBlock;
    }
    Block* pBlock = new (std::nothrow) Block();
    if (pBlock == nullptr) {
        return &s_empty;
    }
    // Id 4660 lies in page 4, block 35, which starts at id 4656.
    const UINT nFirst = nID & ~15u;
    if (m_pSource != nullptr) {
        m_pSource->FillBlock(nFirst, pBlock->text, pBlock->length);
        slot.store(pBlock, std::memory_order_release);
        return pBlock;
    }
    // The framework's lookup, id by id: it checks that each text lies inside
    // the mapping, as CString::LoadStringW relies on.
    for (UINT i = 0; i < 16; ++i) {
        const wchar_t* pText = nullptr;
        int nLength = 0;
        if (KelFwFindResourceString(m_hModule, nFirst + i, &pText, &nLength) && nLength > 0) {
            pBlock->text[i] = pText;
            pBlock->length[i] = nLength;
        }
    }
    // Stored last: a reader that sees the pointer also sees the finished texts and lengths.
    slot.store(pBlock, std::memory_order_release);
    return pBlock;
}

/*
 * Reads a message table into blocks of entries and writes it back. Parsing takes all block headers
 * first and then seeks to each block's entries, keeping the raw bytes beside the decoded text.
 * Building uses only the raw bytes, so a new text has to go through KelRmSetMessageText, which
 * replaces both.
 */
#include "Image/KelRmMessageTable.h"

namespace {

// The two WORDs before the text, length and flags; the stored length includes them.
const size_t kEntryHeader = 4;

// Flags other than the UTF-16 and UTF-8 values are decoded with codePage. Decoding stops at the
// first NUL, so padding never reaches the text.
std::wstring Decode(const KelRmBytes& raw, WORD flags, UINT codePage)
{
    if (flags == kKelRmMessageUnicode) {
        std::wstring text;
        for (size_t i = 0; i + 1 < raw.size(); i += 2) {
            wchar_t ch = static_cast<wchar_t>(raw[i] | (raw[i + 1] << 8));
            if (ch == 0)
                break;
            text += ch;
        }
        return text;
    }
    size_t n = 0;
    while (n < raw.size() && raw[n] != 0)
        ++n;
    if (n == 0)
        return std::wstring();
    UINT page = flags == kKelRmMessageUtf8 ? CP_UTF8 : codePage;
    // The first call only measures and the second converts. If the measuring fails, the text stays
    // empty.
    int count =
        MultiByteToWideChar(page, 0, reinterpret_cast<const char*>(raw.data()), static_cast<int>(n), nullptr, 0);
    std::wstring text(static_cast<size_t>(count > 0 ? count : 0), L'\0');
    if (count > 0)
        MultiByteToWideChar(page, 0, reinterpret_cast<const char*>(raw.data()), static_cast<int>(n), &text[0], count);
    return text;
}

}  // namespace

// Indexing works because entries holds one entry for each id from low to high. The pointer leads
// into the table and lasts only as long as its vectors are left alone.
KelRmMessageEntry* KelRmMessageTable::Find(DWORD id)
{
    for (Block& block : blocks) {
        if (id >= block.low && id <= block.high)
            return &block.entries[id - block.low];
    }
    return nullptr;
}

KelRmMessageTable KelRmParseMessageTable(const void* data, size_t size, UINT codePage)
{
    KelRmByteReader in(static_cast<const BYTE*>(data), size, L"message table");
    KelRmMessageTable table;
    DWORD count = in.Dword();
    // A block header takes 12 bytes. Dividing what is left avoids the overflow that count * 12
    // could have.
    if (count > in.Left() / 12)
        in.Fail(L"the table counts " + std::to_wstring(count) + L" blocks that the data cannot hold");
    struct Header
    {
        DWORD low, high, offset;
    };
    // All headers are read before any entry, because Seek moves the one read position away from
    // them.
    std::vector<Header> headers;
    for (DWORD i = 0; i < count; ++i) {
        Header h;
        h.low = in.Dword();
        h.high = in.Dword();
        h.offset = in.Dword();
        if (h.high < h.low)
            in.Fail(L"a block's ids run backwards");
        // Each entry takes at least its header.
        if (h.high - h.low >= size / kEntryHeader)
            in.Fail(L"a block counts more entries than the data can hold");
        headers.push_back(h);
    }
    for (const Header& h : headers) {
        KelRmMessageTable::Block block;
        block.low = h.low;
        block.high = h.high;
        in.Seek(h.offset);
        // The end is tested inside the loop, since id <= h.high would always hold when high is
        // 0xFFFFFFFF.
        for (DWORD id = h.low;; ++id) {
            KelRmMessageEntry entry;
            entry.id = id;
            WORD length = in.Word();
            entry.flags = in.Word();
            if (length < kEntryHeader)
                in.Fail(L"an entry is shorter than its header");
            entry.raw = in.Bytes(length - kEntryHeader);
            entry.text = Decode(entry.raw, entry.flags, codePage);
            block.entries.push_back(std::move(entry));
            if (id == h.high)
                break;
        }
        table.blocks.push_back(std::move(block));
    }
    return table;
}

KelRmBytes KelRmBuildMessageTable(const KelRmMessageTable& table)
{
    KelRmByteWriter out;
    out.Dword(static_cast<DWORD>(table.blocks.size()));
    // Entries start after the count and all headers, at 4 + 2 * 12 = 28 for two blocks. Offsets
    // are computed anew in block order, and the second loop must write in that same order.
    size_t offset = 4 + table.blocks.size() * 12;
    for (const KelRmMessageTable::Block& block : table.blocks) {
        out.Dword(block.low);
        out.Dword(block.high);
        out.Dword(static_cast<DWORD>(offset));
        for (const KelRmMessageEntry& entry : block.entries)
            offset += kEntryHeader + entry.raw.size();
    }
    for (const KelRmMessageTable::Block& block : table.blocks) {
        for (const KelRmMessageEntry& entry : block.entries) {
            out.Word(static_cast<WORD>(kEntryHeader + entry.raw.size()));
            out.Word(entry.flags);
            out.Bytes(entry.raw);
        }
    }
    return out.Take();
}

void KelRmSetMessageText(KelRmMessageEntry& entry, const std::wstring& text)
{
    KelRmByteWriter out;
    // An entry's length is a WORD: a text too long for one is cut, never wrapped.
    const size_t maxUnits = (0xFFFC - kEntryHeader) / 2 - 1;
    out.String(text.size() > maxUnits ? text.substr(0, maxUnits) : text);
    out.Align(4);
    entry.flags = kKelRmMessageUnicode;
    entry.raw = out.Take();
    entry.text = text.size() > maxUnits ? text.substr(0, maxUnits) : text;
}

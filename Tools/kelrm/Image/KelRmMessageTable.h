// The binary form of a message table: a count of blocks, each block a range
// of ids (low, high) and the offset of its entries; each entry its length
// (header and padding included), its flags (0 ANSI, 1 UTF-16, 2 UTF-8) and
// its NUL-terminated text. Entries keep their bytes until their text is
// replaced, so that building a parsed table gives back its bytes.
#pragma once

#include "Image/KelRmResourceBytes.h"

#include <string>
#include <vector>

struct KelRmMessageEntry
{
    DWORD id = 0;
    WORD flags = 0;
    KelRmBytes raw;     // the text's bytes as stored, terminator and padding included
    std::wstring text;  // decoded, up to the terminator
};

struct KelRmMessageTable
{
    struct Block
    {
        DWORD low = 0;
        DWORD high = 0;
        std::vector<KelRmMessageEntry> entries;  // high - low + 1 of them
    };
    std::vector<Block> blocks;

    KelRmMessageEntry* Find(DWORD id);
};

const WORD kKelRmMessageAnsi = 0;
const WORD kKelRmMessageUnicode = 1;
const WORD kKelRmMessageUtf8 = 2;

// ANSI entries are decoded with codePage (the resource language's). Throws
// KelRmToolError{"", reason with offset} on a block whose range is reversed
// or larger than the data could hold, an entry shorter than its header or
// running past the end.
KelRmMessageTable KelRmParseMessageTable(const void* data, size_t size, UINT codePage);
KelRmBytes KelRmBuildMessageTable(const KelRmMessageTable& table);

// Replaces an entry's text; it is then stored as UTF-16, whatever it was,
// so that no character of a translation is lost to a code page.
void KelRmSetMessageText(KelRmMessageEntry& entry, const std::wstring& text);

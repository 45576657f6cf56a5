#include "Image/KelRmResourceBytes.h"

#include "Text/KelRmToolText.h"

#include <cstring>

// The path is left empty, since the reader knows only the kind of resource. For a field that does
// not fit, the offset is where that field starts.
void KelRmByteReader::Fail(const std::wstring& reason) const
{
    throw KelRmToolError{L"", std::wstring(m_what) + L": " + reason + L" at offset " +
                                  KelRmNumber(static_cast<long long>(m_pos))};
}

void KelRmByteReader::Need(size_t count) const
{
    // The subtraction cannot wrap: Align and Seek keep m_pos at or below m_size, and reads advance
    // only after this check.
    if (count > m_size - m_pos)
        Fail(L"the data ends early");
}

BYTE KelRmByteReader::Byte()
{
    Need(1);
    return m_data[m_pos++];
}

WORD KelRmWordAt(const void* data, size_t at)
{
    WORD value;
    std::memcpy(&value, static_cast<const BYTE*>(data) + at, sizeof value);
    return value;
}

DWORD KelRmDwordAt(const void* data, size_t at)
{
    DWORD value;
    std::memcpy(&value, static_cast<const BYTE*>(data) + at, sizeof value);
    return value;
}

void KelRmPutWordAt(void* data, size_t at, WORD value)
{
    std::memcpy(static_cast<BYTE*>(data) + at, &value, sizeof value);
}

void KelRmPutDwordAt(void* data, size_t at, DWORD value)
{
    std::memcpy(static_cast<BYTE*>(data) + at, &value, sizeof value);
}

WORD KelRmByteReader::Word()
{
    Need(2);
    const WORD value = KelRmWordAt(m_data, m_pos);
    m_pos += 2;
    return value;
}

DWORD KelRmByteReader::Dword()
{
    Need(4);
    const DWORD value = KelRmDwordAt(m_data, m_pos);
    m_pos += 4;
    return value;
}

std::wstring KelRmByteReader::String()
{
    std::wstring text;
    for (;;) {
        if (Left() < 2)
            Fail(L"a text has no terminator");
        wchar_t ch = static_cast<wchar_t>(Word());
        if (ch == 0)
            return text;
        text += ch;
    }
}

// The first WORD is looked at without being consumed, because unless it is 0xFFFF it is already
// the first character of the name.
KelRmNameOrId KelRmByteReader::NameOrId()
{
    Need(2);
    WORD first;
    std::memcpy(&first, m_data + m_pos, 2);
    if (first == 0xFFFF) {
        m_pos += 2;
        return KelRmNameOrId::Id(Word());
    }
    return KelRmNameOrId::Name(String());
}

KelRmBytes KelRmByteReader::Bytes(size_t count)
{
    Need(count);
    KelRmBytes bytes(m_data + m_pos, m_data + m_pos + count);
    m_pos += count;
    return bytes;
}

void KelRmByteReader::Align(size_t alignment)
{
    // Rounds up: position 10 aligned to 4 gives 12, or 11 if the data ends there.
    size_t next = (m_pos + alignment - 1) / alignment * alignment;
    m_pos = next < m_size ? next : m_size;
}

void KelRmByteReader::Seek(size_t offset)
{
    // An offset equal to the size is accepted; the next read then fails.
    if (offset > m_size)
        Fail(L"an offset (" + KelRmNumber(static_cast<long long>(offset)) + L") lies past the end");
    m_pos = offset;
}

// Low byte first, the order in which the reader's memcpy takes a WORD on Windows.
void KelRmByteWriter::Word(WORD value)
{
    m_data.push_back(static_cast<BYTE>(value & 0xFF));
    m_data.push_back(static_cast<BYTE>(value >> 8));
}

void KelRmByteWriter::Dword(DWORD value)
{
    Word(static_cast<WORD>(value & 0xFFFF));
    Word(static_cast<WORD>(value >> 16));
}

void KelRmByteWriter::String(const std::wstring& text)
{
    for (wchar_t ch : text)
        Word(static_cast<WORD>(ch));
    Word(0);
}

void KelRmByteWriter::NameOrId(const KelRmNameOrId& value)
{
    if (value.isId) {
        Word(0xFFFF);
        Word(value.id);
    } else {
        String(value.name);
    }
}

void KelRmByteWriter::Align(size_t alignment)
{
    while (m_data.size() % alignment != 0)
        m_data.push_back(0);
}

void KelRmByteWriter::PatchWord(size_t offset, WORD value)
{
    KelRmPutWordAt(m_data.data(), offset, value);
}

void KelRmByteWriter::PatchDword(size_t offset, DWORD value)
{
    KelRmPutDwordAt(m_data.data(), offset, value);
}

std::wstring KelRmNameOrIdText(const KelRmNameOrId& value)
{
    return value.isId ? KelRmNumber(value.id) : value.name;
}

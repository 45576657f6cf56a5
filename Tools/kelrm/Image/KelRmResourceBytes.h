// Reading and writing the binary forms of resources. Every reader checks each
// field against the end of the data before it reads it, so a damaged resource
// ends in a KelRmToolError naming the offset, never in a read past the data;
// the writer pads with zeros exactly where the loader expects alignment.
#pragma once

#include <windows.h>

#include <cstddef>
#include <string>
#include <vector>

typedef std::vector<BYTE> KelRmBytes;

// A name or an ordinal, as resources store them: 0xFFFF followed by a
// number, or a NUL-terminated UTF-16 string. An empty string is the "none"
// of a dialog's menu and class (a single 0x0000).
struct KelRmNameOrId
{
    bool isId = false;
    WORD id = 0;
    std::wstring name;

    static KelRmNameOrId Id(WORD value)
    {
        KelRmNameOrId n;
        n.isId = true;
        n.id = value;
        return n;
    }
    static KelRmNameOrId Name(const std::wstring& value)
    {
        KelRmNameOrId n;
        n.name = value;
        return n;
    }
    bool IsNone() const { return !isId && name.empty(); }
    bool operator==(const KelRmNameOrId& o) const { return isId == o.isId && id == o.id && name == o.name; }
    bool operator!=(const KelRmNameOrId& o) const { return !(*this == o); }
};

// The little-endian WORD or DWORD at offset at of data, which the caller has
// checked holds it; and the same written over what is there.
WORD KelRmWordAt(const void* data, size_t at);
DWORD KelRmDwordAt(const void* data, size_t at);
void KelRmPutWordAt(void* data, size_t at, WORD value);
void KelRmPutDwordAt(void* data, size_t at, DWORD value);

class KelRmByteReader
{
public:
    // what names the resource in errors ("dialog", "menu", ...).
    KelRmByteReader(const BYTE* data, size_t size, const wchar_t* what) : m_data(data), m_size(size), m_what(what) {}

    size_t Offset() const { return m_pos; }
    size_t Size() const { return m_size; }
    size_t Left() const { return m_size - m_pos; }
    bool AtEnd() const { return m_pos >= m_size; }

    BYTE Byte();
    WORD Word();
    DWORD Dword();
    short Short() { return static_cast<short>(Word()); }
    // A NUL-terminated UTF-16 string; the terminator is consumed.
    std::wstring String();
    KelRmNameOrId NameOrId();
    KelRmBytes Bytes(size_t count);
    // Skips to the next multiple of alignment (counted from the resource's
    // start); a resource may end without its last padding.
    void Align(size_t alignment);
    void Seek(size_t offset);

    // Throws KelRmToolError{"", "<what>: <reason> at offset N"}.
    [[noreturn]] void Fail(const std::wstring& reason) const;

private:
    void Need(size_t count) const;

    const BYTE* m_data;
    size_t m_size;
    const wchar_t* m_what;
    size_t m_pos = 0;
};

class KelRmByteWriter
{
public:
    void Byte(BYTE value) { m_data.push_back(value); }
    void Word(WORD value);
    void Dword(DWORD value);
    void Short(short value) { Word(static_cast<WORD>(value)); }
    // The string and its terminator.
    void String(const std::wstring& text);
    void NameOrId(const KelRmNameOrId& value);
    void Bytes(const KelRmBytes& bytes) { m_data.insert(m_data.end(), bytes.begin(), bytes.end()); }
    void Align(size_t alignment);
    // Writes value at offset, over what is there (a length known only later).
    void PatchWord(size_t offset, WORD value);
    void PatchDword(size_t offset, DWORD value);

    size_t Offset() const { return m_data.size(); }
    const KelRmBytes& Data() const { return m_data; }
    KelRmBytes Take() { return std::move(m_data); }

private:
    KelRmBytes m_data;
};

// The text of a number as a resource script writes it: decimal.
std::wstring KelRmNameOrIdText(const KelRmNameOrId& value);

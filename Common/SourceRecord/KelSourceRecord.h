// The record a resource DLL written by kelrm (import, pseudo) carries of what
// it was made from: the reference DLL's file name, version and culture, and
// for every text its name, the reference text it was made from (and a hash of
// it) and its state. The record is data only, a resource of its own type
// that no loader and no reader of string tables looks at; kelrm writes and
// reads it, and the library reads it to tell a stale text at run time.
//
// Form of the resource (little endian, unaligned; a text is a WORD count of
// UTF-16 units followed by the units):
//   "KRSR"                    4 bytes
//   WORD  format              1
//   WORD  reserved            0
//   text  reference file name ("XRes.dll")
//   text  reference version   ("7.1.0"; empty when it had none)
//   text  reference culture   ("en-US")
//   DWORD count of texts
//   per text: text name ("4" for string 4, "dialog 100 caption"), BYTE state,
//             BYTE reserved 0, 8 bytes hash of the reference text, text the
//             reference text
// so that every text starts on an even offset.
//
// Header-only and free of the tool's and the library's types, so that both
// read the one form.
#pragma once

#include <windows.h>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

// The resource's type and name.
#define KEL_SOURCE_RECORD_TYPE L"KELRMSOURCE"
#define KEL_SOURCE_RECORD_NAME 1

enum class KelTextState : unsigned char
{
    Translated = 0,    // the translator's text
    Fuzzy = 1,         // a translation to review: the reference's text was kept
    Untranslated = 2,  // no translation: the reference's text was kept (or left out)
    Pseudo = 3         // made by pseudo-localization
};

inline const wchar_t* KelTextStateName(KelTextState state)
{
    switch (state) {
    case KelTextState::Translated:
        return L"translated";
    case KelTextState::Fuzzy:
        return L"fuzzy";
    case KelTextState::Untranslated:
        return L"untranslated";
    case KelTextState::Pseudo:
        return L"pseudo";
    }
    return L"?";
}

// FNV-1a over the UTF-16 units, each low byte first: the same on every
// machine and under every locale.
inline std::uint64_t KelSourceTextHash(const wchar_t* pText, size_t nLength)
{
    std::uint64_t h = 14695981039346656037ull;
    for (size_t i = 0; i < nLength; ++i) {
        const unsigned unit = static_cast<unsigned short>(pText[i]);
        h = (h ^ (unit & 0xFF)) * 1099511628211ull;
        h = (h ^ (unit >> 8)) * 1099511628211ull;
    }
    return h;
}

// A bounds-checked walk over the record's bytes: every read checks the end
// first, and a damaged record is refused (Open or Next gives false), never
// read past.
class KelSourceRecordReader
{
public:
    struct Text
    {
        const wchar_t* pName = nullptr;  // not terminated
        size_t nName = 0;
        KelTextState state = KelTextState::Translated;
        std::uint64_t hash = 0;
        const wchar_t* pSource = nullptr;
        size_t nSource = 0;
    };

    KelSourceRecordReader(const void* pData, size_t nSize) : m_p(static_cast<const unsigned char*>(pData)), m_n(nSize)
    {
    }

    // Reads the header; false when the data is no record of a known format.
    bool Open(std::wstring* pFile, std::wstring* pVersion, std::wstring* pCulture)
    {
        if (m_p == nullptr || m_n < 8 || std::memcmp(m_p, "KRSR", 4) != 0 || Word(4) != 1) {
            return false;
        }
        m_pos = 8;
        DWORD count = 0;
        if (!ReadText(pFile) || !ReadText(pVersion) || !ReadText(pCulture) || !ReadDword(&count)) {
            return false;
        }
        m_left = count;
        return true;
    }

    size_t Left() const { return m_left; }

    // The next text; false at the end or on damaged data (Damaged tells).
    bool Next(Text* pText)
    {
        if (m_left == 0) {
            return false;
        }
        size_t nName = 0;
        const wchar_t* pName = nullptr;
        if (!Units(&pName, &nName) || m_n - m_pos < 10) {
            m_bDamaged = true;
            m_left = 0;
            return false;
        }
        const unsigned char state = m_p[m_pos];
        std::uint64_t hash = 0;
        for (int i = 7; i >= 0; --i) {
            hash = (hash << 8) | m_p[m_pos + 2 + i];
        }
        m_pos += 10;
        const wchar_t* pSource = nullptr;
        size_t nSource = 0;
        if (state > 3 || !Units(&pSource, &nSource)) {
            m_bDamaged = true;
            m_left = 0;
            return false;
        }
        --m_left;
        pText->pName = pName;
        pText->nName = nName;
        pText->state = static_cast<KelTextState>(state);
        pText->hash = hash;
        pText->pSource = pSource;
        pText->nSource = nSource;
        return true;
    }

    bool Damaged() const { return m_bDamaged; }

    // The units of a text read by Next, as a string.
    static std::wstring Copy(const wchar_t* p, size_t n)
    {
        std::wstring text(n, L'\0');
        if (n != 0) {
            std::memcpy(&text[0], p, n * sizeof(wchar_t));
        }
        return text;
    }

private:
    WORD Word(size_t at) const { return static_cast<WORD>(m_p[at] | (m_p[at + 1] << 8)); }
    bool ReadDword(DWORD* pValue)
    {
        if (m_n - m_pos < 4) {
            return false;
        }
        *pValue = static_cast<DWORD>(m_p[m_pos]) | (static_cast<DWORD>(m_p[m_pos + 1]) << 8) |
                  (static_cast<DWORD>(m_p[m_pos + 2]) << 16) | (static_cast<DWORD>(m_p[m_pos + 3]) << 24);
        m_pos += 4;
        return true;
    }
    bool Units(const wchar_t** pp, size_t* pn)
    {
        if (m_n - m_pos < 2) {
            return false;
        }
        const size_t n = Word(m_pos);
        if ((m_n - m_pos - 2) / 2 < n) {
            return false;
        }
        *pp = reinterpret_cast<const wchar_t*>(m_p + m_pos + 2);
        *pn = n;
        m_pos += 2 + 2 * n;
        return true;
    }
    bool ReadText(std::wstring* pText)
    {
        const wchar_t* p = nullptr;
        size_t n = 0;
        if (!Units(&p, &n)) {
            return false;
        }
        *pText = Copy(p, n);
        return true;
    }

    const unsigned char* m_p;
    size_t m_n;
    size_t m_pos = 0;
    size_t m_left = 0;
    bool m_bDamaged = false;
};

// The file version of a version resource's fixed information, "7.1.0" (a
// fourth part only when it is not 0); empty when there is none.
inline std::wstring KelFixedFileVersion(const void* pData, size_t nSize)
{
    const unsigned char* p = static_cast<const unsigned char*>(pData);
    // VS_VERSION_INFO: its header and key, then the fixed information on a DWORD boundary.
    for (size_t at = 0; p != nullptr && at + 52 <= nSize && at < 128; at += 4) {
        DWORD signature = 0;
        std::memcpy(&signature, p + at, 4);
        if (signature != 0xFEEF04BD) {
            continue;
        }
        DWORD ms = 0;
        DWORD ls = 0;
        std::memcpy(&ms, p + at + 8, 4);
        std::memcpy(&ls, p + at + 12, 4);
        std::wstring text = std::to_wstring(HIWORD(ms)) + L"." + std::to_wstring(LOWORD(ms)) + L"." +
                            std::to_wstring(HIWORD(ls));
        if (LOWORD(ls) != 0) {
            text += L"." + std::to_wstring(LOWORD(ls));
        }
        return text;
    }
    return std::wstring();
}

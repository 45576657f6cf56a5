/*
 * Maps charset names to Windows code pages, finds the charset a PO file declares and converts
 * bytes from a code page to UTF-8. The steps chain: KelRmPoCharset gives a name,
 * KelRmCodePageOfCharset normalises it and searches a fixed table, and KelRmConvertToUtf8 takes
 * the resulting code page. Nothing is kept between calls, and failure is told by an empty name, a
 * 0 or false.
 */
#include "Formats/KelRmCharset.h"

#include <algorithm>

namespace {

// Folds just A to Z, so the result does not depend on the locale. Dots stay: "ANSI_X3.4-1968"
// becomes "ansix3.41968".
std::wstring Normalise(const std::wstring& name)
{
    std::wstring out;
    for (wchar_t c : name) {
        if (c == L'-' || c == L'_' || c == L' ')
            continue;
        out += c >= L'A' && c <= L'Z' ? static_cast<wchar_t>(c - L'A' + L'a') : c;
    }
    return out;
}

struct Charset
{
    const wchar_t* name;  // normalised
    UINT codePage;
};

// Names here must already be in normalised form, or the exact comparison never matches. A charset
// that does not store '\n' as the single byte 0x0A cannot be added, since the conversion splits
// lines on that byte.
const Charset kCharsets[] = {
    {L"utf8", CP_UTF8},
    {L"charset", CP_UTF8},
    {L"ascii", CP_UTF8},
    {L"usascii", CP_UTF8},
    {L"ansix3.41968", CP_UTF8},
    {L"iso88591", 28591},
    {L"latin1", 28591},
    {L"l1", 28591},
    {L"iso88592", 28592},
    {L"latin2", 28592},
    {L"iso88593", 28593},
    {L"iso88594", 28594},
    {L"iso88595", 28595},
    {L"iso88596", 28596},
    {L"iso88597", 28597},
    {L"iso88598", 28598},
    {L"iso88599", 28599},
    {L"latin5", 28599},
    {L"iso885913", 28603},
    {L"iso885915", 28605},
    {L"latin9", 28605},
    {L"windows1250", 1250},
    {L"windows1251", 1251},
    {L"windows1252", 1252},
    {L"windows1253", 1253},
    {L"windows1254", 1254},
    {L"windows1255", 1255},
    {L"windows1256", 1256},
    {L"windows1257", 1257},
    {L"windows1258", 1258},
    {L"cp1250", 1250},
    {L"cp1251", 1251},
    {L"cp1252", 1252},
    {L"cp1253", 1253},
    {L"cp1254", 1254},
    {L"cp1255", 1255},
    {L"cp1256", 1256},
    {L"cp1257", 1257},
    {L"cp1258", 1258},
    {L"koi8r", 20866},
    {L"koi8u", 21866},
    {L"shiftjis", 932},
    {L"sjis", 932},
    {L"cp932", 932},
    {L"eucjp", 20932},
    {L"gb2312", 936},
    {L"gbk", 936},
    {L"cp936", 936},
    {L"gb18030", 54936},
    {L"big5", 950},
    {L"cp950", 950},
    {L"euckr", 949},
    {L"cp949", 949},
    {L"tis620", 874},
    {L"cp874", 874},
    {L"cp850", 850},
    {L"cp437", 437},
    {L"cp866", 866},
    {L"ibm866", 866},
};

}  // namespace

UINT KelRmCodePageOfCharset(const std::wstring& name)
{
    std::wstring key = Normalise(name);
    for (const Charset& c : kCharsets) {
        if (key == c.name)
            return c.codePage;
    }
    return 0;
}

std::wstring KelRmPoCharset(const std::string& bytes)
{
    // The header is the file's first entry; nothing past it names the charset.
    size_t at = bytes.find("charset=");
    size_t header = bytes.find("Content-Type:");
    if (at == std::string::npos || header == std::string::npos || at < header)
        return std::wstring();
    at += 8;
    std::wstring name;
    // A backslash ends the name, so the raw header text "charset=UTF-8\n" gives "UTF-8".
    while (at < bytes.size() && name.size() < 64) {
        char c = bytes[at++];
        bool part = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' ||
                    c == '_' || c == '.' || c == ':';
        if (!part)
            break;
        name += static_cast<wchar_t>(c);
    }
    return name;
}

bool KelRmConvertToUtf8(const std::string& bytes, UINT codePage, std::string& out, size_t& badLine)
{
    badLine = 0;
    out.clear();
    // UTF-8 is copied unchecked: true here does not mean that the bytes are valid.
    if (codePage == CP_UTF8) {
        out = bytes;
        return true;
    }
    if (!IsValidCodePage(codePage))
        return false;
    // Line by line, so that a sequence outside the charset is found on its line;
    // a line break is the same byte in every charset named above.
    size_t pos = 0;
    size_t line = 1;
    std::wstring wide;
    while (pos < bytes.size()) {
        size_t end = bytes.find('\n', pos);
        end = end == std::string::npos ? bytes.size() : end + 1;
        int length = static_cast<int>(end - pos);
        // The span holds at least one byte, so 0 can only mean failure, such as a sequence the
        // charset does not have. out then keeps the lines converted so far.
        int n = MultiByteToWideChar(codePage, MB_ERR_INVALID_CHARS, bytes.data() + pos, length, nullptr, 0);
        if (n <= 0) {
            badLine = line;
            return false;
        }
        wide.resize(static_cast<size_t>(n));
        MultiByteToWideChar(codePage, MB_ERR_INVALID_CHARS, bytes.data() + pos, length, &wide[0], n);
        int m = WideCharToMultiByte(CP_UTF8, 0, wide.data(), n, nullptr, 0, nullptr, nullptr);
        size_t at = out.size();
        out.resize(at + static_cast<size_t>(m));
        WideCharToMultiByte(CP_UTF8, 0, wide.data(), n, &out[at], m, nullptr, nullptr);
        pos = end;
        ++line;
    }
    return true;
}

/*
 * Converts, escapes and formats text for the tool and writes it to the standard handles. Text sent
 * to a KelRmStream gathers in m_pending until it reaches a threshold, Flush or WriteBytes is
 * called, or the stream is destroyed; it then leaves as UTF-16 for a console or through
 * KelRmToUtf8 for a pipe or file. The first failed write latches the stream, and later output is
 * discarded. KelRmSystemMessage relies on the placeholder scanner to find the inserts in a system
 * text. The quiet and progress switches are process-wide state, read whenever a command asks.
 */
#include "Text/KelRmToolText.h"

#include "Text/KelRmPlaceholders.h"

#include <algorithm>
#include <cwchar>
#include <vector>

namespace {

bool IsHighSurrogate(wchar_t ch)
{
    return ch >= 0xD800 && ch <= 0xDBFF;
}
bool IsLowSurrogate(wchar_t ch)
{
    return ch >= 0xDC00 && ch <= 0xDFFF;
}

// True when text[i] is half of a surrogate pair that has no partner.
bool IsLoneSurrogate(const std::wstring& text, size_t i)
{
    wchar_t ch = text[i];
    if (IsHighSurrogate(ch))
        return i + 1 >= text.size() || !IsLowSurrogate(text[i + 1]);
    if (IsLowSurrogate(ch))
        return i == 0 || !IsHighSurrogate(text[i - 1]);
    return false;
}

// The escapes of one character by a letter, per output form.
struct CharEscape
{
    wchar_t ch;
    const wchar_t* pszText;
};
// The table keeps each string on one line.
const CharEscape kTableEscapes[] = {
    {L'\\', L"\\\\"}, {L'\n', L"\\n"}, {L'\r', L"\\r"}, {L'\t', L"\\t"}, {L'\0', L"\\0"},
};
const CharEscape kJsonEscapes[] = {
    {L'"', L"\\\""}, {L'\\', L"\\\\"}, {L'\n', L"\\n"}, {L'\r', L"\\r"},
    {L'\t', L"\\t"}, {L'\b', L"\\b"},  {L'\f', L"\\f"},
};

// Returns nullptr when the table has no short form; the callers then go on to their numeric
// escapes.
template <size_t N>
const wchar_t* ShortEscape(const CharEscape (&table)[N], wchar_t ch)
{
    for (const CharEscape& e : table) {
        if (e.ch == ch)
            return e.pszText;
    }
    return nullptr;
}

// Pending text is written out in pieces of this many characters at most.
const size_t kFlushThreshold = 16 * 1024;

}  // namespace

std::string KelRmToUtf8(const std::wstring& text)
{
    // WideCharToMultiByte rejects a length of zero, so empty text is answered here. The first call
    // below only measures; passing the explicit length keeps embedded NULs and adds no terminator.
    if (text.empty())
        return std::string();
    int n = WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0, nullptr, nullptr);
    std::string out(static_cast<size_t>(n > 0 ? n : 0), '\0');
    if (n > 0)
        WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), &out[0], n, nullptr, nullptr);
    return out;
}

bool KelRmHasLoneSurrogate(const std::wstring& text)
{
    for (size_t i = 0; i < text.size(); ++i) {
        if (IsLoneSurrogate(text, i))
            return true;
    }
    return false;
}

std::wstring KelRmEscapeForTable(const std::wstring& text)
{
    std::wstring out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        const wchar_t ch = text[i];
        if (const wchar_t* pszEscape = ShortEscape(kTableEscapes, ch))
            out += pszEscape;
        else if (ch < 0x20 || (ch >= 0x7F && ch <= 0x9F))
            out += L"\\x" + KelRmHex(ch, 2);
        else if (IsLoneSurrogate(text, i))
            out += L"\\u" + KelRmHex(ch, 4);
        else
            out += ch;
    }
    return out;
}

std::wstring KelRmJsonString(const std::wstring& text)
{
    std::wstring out;
    out.reserve(text.size() + 2);
    out += L'"';
    for (size_t i = 0; i < text.size(); ++i) {
        const wchar_t ch = text[i];
        if (const wchar_t* pszEscape = ShortEscape(kJsonEscapes, ch))
            out += pszEscape;
        else if (ch < 0x20 || IsLoneSurrogate(text, i))
            out += L"\\u" + KelRmHex(ch, 4);
        else
            out += ch;
    }
    out += L'"';
    return out;
}

std::wstring KelRmSystemMessage(DWORD code, const std::wstring& subject)
{
    // A call that failed without setting an error: the system's text for 0
    // ("Success", "The operation completed successfully") would read as the opposite.
    if (code == 0)
        return L"the system gave no reason";
    wchar_t* buffer = nullptr;
    // Ignoring inserts leaves %1 and its like in the text for the loop below to replace. The
    // system allocates the buffer, which has to be released with LocalFree.
    DWORD n =
        FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
                       nullptr, code, 0, reinterpret_cast<wchar_t*>(&buffer), 0, nullptr);
    std::wstring text;
    if (n != 0 && buffer != nullptr)
        text.assign(buffer, n);
    if (buffer != nullptr)
        LocalFree(buffer);
    // A message made up only of these characters ends up empty and is reported by its number.
    while (!text.empty() &&
           (text.back() == L'\n' || text.back() == L'\r' || text.back() == L' ' || text.back() == L'.'))
        text.pop_back();
    if (text.empty())
        return L"error " + KelRmNumber(code);
    std::wstring out;
    // i is the end of what has been copied so far. In "Bad EXE format for %1" the insert is at 19
    // with length 2, so 19 units are copied, the subject is added and i becomes 21, leaving an
    // empty tail. Escapes and printf conversions are passed over and stay as written.
    size_t i = 0;
    for (const KelRmPlaceholder& p : KelRmScanPlaceholders(text)) {
        if (p.kind != KelRmPlaceholder::Kind::Insert)
            continue;
        out.append(text, i, p.pos - i);
        out += subject.empty() ? std::wstring(L"the file") : subject;
        i = p.pos + p.length;
    }
    out.append(text, i, std::wstring::npos);
    return out;
}

std::wstring KelRmNumber(long long value)
{
    wchar_t buf[32];
    std::swprintf(buf, 32, L"%lld", value);
    return buf;
}

std::wstring KelRmHex(unsigned long long value, int digits, bool lowerCase)
{
    // digits is a minimum width filled with zeros, not a limit: 0x407 with 4 gives "0407", 0x12345
    // with 4 gives "12345". It must stay below 32 to leave room for the terminator.
    wchar_t buf[32];
    std::swprintf(buf, 32, lowerCase ? L"%0*llx" : L"%0*llX", digits, value);
    return buf;
}

std::wstring KelRmHexNumber(unsigned long long value, int digits)
{
    return L"0x" + KelRmHex(value, digits);
}

std::vector<std::wstring> KelRmSplitList(const std::wstring& text, wchar_t separator)
{
    std::vector<std::wstring> entries;
    size_t start = 0;
    for (;;) {
        // The last entry is added before returning, so a trailing separator yields an empty one:
        // "a," gives "a" and "".
        const size_t end = text.find(separator, start);
        entries.push_back(text.substr(start, end == std::wstring::npos ? std::wstring::npos : end - start));
        if (end == std::wstring::npos)
            return entries;
        start = end + 1;
    }
}

KelRmStream::KelRmStream(DWORD stdHandle) : m_handle(GetStdHandle(stdHandle)), m_console(false)
{
    DWORD mode = 0;
    // The NUL device is a character device too; GetConsoleMode fails for it, so it is treated like
    // a file.
    m_console = m_handle != nullptr && m_handle != INVALID_HANDLE_VALUE && GetFileType(m_handle) == FILE_TYPE_CHAR &&
                GetConsoleMode(m_handle, &mode);
}

KelRmStream::~KelRmStream()
{
    Flush();
}

KelRmStream& KelRmStream::operator<<(const std::wstring& text)
{
    // The text is appended whole before the size is checked, so one long text goes out in a single
    // flush.
    m_pending += text;
    if (m_pending.size() >= kFlushThreshold)
        Flush();
    return *this;
}

KelRmStream& KelRmStream::operator<<(const wchar_t* text)
{
    return *this << std::wstring(text != nullptr ? text : L"");
}

KelRmStream& KelRmStream::operator<<(long long value)
{
    return *this << KelRmNumber(value);
}

void KelRmStream::WriteBytes(const std::string& bytes)
{
    Flush();
    if (m_handle == nullptr || m_handle == INVALID_HANDLE_VALUE || m_failed)
        return;
    if (m_console) {
        // A console shows text: the bytes are UTF-8.
        int n = MultiByteToWideChar(CP_UTF8, 0, bytes.data(), static_cast<int>(bytes.size()), nullptr, 0);
        std::wstring text(static_cast<size_t>(n > 0 ? n : 0), L'\0');
        if (n > 0)
            MultiByteToWideChar(CP_UTF8, 0, bytes.data(), static_cast<int>(bytes.size()), &text[0], n);
        *this << text;
        Flush();
        return;
    }
    size_t done = 0;
    while (done < bytes.size()) {
        // At most 1 MiB per call, which also keeps the count within a DWORD. A write may take less
        // than the piece offered, so done advances by what was written.
        DWORD piece = static_cast<DWORD>(std::min<size_t>(bytes.size() - done, 1u << 20));
        DWORD written = 0;
        if (!WriteFile(m_handle, bytes.data() + done, piece, &written, nullptr) || written == 0) {
            m_failed = true;
            m_error = GetLastError();
            return;
        }
        done += written;
    }
}

void KelRmStream::Flush()
{
    if (m_pending.empty())
        return;
    if (m_handle == nullptr || m_handle == INVALID_HANDLE_VALUE || m_failed) {
        // Discarding the text here keeps m_pending from growing after a failure.
        m_pending.clear();
        return;
    }
    if (m_console) {
        const wchar_t* p = m_pending.data();
        DWORD left = static_cast<DWORD>(m_pending.size());
        while (left > 0) {
            DWORD written = 0;
            // A call that succeeds but writes nothing also counts as a failure; otherwise the loop
            // would never end.
            if (!WriteConsoleW(m_handle, p, left, &written, nullptr) || written == 0) {
                m_failed = true;
                m_error = GetLastError();
                break;
            }
            p += written;
            left -= written;
        }
    } else {
        // A pair split across two flushes would be converted as two lone halves.
        size_t keep = 0;
        // With "a" and 0xD83D pending, only "a" is written; once 0xDE00 follows, the two halves
        // are converted together into one four-byte character.
        if (IsHighSurrogate(m_pending.back()))
            keep = 1;
        std::string bytes = KelRmToUtf8(m_pending.substr(0, m_pending.size() - keep));
        const char* p = bytes.data();
        DWORD left = static_cast<DWORD>(bytes.size());
        while (left > 0) {
            DWORD written = 0;
            if (!WriteFile(m_handle, p, left, &written, nullptr) || written == 0) {
                m_failed = true;
                m_error = GetLastError();
                break;
            }
            p += written;
            left -= written;
        }
        // Removes everything but the held-back unit, whether or not the writes succeeded.
        m_pending.erase(0, m_pending.size() - keep);
        return;
    }
    m_pending.clear();
}

KelRmStream& KelRmOut()
{
    // Created on the first call and destroyed at normal process exit, when the destructor flushes
    // what is still pending.
    static KelRmStream s_out(STD_OUTPUT_HANDLE);
    return s_out;
}

KelRmStream& KelRmErr()
{
    static KelRmStream s_err(STD_ERROR_HANDLE);
    return s_err;
}

namespace {
bool s_quiet = false;
bool s_progress = false;
}  // namespace

void KelRmSetChatter(bool quiet, bool progress)
{
    s_quiet = quiet;
    s_progress = progress;
}

bool KelRmQuiet()
{
    return s_quiet;
}

bool KelRmShowProgress()
{
    // Quiet wins even when progress was asked for.
    if (s_quiet)
        return false;
    return s_progress || KelRmErr().IsConsole();
}

std::wstring KelRmFromUtf8(const std::string& bytes, const std::wstring& path, const std::wstring& where)
{
    // A zero length would make MultiByteToWideChar return 0, which below means invalid bytes, so
    // empty input has to return first.
    if (bytes.empty())
        return std::wstring();
    // With MB_ERR_INVALID_CHARS the measuring call already fails on a malformed sequence, so the
    // error is thrown before anything is converted.
    int n =
        MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, bytes.data(), static_cast<int>(bytes.size()), nullptr, 0);
    if (n <= 0)
        throw KelRmToolError{path, where + L": text is not UTF-8"};
    std::wstring out(static_cast<size_t>(n), L'\0');
    MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, bytes.data(), static_cast<int>(bytes.size()), &out[0], n);
    return out;
}

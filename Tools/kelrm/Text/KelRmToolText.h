// Text helpers of kelrm: UTF-8 output, escaping for tables and JSON, the
// error that ends a command, and the system's text for an error code.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

// An error that ends a command with exit code 2: the file it concerns (may be
// empty) and the reason in words.
struct KelRmToolError
{
    std::wstring file;
    std::wstring reason;
};

// UTF-8 to UTF-16; throws KelRmToolError{path, what is not UTF-8} on bad bytes.
std::wstring KelRmFromUtf8(const std::string& bytes, const std::wstring& path, const std::wstring& where);

// UTF-16 to UTF-8; a lone surrogate becomes U+FFFD.
std::string KelRmToUtf8(const std::wstring& text);
// True when text holds half of a surrogate pair without its partner, which
// no UTF-8 file can carry.
bool KelRmHasLoneSurrogate(const std::wstring& text);

// One line of a table: backslash, control characters and lone surrogates are
// written as escapes (\\, \n, \r, \t, \0, \xHH, \uXXXX), so every string stays
// on one line and the output can be compared line by line.
std::wstring KelRmEscapeForTable(const std::wstring& text);

// A JSON string literal, quotes included. Lone surrogates are escaped so the
// result is valid UTF-8 once converted.
std::wstring KelRmJsonString(const std::wstring& text);

// The system's message for a Win32 error code, without the trailing line break;
// "error N" when the system has none. The message's inserts are never
// expanded from arguments (there are none to give); each one is replaced by
// subject, the file the error concerns ("the file" when none is named), so
// that "Bad EXE format for %1" reads as a sentence.
std::wstring KelRmSystemMessage(DWORD code, const std::wstring& subject = std::wstring());

// The longest text a string-table entry holds, in UTF-16 units.
const size_t kKelRmMaxEntry = 0xFFFF;

// Decimal text of a number (no locale).
std::wstring KelRmNumber(long long value);
// The number in hexadecimal, at least digits digits, upper case unless lowerCase.
std::wstring KelRmHex(unsigned long long value, int digits = 1, bool lowerCase = false);
// The same after "0x", as messages and contexts write numbers: "0x0407".
std::wstring KelRmHexNumber(unsigned long long value, int digits = 1);

// The entries of a list separated by separator, in order, empty ones
// included: "a,,b" gives "a", "" and "b"; "" gives one empty entry.
std::vector<std::wstring> KelRmSplitList(const std::wstring& text, wchar_t separator = L',');

// Writes text to a standard handle: UTF-16 through the console when the
// handle is a console, UTF-8 bytes through WriteFile otherwise (pipes, files).
class KelRmStream
{
public:
    explicit KelRmStream(DWORD stdHandle);
    ~KelRmStream();
    KelRmStream(const KelRmStream&) = delete;
    KelRmStream& operator=(const KelRmStream&) = delete;

    KelRmStream& operator<<(const std::wstring& text);
    KelRmStream& operator<<(const wchar_t* text);
    KelRmStream& operator<<(long long value);
    KelRmStream& operator<<(int value) { return *this << static_cast<long long>(value); }
    KelRmStream& operator<<(unsigned value) { return *this << static_cast<long long>(value); }
    KelRmStream& operator<<(size_t value) { return *this << static_cast<long long>(value); }
    void Flush();
    bool IsConsole() const { return m_console; }
    // True once a write has failed (a full disk, a closed pipe); the rest is
    // then dropped and Error() holds the system's code.
    bool Failed() const { return m_failed; }
    // True when the failure was the reader closing its end of a pipe.
    bool ReaderGone() const
    {
        return m_failed &&
               (m_error == ERROR_NO_DATA || m_error == ERROR_BROKEN_PIPE || m_error == ERROR_PIPE_NOT_CONNECTED);
    }
    // Bytes as they are (a file written to standard output), after the text before them.
    void WriteBytes(const std::string& bytes);
    DWORD Error() const { return m_error; }

private:
    HANDLE m_handle;
    bool m_console;
    bool m_failed = false;
    DWORD m_error = 0;
    std::wstring m_pending;
};

// The process's two output streams.
KelRmStream& KelRmOut();
KelRmStream& KelRmErr();

// What a command says on stderr besides its errors. Progress lines are for a
// person watching: they appear when stderr is a console, or with --progress;
// --quiet turns them off and also the closing summary of commands that write
// files.
void KelRmSetChatter(bool quiet, bool progress);
bool KelRmQuiet();
bool KelRmShowProgress();

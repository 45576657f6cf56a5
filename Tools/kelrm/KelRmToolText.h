// Text helpers of kelrm: UTF-8 output, escaping for tables and JSON, the
// error that ends a command, and the system's text for an error code.
#pragma once

#include <windows.h>

#include <string>

// An error that ends a command with exit code 2: the file it concerns (may be
// empty) and the reason in words.
struct KelRmToolError
{
    std::wstring file;
    std::wstring reason;
};

// UTF-16 to UTF-8; a lone surrogate becomes U+FFFD.
std::string KelRmToUtf8(const std::wstring& text);

// One line of a table: backslash, control characters and lone surrogates are
// written as escapes (\\, \n, \r, \t, \0, \xHH, \uXXXX), so every string stays
// on one line and the output can be compared line by line.
std::wstring KelRmEscapeForTable(const std::wstring& text);

// A JSON string literal, quotes included. Lone surrogates are escaped so the
// result is valid UTF-8 once converted.
std::wstring KelRmJsonString(const std::wstring& text);

// The system's message for a Win32 error code, without the trailing line break;
// "error N" when the system has none.
std::wstring KelRmSystemMessage(DWORD code);

// Decimal text of a number (no locale).
std::wstring KelRmNumber(long long value);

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

private:
    HANDLE m_handle;
    bool m_console;
    std::wstring m_pending;
};

// The process's two output streams.
KelRmStream& KelRmOut();
KelRmStream& KelRmErr();

/*
 * Starts kelrm.exe as a child process, feeds it, collects what it prints, and reads string tables
 * a second way through LoadStringW. RunKelrmWith does the main work: it builds a quoted command
 * line, gives the child its ends of the pipes, drains both outputs on threads while it waits, and
 * decodes the bytes once the threads are joined. ToolStrings runs on top of it and turns the JSON
 * report into the same map from id to text that LoadEveryString builds, so a test can compare the
 * two directly. A child that does not start is recorded as a test failure and yields a default
 * ToolRun.
 */
#include "KelRmToolRun.h"

#include "KelRmTestJson.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <thread>

namespace {

void ReadAll(HANDLE pipe, std::string& bytes)
{
    char buffer[4096];
    DWORD got = 0;
    // The loop ends when the last write handle of the pipe is closed, because ReadFile then fails.
    // RunKelrmWith must therefore close its own write handles before it waits for a reader.
    while (ReadFile(pipe, buffer, sizeof buffer, &got, nullptr) && got > 0)
        bytes.append(buffer, got);
}

bool DecodeUtf8(const std::string& bytes, std::wstring& text)
{
    text.clear();
    // MultiByteToWideChar fails on a length of zero, so empty output is accepted here as valid.
    if (bytes.empty())
        return true;
    // With MB_ERR_INVALID_CHARS a malformed sequence makes the call fail instead of being
    // replaced, so the caller gets false and an empty text.
    int n =
        MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, bytes.data(), static_cast<int>(bytes.size()), nullptr, 0);
    if (n <= 0)
        return false;
    text.resize(static_cast<size_t>(n));
    MultiByteToWideChar(CP_UTF8, 0, bytes.data(), static_cast<int>(bytes.size()), &text[0], n);
    return true;
}

}  // namespace

std::wstring BinFolder()
{
    wchar_t path[MAX_PATH] = {};
    GetModuleFileNameW(nullptr, path, MAX_PATH);
    std::wstring folder(path);
    return folder.substr(0, folder.find_last_of(L'\\'));
}

std::wstring Fixture(const std::wstring& relative)
{
    return BinFolder() + L"\\kelrm-fixtures\\" + relative;
}

bool Exists(const std::wstring& path)
{
    return GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

std::string Narrow(const std::wstring& text)
{
    int n = WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0, nullptr, nullptr);
    std::string out(static_cast<size_t>(n), '\0');
    if (n > 0)
        WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), &out[0], n, nullptr, nullptr);
    return out;
}

// Quoted the way CommandLineToArgvW and the C runtime split it again.
std::wstring Quote(const std::wstring& arg)
{
    std::wstring out = L"\"";
    // Backslashes are counted first and written later, because their number depends on what
    // follows. Before a quote they are doubled and one more escapes the quote: one backslash and a
    // quote become three backslashes and a quote. Before other characters they stay as they are.
    size_t backslashes = 0;
    for (wchar_t ch : arg) {
        if (ch == L'\\') {
            ++backslashes;
            continue;
        }
        out.append(ch == L'"' ? backslashes * 2 + 1 : backslashes, L'\\');
        backslashes = 0;
        out += ch;
    }
    // Trailing backslashes stand before the closing quote, so they are doubled to keep it from
    // being escaped: a path ending in one backslash ends in two.
    out.append(backslashes * 2, L'\\');
    return out + L"\"";
}

ToolRun RunKelrm(const std::vector<std::wstring>& args, DWORD timeoutMs)
{
    return RunKelrmWith(args, ToolInput(), timeoutMs);
}

ToolRun RunKelrmWith(const std::vector<std::wstring>& args, const ToolInput& input, DWORD timeoutMs)
{
    ToolRun run;
    SECURITY_ATTRIBUTES inherit = {sizeof inherit, nullptr, TRUE};
    HANDLE outRead = nullptr, outWrite = nullptr, errRead = nullptr, errWrite = nullptr;
    HANDLE inRead = nullptr, inWrite = nullptr;
    if (!CreatePipe(&outRead, &outWrite, &inherit, 0) || !CreatePipe(&errRead, &errWrite, &inherit, 0) ||
        (input.hasStdin && !CreatePipe(&inRead, &inWrite, &inherit, 0))) {
        ADD_FAILURE() << "CreatePipe failed";
        return run;
    }
    // Both ends of each pipe were created inheritable, so the test's ends are taken back here. A
    // child that inherited the write end of its own standard input would never see that input end.
    SetHandleInformation(outRead, HANDLE_FLAG_INHERIT, 0);
    SetHandleInformation(errRead, HANDLE_FLAG_INHERIT, 0);
    if (input.hasStdin)
        SetHandleInformation(inWrite, HANDLE_FLAG_INHERIT, 0);
    // A reader that has gone before the child writes anything.
    if (input.closedStdout) {
        CloseHandle(outRead);
        outRead = nullptr;
    }
    HANDLE nul =
        CreateFileW(L"NUL", GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, &inherit, OPEN_EXISTING, 0, nullptr);

    std::wstring exe = BinFolder() + L"\\kelrm.exe";
    std::wstring commandLine = Quote(exe);
    for (const std::wstring& arg : args)
        commandLine += L" " + Quote(arg);

    STARTUPINFOW si = {};
    si.cb = sizeof si;
    si.dwFlags = STARTF_USESTDHANDLES;
    si.hStdInput = input.hasStdin ? inRead : nul;
    si.hStdOutput = outWrite;
    si.hStdError = errWrite;
    PROCESS_INFORMATION pi = {};
    // CreateProcessW may write into the command line, so it gets the string's own buffer and not a
    // constant one.
    BOOL started = CreateProcessW(exe.c_str(), &commandLine[0], nullptr, nullptr, TRUE, 0, nullptr, nullptr, &si, &pi);
    // The child has its own copies now. If these stayed open, the readers would wait for more
    // output after the child had gone.
    CloseHandle(outWrite);
    CloseHandle(errWrite);
    if (inRead != nullptr)
        CloseHandle(inRead);
    if (nul != INVALID_HANDLE_VALUE)
        CloseHandle(nul);
    if (!started) {
        ADD_FAILURE() << "kelrm.exe did not start: " << GetLastError();
        if (outRead != nullptr)
            CloseHandle(outRead);
        CloseHandle(errRead);
        if (inWrite != nullptr)
            CloseHandle(inWrite);
        return run;
    }
    std::string outBytes, errBytes;
    // Each pipe has a thread of its own, since a child blocked on one full pipe would never finish
    // the others. The lambdas use locals by reference, so the threads are joined before the
    // function returns.
    std::thread errReader([&] { ReadAll(errRead, errBytes); });
    std::thread outReader([&] {
        if (outRead != nullptr)
            ReadAll(outRead, outBytes);
    });
    std::thread inWriter([&] {
        if (inWrite == nullptr)
            return;
        size_t done = 0;
        while (done < input.stdinBytes.size()) {
            DWORD written = 0;
            DWORD piece = static_cast<DWORD>(std::min<size_t>(input.stdinBytes.size() - done, 65536));
            // A write fails once the child has closed its input or ended, and the rest of the
            // bytes is then dropped without a test failure.
            if (!WriteFile(inWrite, input.stdinBytes.data() + done, piece, &written, nullptr) || written == 0)
                break;
            done += written;
        }
        // Closing the handle is what tells the child that its input has ended.
        CloseHandle(inWrite);
    });
    // A child past its time is ended: the pipes then close and the readers finish.
    if (WaitForSingleObject(pi.hProcess, timeoutMs) == WAIT_TIMEOUT) {
        run.timedOut = true;
        TerminateProcess(pi.hProcess, 0xDEAD);
        // TerminateProcess only starts the ending, so the exit code is read after this second
        // wait.
        WaitForSingleObject(pi.hProcess, INFINITE);
    }
    outReader.join();
    errReader.join();
    inWriter.join();
    GetExitCodeProcess(pi.hProcess, &run.exitCode);
    CloseHandle(pi.hThread);
    CloseHandle(pi.hProcess);
    if (outRead != nullptr)
        CloseHandle(outRead);
    CloseHandle(errRead);
    run.outIsUtf8 = DecodeUtf8(outBytes, run.out);
    DecodeUtf8(errBytes, run.err);
    return run;
}

bool Contains(const std::wstring& text, const std::wstring& part)
{
    return text.find(part) != std::wstring::npos;
}

// Every string of dll as LoadStringW returns it, probed over the whole id range.
std::map<unsigned, std::wstring> LoadEveryString(const std::wstring& dll)
{
    std::map<unsigned, std::wstring> strings;
    HMODULE module = LoadLibraryExW(dll.c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE);
    EXPECT_NE(module, nullptr) << Narrow(dll);
    if (module == nullptr)
        return strings;
    for (unsigned id = 0; id <= 0xFFFF; ++id) {
        const wchar_t* text = nullptr;
        // With a buffer size of 0, LoadStringW stores a pointer to the text inside the module.
        // That text need not end in a null, so the length n is used, and it is copied before
        // FreeLibrary. Ids without text return 0 and are left out.
        int n = LoadStringW(module, id, reinterpret_cast<LPWSTR>(&text), 0);
        if (n > 0 && text != nullptr)
            strings[id] = std::wstring(text, static_cast<size_t>(n));
    }
    FreeLibrary(module);
    return strings;
}

// The strings of dll as `kelrm strings --json` reports them; checks the
// document's shape on the way.
std::map<unsigned, std::wstring> ToolStrings(const std::wstring& dll)
{
    std::map<unsigned, std::wstring> strings;
    ToolRun run = RunKelrm({L"strings", dll, L"--json"});
    EXPECT_EQ(run.exitCode, 0u) << Narrow(run.err);
    EXPECT_TRUE(run.outIsUtf8);
    KelRmJson doc = KelRmJson::Parse(run.out);
    EXPECT_EQ(doc[L"file"].text, dll);
    // Starting at -1 lets id 0 pass the strict comparison, which also rejects a repeated id.
    double previous = -1;
    for (const KelRmJson& s : doc[L"strings"].items) {
        EXPECT_GT(s[L"id"].number, previous) << "sorted by id";
        previous = s[L"id"].number;
        EXPECT_EQ(s[L"length"].number, static_cast<double>(s[L"text"].text.size()));
        strings[static_cast<unsigned>(s[L"id"].number)] = s[L"text"].text;
    }
    EXPECT_EQ(doc[L"count"].number, static_cast<double>(strings.size()));
    return strings;
}

std::wstring WineDll()
{
    return Fixture(L"wine\\credui.dll");
}

std::string ReadBytes(const std::wstring& path)
{
    std::string bytes;
    HANDLE file = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return bytes;
    char buffer[65536];
    DWORD got = 0;
    while (ReadFile(file, buffer, sizeof buffer, &got, nullptr) && got > 0)
        bytes.append(buffer, got);
    CloseHandle(file);
    return bytes;
}

bool WriteBytes(const std::wstring& path, const std::string& bytes)
{
    HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return false;
    DWORD written = 0;
    bool ok =
        WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr) && written == bytes.size();
    CloseHandle(file);
    return ok;
}

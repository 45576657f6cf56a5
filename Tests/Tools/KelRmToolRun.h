// Running kelrm.exe as users run it, for the tests: a child process with its
// output on pipes, and the fixtures and folders the tests use.
#pragma once

#include <KelTestHarness.h>

#include <windows.h>

#include <cstdint>
#include <map>
#include <string>
#include <vector>

struct ToolRun
{
    DWORD exitCode = 0xFFFFFFFF;
    std::wstring out;
    std::wstring err;
    bool outIsUtf8 = true;
    bool timedOut = false;  // ended by RunKelrm after its time limit
};

std::wstring BinFolder();
// A file under bin\kelrm-fixtures.
std::wstring Fixture(const std::wstring& relative);
bool Exists(const std::wstring& path);
std::string Narrow(const std::wstring& text);
// Quoted the way CommandLineToArgvW and the C runtime split it again.
std::wstring Quote(const std::wstring& arg);
// Runs kelrm.exe with args; ends it after timeoutMs (timedOut is then set).
ToolRun RunKelrm(const std::vector<std::wstring>& args, DWORD timeoutMs = INFINITE);
// What a child gets besides its arguments: bytes on standard input (else
// NUL), or a standard output whose reader has already gone.
struct ToolInput
{
    bool hasStdin = false;
    std::string stdinBytes;
    bool closedStdout = false;
};
ToolRun RunKelrmWith(const std::vector<std::wstring>& args, const ToolInput& input, DWORD timeoutMs = INFINITE);
bool Contains(const std::wstring& text, const std::wstring& part);
// A file's bytes (empty when it cannot be read), and a file written whole.
std::string ReadBytes(const std::wstring& path);
bool WriteBytes(const std::wstring& path, const std::string& bytes);

// A fresh folder under the temp folder, removed with everything in it (the
// harness's module folder, with the shorthands these tests use).
class TempFolder
{
public:
    std::wstring operator/(const std::wstring& name) const { return Path() + L"\\" + name; }
    const std::wstring& Path() const { return m_folder.Path(); }
    std::wstring MakeFolder(const std::wstring& name) { return m_folder.AddFolder(name); }
    std::vector<std::wstring> Names() const
    {
        std::vector<std::wstring> names;
        WIN32_FIND_DATAW data;
        HANDLE find = FindFirstFileW((Path() + L"\\*").c_str(), &data);
        if (find == INVALID_HANDLE_VALUE)
            return names;
        do {
            std::wstring name = data.cFileName;
            if (name != L"." && name != L"..")
                names.push_back(name);
        } while (FindNextFileW(find, &data));
        FindClose(find);
        return names;
    }

private:
    KelTempModuleFolder m_folder;
};

// A small seeded generator (xorshift): a failing mutant is reproducible from its seed.
class SeededRandom
{
public:
    explicit SeededRandom(uint32_t seed) : m_state(seed != 0 ? seed : 1) {}
    uint32_t Next()
    {
        m_state ^= m_state << 13;
        m_state ^= m_state >> 17;
        m_state ^= m_state << 5;
        return m_state;
    }
    size_t Below(size_t n) { return n == 0 ? 0 : Next() % n; }

private:
    uint32_t m_state;
};

// Every string of dll as LoadStringW returns it, probed over the whole id range.
std::map<unsigned, std::wstring> LoadEveryString(const std::wstring& dll);
// The strings of dll as `kelrm strings --json` reports them; checks the
// document's shape on the way.
std::map<unsigned, std::wstring> ToolStrings(const std::wstring& dll);
// One of Wine's own DLLs, copied among the fixtures.
std::wstring WineDll();

// What the registry suites share: the harness's fresh key per test and check
// recorder, and raw Win32 helpers, so that a test sets up and inspects the
// registry without the code under test.
#pragma once

#include <KelTestHarness.h>

#include <gtest/gtest.h>

#include <windows.h>

#include <cstdint>
#include <map>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

namespace kelregtest {

using Bytes = std::vector<BYTE>;

// One value as the registry holds it.
struct RawValue
{
    DWORD type = 0;
    Bytes data;
    bool operator==(const RawValue& o) const { return type == o.type && data == o.data; }
};

// Readable failures: "type 4: 01 00 00 00".
inline void PrintTo(const RawValue& v, std::ostream* os)
{
    *os << "type " << v.type << ":";
    static const char kHex[] = "0123456789abcdef";
    for (BYTE b : v.data) {
        *os << ' ' << kHex[b >> 4] << kHex[b & 15];
    }
}

// A whole tree: relative key path ("" for the top, "A\B" below) to the
// key's values by name. Every key appears, empty ones included.
using Tree = std::map<std::wstring, std::map<std::wstring, RawValue>>;

inline Bytes StringBytes(const std::wstring& text, bool bTerminated = true)
{
    const BYTE* p = reinterpret_cast<const BYTE*>(text.c_str());
    return Bytes(p, p + (text.size() + (bTerminated ? 1 : 0)) * sizeof(wchar_t));
}

inline Bytes DwordBytes(DWORD dw)
{
    const BYTE* p = reinterpret_cast<const BYTE*>(&dw);
    return Bytes(p, p + sizeof(dw));
}

inline HKEY CreateRawKey(HKEY hParent, const std::wstring& path)
{
    HKEY hKey = nullptr;
    if (RegCreateKeyExW(hParent, path.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &hKey, nullptr) !=
        ERROR_SUCCESS) {
        return nullptr;
    }
    return hKey;
}

// Bytes behind every buffer a value is read into: Wine's RegQueryValueExW
// writes a terminator past the room it was told of when it reads string data
// that lacks one (two bytes past a one-byte buffer).
const size_t kReadTail = 4;

inline bool KeyExists(HKEY hParent, const std::wstring& path)
{
    HKEY hKey = nullptr;
    if (RegOpenKeyExW(hParent, path.c_str(), 0, KEY_READ, &hKey) != ERROR_SUCCESS) {
        return false;
    }
    RegCloseKey(hKey);
    return true;
}

// Writes a value at hParent\path (created when missing). The data is passed
// as it is: string data without a terminator stays without one, because the
// registry may only look behind the data when the caller's memory allows it.
inline void SetRaw(HKEY hParent, const std::wstring& path, const std::wstring& name, DWORD type, const Bytes& data)
{
    HKEY hKey = CreateRawKey(hParent, path);
    ASSERT_NE(hKey, nullptr) << "cannot create key for value";
    // One byte behind the data that is not zero, so that nothing can take
    // the memory behind unterminated strings for a terminator.
    Bytes buffer(data);
    buffer.push_back(0x5A);
    buffer.push_back(0x5A);
    const LONG l = RegSetValueExW(hKey, name.c_str(), 0, type, buffer.data(), static_cast<DWORD>(data.size()));
    RegCloseKey(hKey);
    ASSERT_EQ(l, ERROR_SUCCESS);
}

// Writes a whole tree below hParent\path.
inline void WriteTree(HKEY hParent, const std::wstring& path, const Tree& tree)
{
    for (const auto& key : tree) {
        const std::wstring keyPath = key.first.empty() ? path : path + L"\\" + key.first;
        HKEY hKey = CreateRawKey(hParent, keyPath);
        ASSERT_NE(hKey, nullptr);
        RegCloseKey(hKey);
        for (const auto& value : key.second) {
            SetRaw(hParent, keyPath, value.first, value.second.type, value.second.data);
        }
    }
}

// The value at hParent\path\name; false when the key or value is missing.
inline bool GetRaw(HKEY hParent, const std::wstring& path, const std::wstring& name, RawValue* pValue)
{
    HKEY hKey = nullptr;
    if (RegOpenKeyExW(hParent, path.c_str(), 0, KEY_READ, &hKey) != ERROR_SUCCESS) {
        return false;
    }
    DWORD size = 0;
    DWORD type = 0;
    LONG l = RegQueryValueExW(hKey, name.c_str(), nullptr, &type, nullptr, &size);
    if (l == ERROR_SUCCESS) {
        // The registry is told the data's size; the tail behind it takes
        // what the platform may write past a string's data.
        pValue->data.assign(size + kReadTail, 0);
        l = RegQueryValueExW(hKey, name.c_str(), nullptr, &type, pValue->data.data(), &size);
        pValue->type = type;
        pValue->data.resize(size);
    }
    RegCloseKey(hKey);
    return l == ERROR_SUCCESS;
}

// The differences of two trees, one line each; empty when they are equal.
inline std::string TreeDiff(const Tree& expected, const Tree& actual)
{
    std::ostringstream os;
    auto narrow = [](const std::wstring& w) { return std::string(w.begin(), w.end()); };
    for (const auto& key : expected) {
        auto it = actual.find(key.first);
        if (it == actual.end()) {
            os << "missing key '" << narrow(key.first) << "'\n";
            continue;
        }
        for (const auto& value : key.second) {
            auto v = it->second.find(value.first);
            if (v == it->second.end()) {
                os << "missing value '" << narrow(key.first) << "' : '" << narrow(value.first) << "'\n";
            } else if (!(v->second == value.second)) {
                os << "value '" << narrow(key.first) << "' : '" << narrow(value.first) << "' is ";
                PrintTo(v->second, &os);
                os << ", expected ";
                PrintTo(value.second, &os);
                os << "\n";
            }
        }
        for (const auto& value : it->second) {
            if (key.second.find(value.first) == key.second.end()) {
                os << "extra value '" << narrow(key.first) << "' : '" << narrow(value.first) << "'\n";
            }
        }
    }
    for (const auto& key : actual) {
        if (expected.find(key.first) == expected.end()) {
            os << "extra key '" << narrow(key.first) << "'\n";
        }
    }
    return os.str();
}

inline void ReadTree(HKEY hKey, const std::wstring& rel, Tree* pTree)
{
    std::map<std::wstring, RawValue>& values = (*pTree)[rel];
    // On the heap: deep trees nest this call hundreds of times.
    std::vector<wchar_t> name(16384);
    for (DWORD i = 0;; ++i) {
        DWORD nameLength = 16384;
        DWORD type = 0;
        DWORD size = 0;
        if (RegEnumValueW(hKey, i, name.data(), &nameLength, nullptr, &type, nullptr, &size) != ERROR_SUCCESS) {
            break;
        }
        RawValue v;
        v.type = type;
        v.data.assign(size + kReadTail, 0);
        DWORD read = size;
        RegQueryValueExW(hKey, name.data(), nullptr, nullptr, v.data.data(), &read);
        v.data.resize(read < size ? read : size);
        values[name.data()] = v;
    }
    for (DWORD i = 0;; ++i) {
        DWORD nameLength = 256;
        if (RegEnumKeyExW(hKey, i, name.data(), &nameLength, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS) {
            break;
        }
        HKEY hSub = nullptr;
        if (RegOpenKeyExW(hKey, name.data(), 0, KEY_READ, &hSub) == ERROR_SUCCESS) {
            const std::wstring sub(name.data());
            ReadTree(hSub, rel.empty() ? sub : rel + L"\\" + sub, pTree);
            RegCloseKey(hSub);
        }
    }
}

// The whole tree at hParent\path; empty when the key is missing.
inline Tree ReadTree(HKEY hParent, const std::wstring& path)
{
    Tree tree;
    HKEY hKey = nullptr;
    if (RegOpenKeyExW(hParent, path.c_str(), 0, KEY_READ, &hKey) == ERROR_SUCCESS) {
        ReadTree(hKey, L"", &tree);
        RegCloseKey(hKey);
    }
    return tree;
}

// A fresh key per test, and every check reported while the test runs.
class RegistryTest : public KelRegistryKeyTest
{
protected:
    void SetUp() override
    {
        KelRegistryKeyTest::SetUp();
        m_root = Key();
        ASSERT_NE(m_root, nullptr);
    }

    // The number of reports of one check text; every report must come from
    // the registry classes' source with category 0.
    int CountChecks(const std::wstring& text) const
    {
        for (const KelRecordedCheck& c : m_checks.Checks()) {
            EXPECT_EQ(c.source, L"Src\\Utils\\KelRegistryAccess");
            EXPECT_EQ(c.category, 0);
        }
        return static_cast<int>(m_checks.Count(text));
    }

    HKEY m_root = nullptr;
    KelCheckRecorder m_checks;
};

}  // namespace kelregtest

// The registry classes' tree operations against the system's own, on a tree
// of 5,000 keys with four values each (REG_SZ, REG_DWORD, REG_BINARY,
// REG_EXPAND_SZ): CopyTo into an empty destination (aim <= 1.0x), into an
// existing copy with bOverwrite 0 and with a preserve list of ten entries
// (aims <= 1.3x), all against RegCopyTreeW into an empty destination, and
// DeleteKeyTree against RegDeleteTreeW (aim <= 1.0x). Both sides run in this
// process on the same tree; the figures are the ratios of the times.
#include <KelRegistryDeleteAccess.h>
#include <KelRmCStringCollections.h>

#include "BenchTiming.h"

#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

const wchar_t kBenchRoot[] = L"Software\\KelResMgrBench";
const int kTopKeys = 50;  // 50 x (1 + 99) = 5,000 keys below the tree's root
const int kKeysBelowTop = 99;
const int kRounds = 3;

HKEY CreateKey(HKEY hParent, const std::wstring& path)
{
    HKEY hKey = nullptr;
    if (RegCreateKeyExW(hParent, path.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &hKey, nullptr) !=
        ERROR_SUCCESS) {
        std::fprintf(stderr, "cannot create %ls\n", path.c_str());
        std::exit(1);
    }
    return hKey;
}

void FillKey(HKEY hKey, int n)
{
    const std::wstring text = L"Value text of key " + std::to_wstring(n);
    const std::wstring expand = L"%SystemRoot%\\Kel\\" + std::to_wstring(n);
    const DWORD dw = static_cast<DWORD>(n);
    BYTE binary[24];
    for (int i = 0; i < 24; ++i) {
        binary[i] = static_cast<BYTE>(n + i);
    }
    RegSetValueExW(hKey, L"Text", 0, REG_SZ, reinterpret_cast<const BYTE*>(text.c_str()),
                   static_cast<DWORD>((text.size() + 1) * sizeof(wchar_t)));
    RegSetValueExW(hKey, L"Number", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&dw), sizeof(dw));
    RegSetValueExW(hKey, L"Data", 0, REG_BINARY, binary, sizeof(binary));
    RegSetValueExW(hKey, L"Path", 0, REG_EXPAND_SZ, reinterpret_cast<const BYTE*>(expand.c_str()),
                   static_cast<DWORD>((expand.size() + 1) * sizeof(wchar_t)));
}

// 5,000 keys with four values each below hParent\name: two levels, 50 keys
// with 99 subkeys each.
void BuildTree(HKEY hParent, const std::wstring& name)
{
    HKEY hRoot = CreateKey(hParent, name);
    int n = 0;
    for (int i = 0; i < kTopKeys; ++i) {
        HKEY hTop = CreateKey(hRoot, L"Group " + std::to_wstring(i));
        FillKey(hTop, n++);
        for (int j = 0; j < kKeysBelowTop; ++j) {
            HKEY hKey = CreateKey(hTop, L"Item " + std::to_wstring(j));
            FillKey(hKey, n++);
            RegCloseKey(hKey);
        }
        RegCloseKey(hTop);
    }
    RegCloseKey(hRoot);
}

// The last key built, with its four values, is there: the copy went through.
bool SameShape(HKEY hParent, const std::wstring& name)
{
    HKEY hKey = nullptr;
    const std::wstring last =
        name + L"\\Group " + std::to_wstring(kTopKeys - 1) + L"\\Item " + std::to_wstring(kKeysBelowTop - 1);
    if (RegOpenKeyExW(hParent, last.c_str(), 0, KEY_READ, &hKey) != ERROR_SUCCESS) {
        return false;
    }
    DWORD nValues = 0;
    RegQueryInfoKeyW(hKey, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, &nValues, nullptr, nullptr, nullptr,
                     nullptr);
    RegCloseKey(hKey);
    return nValues == 4;
}

using KelBench::Median;
using KelBench::Seconds;

}  // namespace

int main()
{
    RegDeleteTreeW(HKEY_CURRENT_USER, kBenchRoot);
    HKEY hBench = CreateKey(HKEY_CURRENT_USER, kBenchRoot);
    BuildTree(hBench, L"Source");
    HKEY hSource = CreateKey(hBench, L"Source");

    // Ten entries, as a caller would keep a few settings of its own: values
    // and keys of the tree, some of them there, some not.
    KelRmCStringVector preserve;
    for (int i = 0; i < 5; ++i) {
        preserve.push_back(KelRmCString((L"Group " + std::to_wstring(i * 7) + L"\\\\Text").c_str()));
        preserve.push_back(
            KelRmCString((L"Group " + std::to_wstring(i * 9) + L"\\Item " + std::to_wstring(i) + L"\\").c_str()));
    }

    std::vector<double> copyOurs, copyKeep, copyPreserve, copySystem, deleteOurs, deleteSystem;
    for (int round = 0; round < kRounds; ++round) {
        // Copies into an empty destination; each copy is then the input of
        // one of the deletions, so both deletions work on identical trees.
        copySystem.push_back(Seconds([&] {
            HKEY hDest = CreateKey(hBench, L"SystemCopy");
            RegCopyTreeW(hSource, nullptr, hDest);
            RegCloseKey(hDest);
        }));
        copyOurs.push_back(Seconds([&] {
            KelRegistryAccess source(hBench, CString(L"Source"));
            source.CopyTo(hBench, CString(L"OwnCopy"), 1, nullptr);
        }));
        // Into the copy just made: every value is there already.
        copyKeep.push_back(Seconds([&] {
            KelRegistryAccess source(hBench, CString(L"Source"));
            source.CopyTo(hBench, CString(L"OwnCopy"), 0, nullptr);
        }));
        copyPreserve.push_back(Seconds([&] {
            KelRegistryAccess source(hBench, CString(L"Source"));
            source.CopyTo(hBench, CString(L"OwnCopy"), 1, &preserve);
        }));

        if (round == 0 && !(SameShape(hBench, L"SystemCopy") && SameShape(hBench, L"OwnCopy"))) {
            std::fprintf(stderr, "a copy is incomplete\n");
            return 1;
        }

        deleteSystem.push_back(Seconds([&] { RegDeleteTreeW(hBench, L"SystemCopy"); }));
        deleteOurs.push_back(Seconds([&] {
            KelRegistryDeleteAccess bench(HKEY_CURRENT_USER, CString(kBenchRoot));
            bench.DeleteKeyTree(CString(L"OwnCopy"));
        }));
    }

    RegCloseKey(hSource);
    RegCloseKey(hBench);
    RegDeleteTreeW(HKEY_CURRENT_USER, kBenchRoot);

    const double cs = Median(copySystem), co = Median(copyOurs);
    const double ck = Median(copyKeep), cp = Median(copyPreserve);
    const double ds = Median(deleteSystem), dso = Median(deleteOurs);
    std::printf("tree: %d keys, 4 values each; median of %d rounds\n", kTopKeys * (1 + kKeysBelowTop), kRounds);
    std::printf("RegCopyTreeW %.3f s, RegDeleteTreeW %.3f s\n", cs, ds);
    char label[128];
    std::snprintf(label, sizeof(label), "CopyTo, empty destination (%.3f s)", co);
    KelBench::PrintAim(label, co / cs, 1.0);
    std::snprintf(label, sizeof(label), "CopyTo, existing copy, bOverwrite 0 (%.3f s)", ck);
    KelBench::PrintAim(label, ck / cs, 1.3);
    std::snprintf(label, sizeof(label), "CopyTo, existing copy, 10 preserved (%.3f s)", cp);
    KelBench::PrintAim(label, cp / cs, 1.3);
    std::snprintf(label, sizeof(label), "DeleteKeyTree (%.3f s)", dso);
    KelBench::PrintAim(label, dso / ds, 1.0);
    return 0;
}

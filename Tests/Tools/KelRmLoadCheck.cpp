// What the system's own loader makes of a resource DLL, for the scripts that
// check kelrm's output on the host: every string LoadStringW returns and the
// file version GetFileVersionInfoW reads, one per line, texts as UTF-16 hex
// so that no console or code page stands between.
//
// usage: KelRmLoadCheck.exe DLL     exit 0, or 2 when the DLL cannot be mapped
#include <windows.h>

#include <cstdio>
#include <string>

int wmain(int argc, wchar_t** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: KelRmLoadCheck DLL\n");
        return 2;
    }
    HMODULE module = LoadLibraryExW(argv[1], nullptr, LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE);
    if (module == nullptr) {
        std::fprintf(stderr, "KelRmLoadCheck: cannot map the DLL (error %lu)\n", GetLastError());
        return 2;
    }
    std::string out;
    for (unsigned id = 0; id <= 0xFFFF; ++id) {
        const wchar_t* text = nullptr;
        int n = LoadStringW(module, id, reinterpret_cast<LPWSTR>(&text), 0);
        if (n <= 0 || text == nullptr)
            continue;
        char buf[32];
        std::snprintf(buf, sizeof buf, "string %u ", id);
        out += buf;
        for (int i = 0; i < n; ++i) {
            std::snprintf(buf, sizeof buf, "%04x", static_cast<unsigned>(text[i]));
            out += buf;
        }
        out += '\n';
    }
    FreeLibrary(module);
    DWORD ignored = 0;
    DWORD size = GetFileVersionInfoSizeW(argv[1], &ignored);
    std::string version = "none";
    if (size != 0) {
        std::string block(size, '\0');
        VS_FIXEDFILEINFO* info = nullptr;
        UINT length = 0;
        if (GetFileVersionInfoW(argv[1], 0, size, &block[0]) &&
            VerQueryValueW(&block[0], L"\\", reinterpret_cast<void**>(&info), &length) && info != nullptr) {
            char buf[64];
            std::snprintf(buf, sizeof buf, "%lu.%lu.%lu.%lu", info->dwFileVersionMS >> 16,
                          info->dwFileVersionMS & 0xFFFF, info->dwFileVersionLS >> 16, info->dwFileVersionLS & 0xFFFF);
            version = buf;
        } else {
            version = "unreadable";
        }
    }
    out += "version " + version + "\n";
    DWORD written = 0;
    WriteFile(GetStdHandle(STD_OUTPUT_HANDLE), out.data(), static_cast<DWORD>(out.size()), &written, nullptr);
    return 0;
}

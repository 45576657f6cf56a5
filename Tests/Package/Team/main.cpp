// Prints string 1 in each culture the build made (from an .rc, a PO file, an
// XLIFF file and the pseudo-locale), whether the Japanese texts (a UTF-8 .rc)
// arrived as written, the plugin's title in German, the vendor DLL's answer,
// the version resource of a resource DLL (the exe's VERSION), and whether the
// loaded KelResMgr.dll is the version of the headers.
#include <KelResMgr.h>
#include <KelResMgrVersion.h>

#include <cstdio>
#include <cwchar>
#include <string>

extern "C" __declspec(dllimport) int FooAnswer();
extern "C" __declspec(dllimport) int TeamPluginTitle(wchar_t* pszTitle, int cchTitle);

int main()
{
    wchar_t path[MAX_PATH] = {};
    GetModuleFileNameW(nullptr, path, MAX_PATH);
    const wchar_t* cultures[] = {L"de-DE", L"es-ES", L"fr-FR", L"it-IT", L"qps-ploc", L"qps-plocm"};
    for (const wchar_t* culture : cultures) {
        if (!KelSetUiCulture(culture) || !KelRmRegisterResourceDllFromPathW(L"TeamApp", path)) {
            return 1;
        }
        KelRmCString text;
        const int found = text.LoadStringW(CString(L"TeamApp"), 1, FALSE);
        const wchar_t* value = found ? text.GetString() : L"(not found)";
        if (std::wcsncmp(culture, L"qps-", 4) == 0 && found) {
            // Accented letters: shown by their frame, not printed. The
            // mirrored one reads right to left: a right-to-left mark and
            // embedding around the bracketed text.
            const std::wstring all = text.GetString();
            const bool mirrored = all.size() > 3 && all.compare(0, 2, L"\u200F\u202B") == 0 && all.back() == L'\u202C';
            const std::wstring inner = mirrored ? all.substr(2, all.size() - 3) : all;
            const bool framed = inner.size() > 13 && inner.front() == L'[' && inner.back() == L']';
            value = !framed ? L"(not pseudo)" : (mirrored ? L"[pseudo, right to left]" : L"[pseudo]");
        }
        std::printf("%ls: %ls\n", culture, value);
        KelRmUnregisterResourceDllW(L"TeamApp");
    }
    if (!KelSetUiCulture(L"ja-JP") || !KelRmRegisterResourceDllFromPathW(L"TeamApp", path)) {
        return 1;
    }
    KelRmCString open, count;
    const bool asWritten = open.LoadStringW(CString(L"TeamApp"), 1, FALSE) &&
                           count.LoadStringW(CString(L"TeamApp"), 2, FALSE) &&
                           std::wcscmp(open.GetString(), L"\u30D5\u30A1\u30A4\u30EB\u3092\u958B\u304F") == 0 &&
                           std::wcscmp(count.GetString(), L"%1 / %2!d! \u500B\u306E\u30D5\u30A1\u30A4\u30EB") == 0;
    std::printf("ja-JP: %s\n", asWritten ? "as written" : "garbled");
    KelRmUnregisterResourceDllW(L"TeamApp");

    std::wstring resources = path;
    resources.erase(resources.find_last_of(L'\\') + 1);
    resources += L"de-DE\\TeamAppRes.dll";
    DWORD ignored = 0;
    std::wstring version = L"(none)";
    const DWORD size = GetFileVersionInfoSizeW(resources.c_str(), &ignored);
    std::string block(size, '\0');
    VS_FIXEDFILEINFO* fixed = nullptr;
    UINT fixedSize = 0;
    if (size && GetFileVersionInfoW(resources.c_str(), 0, size, block.data()) &&
        VerQueryValueW(block.data(), L"\\", reinterpret_cast<void**>(&fixed), &fixedSize) && fixed) {
        version = std::to_wstring(HIWORD(fixed->dwFileVersionMS)) + L"." + std::to_wstring(LOWORD(fixed->dwFileVersionMS)) +
                  L"." + std::to_wstring(HIWORD(fixed->dwFileVersionLS)) + L"." + std::to_wstring(LOWORD(fixed->dwFileVersionLS));
        // The text block of the language the version resource declares.
        WORD* translation = nullptr;
        UINT translationSize = 0;
        wchar_t* text = nullptr;
        UINT textSize = 0;
        if (VerQueryValueW(block.data(), L"\\VarFileInfo\\Translation", reinterpret_cast<void**>(&translation),
                           &translationSize) &&
            translationSize >= 4) {
            wchar_t query[64] = {};
            std::swprintf(query, 64, L"\\StringFileInfo\\%04x%04x\\FileVersion", translation[0], translation[1]);
            if (VerQueryValueW(block.data(), query, reinterpret_cast<void**>(&text), &textSize) && text) {
                wchar_t language[8] = {};
                std::swprintf(language, 8, L"%04x", translation[0]);
                version += L" (" + std::wstring(language) + L": " + text + L")";
            }
        }
    }
    std::printf("resources: %ls\n", version.c_str());

    wchar_t title[64] = {};
    if (!KelSetUiCulture(L"de-DE") || !TeamPluginTitle(title, 64)) {
        return 1;
    }
    std::printf("plugin: %ls\n", title);
    std::printf("foo: %d\n", FooAnswer());
    unsigned major = 0, minor = 0, patch = 0;
    const bool same = KelResMgrGetVersion(&major, &minor, &patch) && major == KELRESMGR_VERSION_MAJOR &&
                      minor == KELRESMGR_VERSION_MINOR && patch == KELRESMGR_VERSION_PATCH;
    std::printf("version: %s\n", same ? "the DLL's is the headers'" : "differs");
    return 0;
}

/* The C client in the ABI of Microsoft's compiler, without its C runtime:
 * built by clang for x86_64-pc-windows-msvc and linked by lld-link against
 * KelResMgrC.lib and kernel32 alone, with an entry point of its own. It does
 * what KelCClient.c does and prints the same lines. */
#include <KelResMgrC.h>

/* What it needs of kernel32, declared here: the mingw-w64 windows.h is not
 * for this target, and no C runtime is linked. */
__declspec(dllimport) void* __stdcall GetStdHandle(unsigned long nStdHandle);
__declspec(dllimport) int __stdcall WriteFile(void* hFile, const void* pBuffer, unsigned long nBytes,
                                              unsigned long* pnWritten, void* pOverlapped);
__declspec(dllimport) int __stdcall WideCharToMultiByte(unsigned codePage, unsigned long flags, const wchar_t* pszWide,
                                                        int nWide, char* pszNarrow, int nNarrow, const char* pszDefault,
                                                        int* pbUsedDefault);
__declspec(dllimport) unsigned long __stdcall GetModuleFileNameW(void* hModule, wchar_t* pszPath, unsigned long nSize);
__declspec(dllimport) void __stdcall ExitProcess(unsigned exitCode);

#define STD_OUTPUT_HANDLE ((unsigned long)-11)
#define CP_UTF8 65001
#define IDS_CULTURE 1
#define IDS_MESSAGE 2

static void Write(const char* text)
{
    unsigned long nWritten = 0;
    int n = 0;
    while (text[n] != '\0')
        ++n;
    WriteFile(GetStdHandle(STD_OUTPUT_HANDLE), text, (unsigned long)n, &nWritten, 0);
}

static void Print(const char* label, const wchar_t* text)
{
    char utf8[512];
    if (WideCharToMultiByte(CP_UTF8, 0, text, -1, utf8, (int)sizeof utf8, 0, 0) == 0)
        utf8[0] = '\0';
    Write(label);
    Write(": ");
    Write(utf8);
    Write("\n");
}

static unsigned Run(void)
{
    wchar_t folder[300];
    wchar_t text[256];
    const wchar_t fixtures[] = L"fixtures";
    KelRmC_Insert inserts[2];
    unsigned long n = GetModuleFileNameW(0, folder, 260);
    unsigned long i;

    while (n > 0 && folder[n - 1] != L'\\')
        --n;
    for (i = 0; i < sizeof fixtures / sizeof fixtures[0]; ++i)
        folder[n + i] = fixtures[i];

    KelRmC_SetUiCulture(L"de-DE");
    if (!KelRmC_Register(L"Client", folder, L"Core", 0) || !KelRmC_Register(L"ClientEn", folder, L"Core", L"en-US")) {
        Write("registration failed\n");
        return 1;
    }
    if (KelRmC_LoadString(L"Client", IDS_CULTURE, text, 256) > 0)
        Print("de-DE", text);
    if (KelRmC_LoadString(L"ClientEn", IDS_CULTURE, text, 256) > 0)
        Print("en-US", text);

    inserts[0].type = KELRMC_INSERT_TEXT;
    inserts[0].value.text = L"Demo";
    inserts[1].type = KELRMC_INSERT_UINT64;
    inserts[1].value.u64 = 3;
    if (KelRmC_FormatMessage(L"Client", IDS_MESSAGE, inserts, 2, text, 256) > 0)
        Print("de-DE", text);
    if (KelRmC_FormatMessage(L"ClientEn", IDS_MESSAGE, inserts, 2, text, 256) > 0)
        Print("en-US", text);

    KelRmC_Unregister(L"ClientEn");
    KelRmC_Unregister(L"Client");
    Write("KelResMgrC ");
    Write(KelRmC_Version());
    Write(" done\n");
    return 0;
}

void start(void)
{
    ExitProcess(Run());
}

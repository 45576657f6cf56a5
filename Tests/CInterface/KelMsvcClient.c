/* The README's C client in the ABI of Microsoft's compiler, without its C
 * runtime: built by clang for x86_64-pc-windows-msvc and linked by lld-link
 * against KelResMgrC.lib and kernel32 alone, with an entry point of its own.
 * It does what the README's main.c does and prints the same lines. */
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
__declspec(dllimport) unsigned long __stdcall GetLastError(void);
__declspec(dllimport) void __stdcall ExitProcess(unsigned exitCode);

#define STD_OUTPUT_HANDLE ((unsigned long)-11)
#define CP_UTF8 65001

static void Write(const char* text)
{
    unsigned long nWritten = 0;
    int n = 0;
    while (text[n] != '\0')
        ++n;
    WriteFile(GetStdHandle(STD_OUTPUT_HANDLE), text, (unsigned long)n, &nWritten, 0);
}

static void WriteNumber(unsigned long value)
{
    char digits[24];
    int i = (int)sizeof digits - 1;
    digits[i] = '\0';
    do {
        digits[--i] = (char)('0' + value % 10);
        value /= 10;
    } while (value != 0);
    Write(digits + i);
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
    wchar_t folder[260];
    wchar_t text[256];
    KelRmC_Insert inserts[2];
    unsigned long n = GetModuleFileNameW(0, folder, 260);

    while (n > 0 && folder[n - 1] != L'\\')
        --n;
    folder[n > 0 ? n - 1 : 0] = L'\0';

    KelRmC_SetUiCulture(L"de-DE");
    if (!KelRmC_Register(L"hello", folder, L"hello", 0) || !KelRmC_Register(L"hello-en", folder, L"hello", L"en-US"))
        return 1;

    if (KelRmC_LoadString(L"hello", 1, text, 256) >= 0)
        Print("de-DE", text);
    if (KelRmC_LoadString(L"hello-en", 1, text, 256) >= 0)
        Print("en-US", text);

    inserts[0].type = KELRMC_INSERT_TEXT;
    inserts[0].value.text = L"C:\\Reports";
    inserts[1].type = KELRMC_INSERT_UINT64;
    inserts[1].value.u64 = 3;
    if (KelRmC_FormatMessage(L"hello", 2, inserts, 2, text, 256) >= 0)
        Print("de-DE", text);
    if (KelRmC_FormatMessage(L"hello-en", 2, inserts, 2, text, 256) >= 0)
        Print("en-US", text);

    inserts[0].type = KELRMC_INSERT_INT64;
    inserts[0].value.i64 = 7;
    if (KelRmC_FormatMessage(L"hello", 2, inserts, 2, text, 256) == 0) {
        Write("mismatch: error ");
        WriteNumber(GetLastError());
        Write("\n");
    }

    KelRmC_Unregister(L"hello-en");
    KelRmC_Unregister(L"hello");
    Write("KelResMgrC ");
    Write(KelRmC_Version());
    Write("\n");
    return 0;
}

void start(void)
{
    ExitProcess(Run());
}

/* A C client of the resource manager: registers its resource DLL in two
 * cultures, loads a string from each and formats a message with a text and a
 * number. Its resource DLLs lie in culture folders below <exe folder>\fixtures
 * (en-US\CoreRes.dll, de-DE\CoreRes.dll). */
#include <KelResMgrC.h>

#include <stdio.h>
#include <string.h>
#include <windows.h>

#define IDS_CULTURE 1 /* names the culture of the file */
#define IDS_MESSAGE 2 /* "%1 has %2!u! items." */

/* Prints a label and a text, as UTF-8. */
static void Print(const char* label, const wchar_t* text)
{
    char utf8[512];
    WideCharToMultiByte(CP_UTF8, 0, text, -1, utf8, (int)sizeof utf8, NULL, NULL);
    printf("%s: %s\n", label, utf8);
}

int main(void)
{
    wchar_t folder[MAX_PATH];
    wchar_t text[256];
    wchar_t* slash;
    KelRmC_Insert inserts[2];

    /* The folder of the culture folders: fixtures beside this program. */
    GetModuleFileNameW(NULL, folder, MAX_PATH);
    slash = wcsrchr(folder, L'\\');
    wcscpy(slash + 1, L"fixtures");

    /* "Client" follows the user-interface culture, "ClientEn" asks for en-US. */
    KelRmC_SetUiCulture(L"de-DE");
    if (!KelRmC_Register(L"Client", folder, L"Core", NULL) ||
        !KelRmC_Register(L"ClientEn", folder, L"Core", L"en-US")) {
        printf("registration failed: %lu\n", GetLastError());
        return 1;
    }

    /* A text result: its length when it fits, minus the size needed when not. */
    if (KelRmC_LoadString(L"Client", IDS_CULTURE, text, 256) > 0)
        Print("de-DE", text);
    if (KelRmC_LoadString(L"ClientEn", IDS_CULTURE, text, 256) > 0)
        Print("en-US", text);

    /* Inserts are tagged; each is checked against the specifier that reads it. */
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
    printf("KelResMgrC %s done\n", KelRmC_Version());
    return 0;
}

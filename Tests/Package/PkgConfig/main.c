/* Built without CMake: gcc main.c $(pkg-config --cflags --libs KelResMgrC). */
#include <KelResMgrC.h>

#include <stdio.h>

int main(void)
{
    wchar_t culture[32];
    if (!KelRmC_SetUiCulture(L"de-DE") || KelRmC_GetUiCulture(culture, 32) <= 0)
        return 1;
    printf("%s: %ls\n", KelRmC_Version(), culture);
    return 0;
}

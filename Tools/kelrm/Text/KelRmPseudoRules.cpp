/*
 * Looks up a growth percentage by text length and wraps text in right-to-left marks.
 */
#include "Text/KelRmPseudoRules.h"

const wchar_t kKelRmMirrorCulture[] = L"qps-plocm";

int KelRmExpansionPercent(size_t length)
{
    static const struct
    {
        size_t upTo;
        int percent;
    } steps[] = {{10, 100}, {20, 80}, {30, 60}, {50, 40}, {70, 35}};
    // The rows must ascend, since the first fit wins: 10 gives 100, 11 gives 80.
    for (const auto& step : steps) {
        if (length <= step.upTo)
            return step.percent;
    }
    return 30;
}

std::wstring KelRmMirrorText(const std::wstring& text)
{
    if (text.empty())
        return text;
    // RLM, RLE ... PDF.
    return L"\u200F\u202B" + text + L"\u202C";
}

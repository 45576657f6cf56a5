/*
 * Builds the pseudo form of a resource in two layers: single texts first, then the whole entry,
 * whose texts are gathered by context, written back with KelRmReplaceTexts and, if mirrored,
 * passed to the mirror function of the entry's kind.
 */
#include "Decisions/KelRmResourcePseudo.h"

#include "Text/KelRmPseudo.h"
#include "Text/KelRmPseudoRules.h"

std::wstring KelRmPseudoResourceText(const KelRmResourceText& t, int expandPercent, bool mirror)
{
    std::wstring text = t.text;
    std::wstring accelerator;
    const KelRmResourceKind* kind = KelRmFindResourceKindOfGroup(t.groupType);
    if (kind != nullptr && kind->acceleratorParts) {
        size_t tab = text.find(L'\t');
        if (tab != std::wstring::npos) {
            // The cut takes the tab along: "&Open\tCtrl+O" is expanded as "&Open", and "\tCtrl+O"
            // goes back on unchanged at the end.
            accelerator = text.substr(tab);
            text.erase(tab);
        }
    }
    int percent = expandPercent >= 0 ? expandPercent : KelRmExpansionPercent(text.size());
    std::wstring out = KelRmPseudoText(text, percent);
    if (mirror)
        out = KelRmMirrorText(out);
    return out + accelerator;
}

KelRmBytes KelRmPseudoResource(const KelRmResourceEntry& entry, int expandPercent, bool mirror, size_t* count)
{
    std::map<std::wstring, std::wstring> texts;
    for (const KelRmResourceText& t : KelRmTextsOf(entry))
        texts[t.context] = KelRmPseudoResourceText(t, expandPercent, mirror);
    std::vector<std::wstring> replaced;
    KelRmBytes data = KelRmReplaceTexts(entry, texts, &replaced);
    if (count != nullptr)
        *count = replaced.size();
    const KelRmResourceKind* kind = KelRmFindResourceKind(entry.type);
    // A kind without a mirror function still has its texts mirrored; only its layout stays.
    if (!mirror || kind == nullptr || kind->mirror == nullptr)
        return data;
    return kind->mirror(data);
}

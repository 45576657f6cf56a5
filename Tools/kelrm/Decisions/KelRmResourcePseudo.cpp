/*
 * Turns resource texts into pseudo form and, on request, mirrors the layout. The pseudo texts are
 * first gathered by context and written into the entry's data in one pass; mirroring then parses
 * that new data, not the entry's own, and builds it again. Types other than dialogs and menus get
 * no layout step.
 */
#include "Decisions/KelRmResourcePseudo.h"

#include "Image/KelRmDialogResource.h"
#include "Image/KelRmMenuResource.h"
#include "Text/KelRmPseudo.h"
#include "Text/KelRmPseudoRules.h"

std::wstring KelRmPseudoResourceText(const KelRmResourceText& t, int expandPercent, bool mirror)
{
    std::wstring text = t.text;
    std::wstring accelerator;
    if (t.restype == L"menuitem" || t.restype == L"popupmenu") {
        // For "&Open\tCtrl+O", text becomes "&Open" and the tab with the rest waits in
        // accelerator, so expansion is reckoned from 5 characters and mirroring leaves the keys
        // alone.
        size_t tab = text.find(L'\t');
        if (tab != std::wstring::npos) {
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
    if (!mirror || entry.type.IsName())
        return data;
    // Type 5 is RT_DIALOG; 4 below is RT_MENU.
    if (entry.type.id == 5) {
        KelRmDialog d = KelRmParseDialog(data.data(), data.size());
        KelRmMirrorDialog(d);
        return KelRmBuildDialog(d);
    }
    if (entry.type.id == 4) {
        KelRmMenu m = KelRmParseMenu(data.data(), data.size());
        KelRmMirrorMenu(m);
        return KelRmBuildMenu(m);
    }
    return data;
}

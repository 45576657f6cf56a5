#include "Layout/KelRmResourceTexts.h"

#include "Decisions/KelRmResourceUnits.h"
#include "Text/KelRmToolText.h"

namespace {

bool Blank(const std::wstring& text)
{
    return text.find_first_not_of(L" \t\r\n") == std::wstring::npos;
}

}  // namespace

std::vector<KelRmResourceEntry> KelRmReadTextEntries(const KelRmResourceImage& image)
{
    return KelRmOnePerResource(KelRmReadResourceEntries(image, KelRmTextTypes()));
}

KelRmResourceTexts KelRmReadResourceTexts(const KelRmResourceImage& image,
                                          const std::vector<KelRmResourceEntry>* reference)
{
    KelRmResourceTexts texts;
    if (image.HasStringTable()) {
        for (const auto& entry : image.ReadStrings())
            texts.Of(KelRmTextKind::Strings)[std::to_wstring(entry.first)] = entry.second;
    }
    for (const KelRmResourceEntry& entry : KelRmReadTextEntries(image)) {
        // One damaged resource costs only its own texts.
        std::vector<KelRmResourceText> found;
        try {
            found = KelRmTextsOfAll({entry}, reference);
        } catch (const KelRmToolError&) {
            continue;
        }
        for (const KelRmResourceText& text : found) {
            const KelRmResourceKind* kind = KelRmFindResourceKindOfGroup(text.groupType);
            if (kind != nullptr)
                texts.Of(kind->textKind)[text.context] = text.text;
        }
    }
    return texts;
}

KelRmCompleteness KelRmCompare(const KelRmKeyedTexts& reference, const KelRmKeyedTexts& translation)
{
    KelRmCompleteness result;
    for (const auto& entry : reference) {
        if (Blank(entry.second))
            continue;
        ++result.reference;
        auto it = translation.find(entry.first);
        result.present += it != translation.end() && !Blank(it->second);
    }
    return result;
}

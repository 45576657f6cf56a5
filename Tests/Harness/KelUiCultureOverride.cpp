#include "KelTestHarness.h"

KelUiCultureOverride::KelUiCultureOverride(const wchar_t* pszCulture)
{
    if (const wchar_t* previous = KelGetUiCultureOverride()) {
        m_previous = previous;
        m_hadPrevious = true;
    }
    m_applied = KelSetUiCulture(pszCulture) != FALSE;
}

KelUiCultureOverride::~KelUiCultureOverride()
{
    if (m_hadPrevious)
        KelSetUiCulture(m_previous.c_str());
    else
        KelClearUiCulture();
}

KelPreferredUiCulturesOverride::KelPreferredUiCulturesOverride(std::initializer_list<const wchar_t*> cultures)
{
    const std::vector<const wchar_t*> names(cultures);
    m_applied = KelSetPreferredUiCultures(names.data(), static_cast<int>(names.size())) != FALSE;
}

KelPreferredUiCulturesOverride::~KelPreferredUiCulturesOverride()
{
    KelClearPreferredUiCultures();
}

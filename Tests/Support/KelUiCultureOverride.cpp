#include "KelTestSupport.h"

KelUiCultureOverride::KelUiCultureOverride(const wchar_t* pszCulture)
{
    if (const wchar_t* previous = KelGetUiCultureOverride()) {
        // Copied, so that restoring does not depend on the library's pointer staying valid.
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

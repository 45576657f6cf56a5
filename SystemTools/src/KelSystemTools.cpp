// Placeholder bodies; replaced by the real support library.
#include "KelSupportLib.h"

// Gives fixed answers whatever the arguments; the one input kept is the culture a KelCultureRecord
// stores.
KelCultureRecord::KelCultureRecord(KelCultureValue culture) : m_culture(culture) {}
KelCulture::KelCulture(KelCultureContext) : m_uiCurrent(nullptr), m_requested(nullptr), m_fallback(nullptr) {}
KelCulture::~KelCulture() {}

extern "C" {
BOOL KelAssertReport(const wchar_t*, int, const wchar_t*, void*, int) { return FALSE; }
KelCultureContext KelGetCurrentCultureContext() { return nullptr; }
KelCultureValue KelGetUiCulture(KelCultureContext) { return nullptr; }
const wchar_t* KelGetCultureName(KelCultureValue) { return L""; }
// Writes the terminator without a null check, so pszDest must point to at least one writable
// character.
void KelCombinePath(wchar_t* pszDest, const wchar_t*, const wchar_t*) { pszDest[0] = 0; }
// FALSE leaves both output buffers untouched, so their contents mean nothing to the caller.
BOOL KelSplitPath(const wchar_t*, wchar_t*, void*, wchar_t*, void*) { return FALSE; }
void KelNormalizeFolder(wchar_t*) {}
void KelGetModuleFolder(HMODULE, wchar_t* pszBuffer, BOOL) { pszBuffer[0] = 0; }
BOOL KelPlatformTest(int) { return TRUE; }
}

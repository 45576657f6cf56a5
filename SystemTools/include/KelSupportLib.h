// What KelResMgr imports from the application's support DLL KelSystemTools,
// by ordinal (the import library maps each name to its ordinal). Included by
// KelSystemToolsExtras.h and KelResMgr.h; clients need not include it.
//
// Texts are wide. A path buffer holds KEL_MAX_PATH wide characters; no size is
// passed with it, and the support library never writes past it.
#pragma once

#include <KelFrameworkConfig.h>

#if defined(KELSYSTEMTOOLS_BUILD)
// Exports come from KelSystemTools.def alone (ordinals, no names).
#define KELST_API
#else
#define KELST_API __declspec(dllimport)
#endif

#define KEL_MAX_PATH 260

// A culture context: a requested, a user-interface and a fallback culture.
// Opaque; null means the current one.
typedef void* KelCultureContext;
// A culture value. Opaque; may be null.
typedef const void* KelCultureValue;

// The record of the culture whose DLL was loaded (8 bytes, built in storage
// from the global operator new, the C runtime heap every module shares).
class KELST_API KelCultureRecord
{
public:
    explicit KelCultureRecord(KelCultureValue culture);  // ordinal 206
    // The culture given to the constructor.
    KelCultureValue GetCulture() const { return m_culture; }

private:
    KelCultureValue m_culture;
};
static_assert(sizeof(KelCultureRecord) == 8, "a culture record is 8 bytes");

// The base part of a culture search object: the requested and the fallback
// culture of a context, and the record of the culture in use. The base part
// owns the record: its destructor deletes m_uiCurrent.
class KELST_API KelCulture
{
public:
    // Takes the requested and the fallback culture of context (null: the
    // current one); no record yet.
    explicit KelCulture(KelCultureContext context);  // ordinal 203
    // Deletes the record.
    ~KelCulture();  // ordinal 208

    KelCulture(const KelCulture&) = delete;
    KelCulture& operator=(const KelCulture&) = delete;

    // The requested and the fallback culture taken from the context (each
    // may be null), for a reader that needs no subclass; inline, nothing of
    // them is exported.
    KelCultureValue GetRequestedCulture() const { return m_requested; }
    KelCultureValue GetFallbackCulture() const { return m_fallback; }

protected:
    KelCultureRecord* m_uiCurrent;  // null until a culture's DLL was loaded
    KelCultureValue m_requested;    // may be null
    KelCultureValue m_fallback;     // may be null
};

extern "C" {

// Reports a failed check: source path without extension, line, check text,
// null, category. TRUE asks the caller to break into the debugger; the caller
// goes on along the same path either way.
KELST_API BOOL KelAssertReport(const wchar_t* pszSource, int nLine, const wchar_t* pszCheck, void* pReserved,
                               int nCategory);  // 110

// The current culture context (see KelSystemToolsExtras.h); owned by the
// support library, never null, never to be destroyed.
KELST_API KelCultureContext KelGetCurrentCultureContext();  // 210
// The UI culture of a context: its own when it names one, otherwise the
// current one (the KelSetUiCulture override, else the user's UI language),
// read when asked. Null and unknown contexts count as the current context.
KELST_API KelCultureValue KelGetUiCulture(KelCultureContext context);  // 209
// A text naming the culture, usable as a folder name ("en-US"); "" for null.
KELST_API const wchar_t* KelGetCultureName(KelCultureValue culture);  // 213

// Writes pszFirst joined with pszSecond into pszDest (which may be pszFirst's
// own buffer). A result that does not fit gives an empty path.
KELST_API void KelCombinePath(wchar_t* pszDest, const wchar_t* pszFirst, const wchar_t* pszSecond);  // 217
// Splits pszPath into its folder (up to the last '\' or '/', without it, except
// that a root keeps it: "C:\", "\") and its file name without extension (from
// the last '.'). A path without a folder gives an empty folder. FALSE, with
// both buffers emptied, for a null or empty path, a path without a file name,
// or parts that do not fit. The reserved arguments are not used.
KELST_API BOOL KelSplitPath(const wchar_t* pszPath, wchar_t* pszFolder, void* pReserved1, wchar_t* pszName,
                            void* pReserved2);  // 222
// Normalises a folder in place: '/' becomes '\', runs of backslashes become
// one (a leading "\\" stays), a trailing backslash goes unless the folder is
// a root ("C:\", "\"). A buffer without a terminator is emptied.
KELST_API void KelNormalizeFolder(wchar_t* pszFolder);  // 216
// Writes the folder that holds hModule (bTrailing: with a trailing backslash)
// into pszBuffer; an empty path when it does not fit.
KELST_API void KelGetModuleFolder(HMODULE hModule, wchar_t* pszBuffer, BOOL bTrailing);  // 221
// Test 1: TRUE when the loader can map a DLL as an image-resource data file.
KELST_API BOOL KelPlatformTest(int nTest);  // 237

}  // extern "C"

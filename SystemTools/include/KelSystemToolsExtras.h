// What KelSystemTools offers applications and tests beyond the operations
// KelResMgr imports: the check handler, culture contexts and the UI-culture
// override. Exported by name.
//
// Culture model: a culture is a locale name ("en-US", "de-DE"). Culture values
// are interned for the life of the process, so a value stays valid wherever it
// was copied and two values of one culture are equal pointers (names compare
// without regard to case). A culture name is 1 to 84 characters of letters,
// digits, '-' and '_': it is used as a folder name, so nothing that could step
// out of a folder is accepted.
//
// The current culture context: no requested culture, the user-interface
// culture of the user (GetUserDefaultUILanguage) unless an override is set,
// and the fallback culture "en-US".
#pragma once

#include "KelSupportLib.h"

extern "C" {

// A check handler: gets every KelAssertReport with its source path, line,
// check text and category (texts never null). TRUE asks the caller to break
// into the debugger.
typedef BOOL (*KelCheckHandler)(void* pContext, const wchar_t* pszSource, int nLine, const wchar_t* pszCheck,
                                int nCategory);

// Installs pfn (with pContext passed back to it) over the handlers installed
// before: from now on it alone gets the reports. Null removes every handler.
KELST_API void KelInstallCheckHandler(KelCheckHandler pfn, void* pContext);
// Removes the latest installation of pfn with that context; the handler
// installed before it gets the reports again. FALSE when there is none.
KELST_API BOOL KelRemoveCheckHandler(KelCheckHandler pfn, void* pContext);

// The culture value of a name; null for null, an empty or an invalid name.
KELST_API KelCultureValue KelGetCulture(const wchar_t* pszName);

// A new culture context. Null names: no requested culture, the current
// context's UI culture (read when asked), no fallback culture. Gives null when
// a name that is not null is not a culture name, or when out of memory.
KELST_API KelCultureContext KelCreateCultureContext(const wchar_t* pszRequested, const wchar_t* pszUi,
                                                    const wchar_t* pszFallback);
// Destroys a context made by KelCreateCultureContext; null, the current
// context and unknown values are ignored. Objects built from the context keep
// their cultures.
KELST_API void KelDestroyCultureContext(KelCultureContext context);

// Overrides the current context's UI culture; FALSE (and no change) for a
// name that is not a culture name.
KELST_API BOOL KelSetUiCulture(const wchar_t* pszName);
// Back to the user's UI culture.
KELST_API void KelClearUiCulture();
// The name of the override in effect, null when none is set.
KELST_API const wchar_t* KelGetUiCultureOverride();

}  // extern "C"

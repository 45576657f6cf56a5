// What KelSystemTools offers applications and tests beyond the operations
// KelResMgr imports: the check handler, culture contexts and the UI-culture
// override, message boxes and switching the UI culture. Exported by name.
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
// the user's ordered list of UI languages (GetUserPreferredUILanguages) unless
// a list is set, and the fallback culture "en-US".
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

// Sets the current context's list of preferred UI languages, most preferred
// first, in place of the user's: what an application sets when its user picks
// languages. Without a UI-culture override the first entry is also the UI
// culture. An empty list (nCount 0) leaves only the UI culture. FALSE, and no
// change, when a name is not a culture name or nCount is negative.
KELST_API BOOL KelSetPreferredUiCultures(const wchar_t* const* ppszNames, int nCount);
// Back to the user's list.
KELST_API void KelClearPreferredUiCultures();
// The list in effect (the set one, else the user's, read when asked): writes up
// to nCapacity values and returns the length of the whole list.
KELST_API int KelGetPreferredUiCultures(KelCultureValue* pCultures, int nCapacity);

// Why a culture is in a search order.
enum KelCultureRule
{
    KEL_CULTURE_REQUESTED = 0,  // the object's requested culture
    KEL_CULTURE_PARENT,         // the parent of the culture before it in its chain
    KEL_CULTURE_DEFAULT,        // the regional culture the platform resolves the one before it to (de -> de-DE)
    KEL_CULTURE_UI,             // the current context's UI culture
    KEL_CULTURE_PREFERRED,      // one of the preferred UI languages after the UI culture
    KEL_CULTURE_FALLBACK        // the object's fallback culture
};
// "requested", "parent", "default", "ui", "preferred", "fallback"; "" for any
// other value.
KELST_API const wchar_t* KelGetCultureRuleName(int nRule);

struct KelCultureStep
{
    KelCultureValue culture;
    int rule;  // a KelCultureRule
};
// A search order never has more steps than this.
#define KEL_MAX_CULTURE_STEPS 64

// The cultures whose folders a resource search tries, in order: the requested
// culture, then the UI culture, each preferred UI language and the fallback
// culture, each followed by its chain before the next one. A culture's chain
// is its parents as the platform gives them (de-AT -> de; zh-Hant-TW ->
// zh-Hant -> zh), each culture of it followed by the regional culture the
// platform resolves it to when that is another one (de -> de-DE). For a name
// the platform does not know, the parent is the name without its last
// '-'-subtag. No culture appears twice (names compare without regard to case);
// null requested and fallback cultures are left out. The UI culture and the
// list are the current context's at the time of the call. Writes up to
// nCapacity steps and returns the number of steps in the whole order (at most
// KEL_MAX_CULTURE_STEPS).
KELST_API int KelGetCultureSearchOrder(KelCultureValue requested, KelCultureValue fallback, KelCultureStep* pSteps,
                                       int nCapacity);

// --- Message boxes ---------------------------------------------------------

// A message-box handler: gets the text, caption and style of each box the
// application's libraries would show (texts never null). TRUE: handled, no
// box is shown; FALSE: the box is shown as usual.
typedef BOOL (*KelMessageBoxHandler)(void* pContext, const wchar_t* pszText, const wchar_t* pszCaption, UINT uStyle);
// Installs pfn (with pContext passed back to it) in place of the handler
// before, which it returns. Null: boxes again.
KELST_API KelMessageBoxHandler KelSetMessageBoxHandler(KelMessageBoxHandler pfn, void* pContext);
// For libraries about to show a box: TRUE when the box was delivered instead
// of shown (the handler took it; or, with no handler or one that declined, the
// process's window station is not interactive, there is no desktop window,
// or the desktop is drawn by Wine's null graphics driver, so that nobody could
// see or answer it: the text went to the debugger output and to the check
// reporter), and
// the caller shows nothing; FALSE when the caller shows the box itself.
KELST_API BOOL KelDeliverMessageBox(const wchar_t* pszText, const wchar_t* pszCaption, UINT uStyle);
// MessageBoxW after KelDeliverMessageBox: IDOK when the box was delivered.
KELST_API int KelMessageBox(HWND hOwner, const wchar_t* pszText, const wchar_t* pszCaption, UINT uStyle);

// --- Switching the UI culture while the application runs ------------------

// Told of a switch, with the name of the new UI culture.
typedef void (*KelUiCultureListener)(void* pContext, const wchar_t* pszCulture);
// Sets the UI-culture override as KelSetUiCulture does, then calls every
// reloader (the libraries that keep resources by culture move to the new
// culture's), then every listener, in the order they were added, on this
// thread and with no lock of this library held. A callback may add, remove
// or switch again: one removed is not called any more, one added is called
// from the next switch on, and a newer switch ends the calls of this one
// (everyone hears the newer culture instead). Two switches at once on two
// threads: the culture in force is the one of the switch that came last,
// and that is the culture every callback hears last. Calls of one entry
// never overlap: a switch that meets an entry being called on another
// thread waits for that call to end. FALSE, and no change, for a name that
// is no culture.
KELST_API BOOL KelSwitchUiCulture(const wchar_t* pszCulture);
// Adds a listener (one entry per call); FALSE for a null function or out of
// memory.
KELST_API BOOL KelAddUiCultureListener(KelUiCultureListener pfn, void* pContext);
// Removes the first entry of pfn with that context; FALSE when there is none.
// When it returns, the entry is not called any more and no call of it is in
// progress on another thread: it waits for such a call to end (so its
// context may be freed right after). From inside the listener itself, on
// the thread that calls it, it returns at once. A listener must not remove
// another listener whose call waits for it.
KELST_API BOOL KelRemoveUiCultureListener(KelUiCultureListener pfn, void* pContext);
// The same for reloaders, which a switch calls before every listener: for a
// library whose resources follow the UI culture (KelResMgr adds itself), so
// that listeners find the new resources in place.
// A reloader's removal does not wait for its call in progress elsewhere (a
// library removes it while it is being unloaded, under the loader lock).
KELST_API BOOL KelAddUiCultureReloader(KelUiCultureListener pfn, void* pContext);
KELST_API BOOL KelRemoveUiCultureReloader(KelUiCultureListener pfn, void* pContext);

// --- Plural rules ----------------------------------------------------------

// The plural categories of CLDR's rules.
enum KelPluralCategory
{
    KEL_PLURAL_ZERO,
    KEL_PLURAL_ONE,
    KEL_PLURAL_TWO,
    KEL_PLURAL_FEW,
    KEL_PLURAL_MANY,
    KEL_PLURAL_OTHER
};

// The category of a number written in ASCII decimal digits as it is shown
// ("1", "1.0", "0.50", "-3", "1.2e6" or "1.2c6", an exponent being CLDR's
// compact exponent): visible fraction digits count, so "1" and "1.0" may
// differ; a sign is ignored. The rules (cardinal, or ordinal when bOrdinal)
// are those of the culture's language tag as CLDR names it, the most specific
// first (pt-PT has its own, pt-BR takes pt's, zh-Hant-TW tries zh-Hant-TW,
// zh-Hant, zh); a language CLDR does not list takes root's (everything is
// other). -1 for a null or empty name, a name that is no culture name, or a
// text that is no such number.
KELST_API int KelGetPluralCategory(const wchar_t* pszCulture, const wchar_t* pszNumber, BOOL bOrdinal);
// The categories the culture's rules use, as bits (1 << category; other is
// always one); 0 where KelGetPluralCategory would give -1 for the name.
KELST_API UINT KelGetPluralCategories(const wchar_t* pszCulture, BOOL bOrdinal);

// The culture of a string that a module's own DLL lacked and a later culture
// of its search served (the per-string fallback), as KelResMgr tells it,
// per thread: the last one set on this thread, or null after
// KelSetStringCulture(null). A message formatter clears it, loads a text by
// key and asks: null means the module's own DLL served it.
KELST_API void KelSetStringCulture(KelCultureValue culture);
KELST_API KelCultureValue KelGetStringCulture();

// A library's loader of its strings by module key straight into a caller's
// buffer, for the application's other libraries (KelResMgr sets its own
// while it is loaded; its C interface uses it): copies string nID of the
// module under the key of nKeyLength characters (negative: up to its NUL)
// into buffer by the C interface's text rule (the length when it fits with
// its NUL, else minus the size needed, with as much as fits), or gives
// KEL_DIRECT_LOAD_UNKNOWN when it cannot answer at once (the caller then
// takes its ordinary load).
#define KEL_DIRECT_LOAD_UNKNOWN (-0x7FFFFFFF - 1)
typedef int (*KelDirectStringLoader)(const wchar_t* pszKey, int nKeyLength, UINT nID, wchar_t* buffer, int nChars);
KELST_API void KelSetDirectStringLoader(KelDirectStringLoader pfn);
KELST_API KelDirectStringLoader KelGetDirectStringLoader();

// --- Stale texts ---------------------------------------------------------
// A resource DLL written by kelrm records, for each string, the reference
// text it was translated from. A stale string is one whose reference text has
// changed since: a translation that may say the wrong thing.
#define KEL_STALE_SERVE 0     // serve it as it is (the default)
#define KEL_STALE_FALLBACK 1  // serve the next culture of the module's search order instead, as for a missing string
// Sets the policy for every module of the process; returns the one before,
// or -1 (and no change) for another value.
KELST_API int KelSetStaleTextPolicy(int nPolicy);
KELST_API int KelGetStaleTextPolicy();

}  // extern "C"

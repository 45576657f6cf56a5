/* KelResMgrC: the resource manager through plain C, for clients of any
 * compiler or language on 64-bit Windows (C, C++ of any toolchain, Rust,
 * .NET P/Invoke, Python ctypes, ...).
 *
 *   find_package(KelResMgr CONFIG REQUIRED)
 *   target_link_libraries(app PRIVATE KelResMgr::C)
 *   #include <KelResMgrC.h>
 *
 * or, without CMake: include/KelResMgrC, link lib/libKelResMgrC.dll.a (GNU
 * linkers) or lib/KelResMgrC.lib (Microsoft-style linkers), and ship the
 * DLLs of bin/ (KelResMgrC.dll, KelResMgr.dll, KelSystemTools.dll,
 * KelFramework.dll and the culture folders) beside the application.
 *
 * The functions are exported by name. This header needs nothing but
 * <stddef.h> and <stdint.h>: handles are void*, texts const wchar_t*
 * (UTF-16, NUL-terminated), results int. The manager's rules are those of
 * KelResMgr.dll: keys compare without case, the culture search, the per-string
 * fallback, the boxes (and their handler), and calls from any number of
 * threads at once.
 *
 * Results.
 *  - A function with an int result gives nonzero on success and 0 on failure.
 *  - A text result follows one rule. When the text fits (its length plus the
 *    terminating NUL is at most bufferChars), it is copied with its NUL and
 *    its length (without the NUL) is the result. When buffer is null or too
 *    small, the result is minus the buffer size needed (NUL included): call
 *    again with that many characters. 0 when there is no such text (and for
 *    the errors below). Nothing is ever written at or past buffer[bufferChars],
 *    and whenever buffer is not null and bufferChars > 0 the buffer holds a
 *    NUL-terminated text afterwards: the whole text, as much of it as fits
 *    (never half a surrogate pair), or "" for a 0 result.
 *  - Every failure sets the thread's last error (GetLastError): one of the
 *    KELRMC_ERROR_ values below, or another system error code. A text result
 *    of 0 with last error 0 is an empty text: a formatted text that comes
 *    out empty (a format of nothing but an empty insert). A string of a
 *    module is never empty: a string table keeps no empty entry (an empty
 *    one is an absent one), so a load gives text or an error.
 *  - With no module registered at all, a query or a load shows the library's
 *    "not correctly installed" box before it answers.
 *  - No C++ exception leaves a function. A null argument where a text or a
 *    handler is required is an error result, never a crash.
 */
#ifndef KELRESMGRC_H
#define KELRESMGRC_H

#include <stddef.h>
#include <stdint.h>

#if defined(KELRESMGRC_BUILD)
#define KELRMC_API
#elif defined(_WIN32)
#define KELRMC_API __declspec(dllimport)
#else
#define KELRMC_API
#endif

#ifdef __cplusplus
extern "C" {
#endif

/* Last-error values (GetLastError) of the failures, as the system numbers
 * them. */
#define KELRMC_ERROR_INVALID_PARAMETER 87         /* a null or invalid argument, a malformed format */
#define KELRMC_ERROR_NOT_ENOUGH_MEMORY 8          /* out of memory */
#define KELRMC_ERROR_INSUFFICIENT_BUFFER 122      /* a text result did not fit (negative result) */
#define KELRMC_ERROR_PROC_NOT_FOUND 127           /* the support library lacks that operation */
#define KELRMC_ERROR_FILE_NOT_FOUND 2             /* a module registered without a resource DLL */
#define KELRMC_ERROR_NOT_FOUND 1168               /* no module registered under that key */
#define KELRMC_ERROR_RESOURCE_NAME_NOT_FOUND 1814 /* no string of that id */
#define KELRMC_ERROR_INVALID_DATATYPE 1804        /* an insert does not fit its format */

/* --- Registration ------------------------------------------------------ */

/* Registers key with the resource DLL <folder>\<culture>\<baseName>Res.dll,
 * the cultures tried in the order KelRmC_GetCultureSearchOrder gives for
 * culture (null: the search of the user-interface culture, whose modules
 * follow KelRmC_SwitchUiCulture; a culture name: that culture first, then
 * the UI culture's search). A key already registered only gains a reference.
 * Nonzero on success, also when no DLL was found (after the library's
 * "not found" box): the key is then registered without a DLL. Each success
 * is matched by one KelRmC_Unregister. 0, with nothing registered, for a
 * null or empty key or base name, a null folder or a culture name that is
 * no culture (KELRMC_ERROR_INVALID_PARAMETER). A relative folder is made
 * absolute once, at registration, against the application's folder (the
 * executable's, never the current directory): "Lang" is <application
 * folder>\Lang, "." the application's folder. An empty folder is the
 * library's own error box; the registration goes on with the application's
 * folder. */
KELRMC_API int KelRmC_Register(const wchar_t* key, const wchar_t* folder, const wchar_t* baseName,
                               const wchar_t* culture);
/* Registers key for the module modulePath names: its folder is the folder
 * (a relative path, such as a bare file name, counts from the application's
 * folder, as for KelRmC_Register), its file name without extension the base
 * name. 0, with nothing
 * registered, for a null or empty key, a null path, or a path without a file
 * name. */
KELRMC_API int KelRmC_RegisterFromPath(const wchar_t* key, const wchar_t* modulePath);
/* Drops one registration of key made through this interface; the last one
 * frees the module's DLL. A key with no registration of this interface left
 * is not touched (last error KELRMC_ERROR_NOT_FOUND): registrations of other
 * clients stay as they are. */
KELRMC_API void KelRmC_Unregister(const wchar_t* key);

/* --- Queries ----------------------------------------------------------- */

/* The instance handle of the module's resource DLL, owned by the library
 * (never free it; valid until the module's last unregistration, or until
 * KelRmC_SwitchUiCulture moves the module to another culture's DLL: ask
 * again from a culture listener). Null for a
 * null key (KELRMC_ERROR_INVALID_PARAMETER), a key that is not registered
 * (KELRMC_ERROR_NOT_FOUND) or a module without a DLL
 * (KELRMC_ERROR_FILE_NOT_FOUND). */
KELRMC_API void* KelRmC_GetInstanceHandle(const wchar_t* key);
/* Text result: the path of the module's resource DLL. 0 for a key that is
 * not registered (KELRMC_ERROR_NOT_FOUND) and for a module without a DLL
 * (KELRMC_ERROR_FILE_NOT_FOUND). */
KELRMC_API int KelRmC_GetDllPath(const wchar_t* key, wchar_t* buffer, int bufferChars);

/* --- Strings ----------------------------------------------------------- */

/* Text result: string id of the module registered under key, in the
 * module's culture (or the nearest culture of its search that has it). 0
 * when there is none, after the library's "not found" box, with the reason
 * as the last error: KELRMC_ERROR_NOT_FOUND for a key no module is
 * registered under, KELRMC_ERROR_FILE_NOT_FOUND for a module registered
 * without a DLL, KELRMC_ERROR_RESOURCE_NAME_NOT_FOUND for an id that no
 * culture of the module has. */
KELRMC_API int KelRmC_LoadString(const wchar_t* key, unsigned id, wchar_t* buffer, int bufferChars);

/* Flags of KelRmC_LoadStringEx. */
#define KELRMC_LOAD_NO_ERROR_BOX 0x1 /* a missing string shows no box */
/* KelRmC_LoadString with flags; other bits than those above are
 * KELRMC_ERROR_INVALID_PARAMETER. */
KELRMC_API int KelRmC_LoadStringEx(const wchar_t* key, unsigned id, unsigned flags, wchar_t* buffer, int bufferChars);

/* --- Formatting -------------------------------------------------------- */

/* The kinds of insert. */
#define KELRMC_INSERT_TEXT 1   /* value.text: for %n, %n!s!, %n!ls!, %n!ws! (and widths, precisions of them) */
#define KELRMC_INSERT_INT64 2  /* value.i64: for d i u x X o c p */
#define KELRMC_INSERT_UINT64 3 /* value.u64: as KELRMC_INSERT_INT64 */
#define KELRMC_INSERT_DOUBLE 4 /* value.f64: for e E f g G */

/* One insert: %1 is inserts[0], %2 inserts[1], ... 16 bytes, the value at
 * offset 8. */
typedef struct KelRmC_Insert
{
    int32_t type; /* a KELRMC_INSERT_ kind */
    int32_t reserved;
    union
    {
        const wchar_t* text;
        int64_t i64;
        uint64_t u64;
        double f64;
    } value;
} KelRmC_Insert;

/* Text result: the system's message formatting (inserts %1 to %99 with an
 * optional !printf format!, escapes %0 %n %r %t %b %. %! %%) of string
 * formatId of the module registered under key, the inserts taken from the
 * array. Before anything is formatted, every insert the text uses is checked
 * against its format: an insert that is missing (its number past
 * insertCount) or null text is KELRMC_ERROR_INVALID_PARAMETER; an insert of
 * another kind than the format reads, an integer that the format's type
 * cannot hold (%d: 32-bit signed, %u %x: 32-bit unsigned, %hd: 16-bit, %I64d
 * %lld: 64-bit, ...; %c: 0 to 0xFFFF), a narrow text or character format
 * (%S %hs %C %hc), %n!n! and any other format is
 * KELRMC_ERROR_INVALID_DATATYPE. A format's '*' width and precision are
 * the integer inserts that follow (%1!*.*d! reads %1, %2 and %3). A double
 * is formatted as printf formats it (1.234568e+04: an exponent of at least
 * two digits). 0 when the string is not found (after the library's box),
 * with the last error of KelRmC_LoadString; a text the system rejects (such
 * as a trailing '%') is KELRMC_ERROR_INVALID_PARAMETER. */
KELRMC_API int KelRmC_FormatMessage(const wchar_t* key, unsigned formatId, const KelRmC_Insert* inserts,
                                    int insertCount, wchar_t* buffer, int bufferChars);
/* KelRmC_FormatMessage with the flags of KelRmC_LoadStringEx
 * (KELRMC_LOAD_NO_ERROR_BOX: a missing string shows no box); other bits are
 * KELRMC_ERROR_INVALID_PARAMETER. */
KELRMC_API int KelRmC_FormatMessageEx(const wchar_t* key, unsigned formatId, unsigned flags,
                                      const KelRmC_Insert* inserts, int insertCount, wchar_t* buffer,
                                      int bufferChars);
/* The same with the format given as text. */
KELRMC_API int KelRmC_FormatMessageText(const wchar_t* format, const KelRmC_Insert* inserts, int insertCount,
                                        wchar_t* buffer, int bufferChars);

/* --- Messages that count and choose ------------------------------------
 * A message is an ordinary string-table entry in ICU's MessageFormat syntax:
 *   {count, plural, =0 {No files} one {# file} other {# files}}
 *   {count, plural, offset:1 =0 {nobody} =1 {{name}} one {{name} and # other} other {{name} and # others}}
 *   {place, selectordinal, one {#st} two {#nd} few {#rd} other {#th}}
 *   {gender, select, female {her} male {his} other {their}}
 *   {name}  {n, number}  {n, number, integer}
 * nested to any depth, with ICU's apostrophe quoting ('' is an apostrophe;
 * '{', '}' and, in a plural branch, '#' begin a quoted text up to the next
 * single apostrophe). '#' is the plural's number minus its offset. The
 * plural categories are those of CLDR's rules (KelRmC_GetPluralCategory) and
 * numbers are shown in the culture's format as the platform gives it
 * (GetNumberFormatEx): a double with at most three fraction digits, rounded
 * half to even, its category that of the digits shown ("1.5", "2").
 *
 * A syntax error anywhere in the message (an unbalanced brace, an unknown
 * type or plural keyword, a selector twice), a plural or select without
 * other, or an argument that the message names (in any branch) and the call
 * lacks is KELRMC_ERROR_INVALID_PARAMETER; a text where the message counts
 * or a number where it selects is KELRMC_ERROR_INVALID_DATATYPE. Either way
 * there is no text (0), and the check reporter gets the module, the id and
 * the column: !"Message 3 of module hello, column 9: a plural without other." */

/* The kinds of argument. */
enum
{
    KELRMC_ARG_INT64,
    KELRMC_ARG_DOUBLE,
    KELRMC_ARG_TEXT
};
/* One argument, by name: {count} is the argument named "count". A name
 * given twice: the first counts. 24 bytes: name at 0, type (int32) at 8,
 * the value at 16. */
typedef struct KelRmC_Arg
{
    const wchar_t* name;
    int type; /* a KELRMC_ARG_ kind */
    union
    {
        int64_t i;
        double d; /* finite */
        const wchar_t* s;
    } value;
} KelRmC_Arg;

/* Text result: message id of the module registered under key, formatted
 * with count arguments, in the rules and number format of the culture whose
 * DLL served the text: the module's DLL's culture or, for a string it lacks,
 * the culture of the DLL the per-string fallback took it from (a DLL found
 * under its plain name: the user-interface culture). 0 with
 * KELRMC_ERROR_RESOURCE_NAME_NOT_FOUND when there is no such string (after
 * the library's box). */
KELRMC_API int KelRmC_FormatMessageArgs(const wchar_t* key, unsigned id, const KelRmC_Arg* args, size_t count,
                                        wchar_t* buffer, int length);
/* The same with the message given as text, in the rules and format of
 * culture (null: the user-interface culture; a name that is no culture is
 * KELRMC_ERROR_INVALID_PARAMETER). */
KELRMC_API int KelRmC_FormatMessageArgsText(const wchar_t* culture, const wchar_t* pattern, const KelRmC_Arg* args,
                                            size_t count, wchar_t* buffer, int length);
/* The plural category (0 zero, 1 one, 2 two, 3 few, 4 many, 5 other) of a
 * number written as it is shown ("1", "1.0", "-3", "1.2c6"; visible fraction
 * digits count) by the culture's CLDR rules, cardinal or (ordinal nonzero)
 * ordinal; a language CLDR does not list has only other. -1 with
 * KELRMC_ERROR_INVALID_PARAMETER for a null culture or one that is no
 * culture name, and for a text that is no such number. */
KELRMC_API int KelRmC_GetPluralCategory(const wchar_t* culture, const wchar_t* number, int ordinal);

/* --- Cultures ---------------------------------------------------------- */

/* Sets the user-interface culture that registrations from now on search
 * first ("de-DE"); null goes back to the user's own. Modules already
 * registered keep their DLLs (KelRmC_SwitchUiCulture moves them). 0 for a
 * name that is no culture (KELRMC_ERROR_INVALID_PARAMETER). */
KELRMC_API int KelRmC_SetUiCulture(const wchar_t* culture);
/* Text result: the name of the user-interface culture in effect. */
KELRMC_API int KelRmC_GetUiCulture(wchar_t* buffer, int bufferChars);
/* Text result: the cultures a registration with culture (null: none of its
 * own) searches, in order, as names separated by ';': the culture with its
 * parents ("de-AT;de;de-DE;..."), then the user-interface culture, the
 * preferred UI languages and the fallback culture, each with its own, no name
 * twice. 0 for a name that is no culture (KELRMC_ERROR_INVALID_PARAMETER). */
KELRMC_API int KelRmC_GetCultureSearchOrder(const wchar_t* culture, wchar_t* buffer, int bufferChars);

/* --- Language switch and boxes ------------------------------------------
 * These need a support library that offers them; without it they give 0 (or
 * do nothing) with KELRMC_ERROR_PROC_NOT_FOUND. */

/* Sets the user-interface culture as KelRmC_SetUiCulture does, then moves
 * every module registered without a culture of its own to the DLL of its
 * new search (a module whose new search finds nothing keeps its DLL), then
 * calls the listeners. 0, and no change, for a null name or a name that is
 * no culture. */
KELRMC_API int KelRmC_SwitchUiCulture(const wchar_t* culture);

/* Called on the switching thread once every module has moved, with the new
 * culture's name, and with no lock of the library held: the application may
 * reload its texts from here. */
typedef void (*KelRmC_UiCultureListener)(void* context, const wchar_t* culture);
/* Adds or removes a listener (the pair listener, context). 0 for a null
 * listener; removing a pair that was not added gives 0. A listener may add,
 * remove or switch again: one removed is not called any more, and a newer
 * switch ends the calls of the one before. Two switches at once on two
 * threads: the UI culture is the one of the switch that came last, and that
 * is the culture each listener hears last; calls of one listener never
 * overlap. KelRmC_RemoveUiCultureListener returns once no call of that pair
 * is in progress on another thread (it waits for one to end, so that the
 * context may be freed right after); from inside the listener itself it
 * returns at once. */
KELRMC_API int KelRmC_AddUiCultureListener(KelRmC_UiCultureListener listener, void* context);
KELRMC_API int KelRmC_RemoveUiCultureListener(KelRmC_UiCultureListener listener, void* context);

/* Receives every box the library would show (its text, its caption and its
 * Win32 MB_ style) in place of the box: nonzero when handled, 0 to have the
 * box shown after all. */
typedef int (*KelRmC_MessageBoxHandler)(void* context, const wchar_t* text, const wchar_t* caption, unsigned style);
/* Installs handler with context in place of the one before, which is
 * written to *previous when previous is not null; a null handler shows boxes
 * again. */
KELRMC_API int KelRmC_SetMessageBoxHandler(KelRmC_MessageBoxHandler handler, void* context,
                                           KelRmC_MessageBoxHandler* previous);

/* --- Stale texts -------------------------------------------------------
 * A resource DLL written by kelrm (import) records, for each string, the
 * reference text it was translated from; a stale string is one whose
 * reference text has changed since. */

#define KELRMC_STALE_SERVE 0    /* serve it as it is (the default) */
#define KELRMC_STALE_FALLBACK 1 /* serve the next culture of the module's order instead (the reference's text) */
/* Sets the policy for every module of the process and gives the one
 * before; -1 for another value (KELRMC_ERROR_INVALID_PARAMETER, no change)
 * or beside a support library without it (KELRMC_ERROR_PROC_NOT_FOUND). */
KELRMC_API int KelRmC_SetStaleTextPolicy(int policy);
/* The policy in force; -1 beside a support library without it. */
KELRMC_API int KelRmC_GetStaleTextPolicy(void);

/* --- Version ----------------------------------------------------------- */

/* The package version, "major.minor.patch"; a static text, never null. */
KELRMC_API const char* KelRmC_Version(void);

#ifdef __cplusplus
}
#endif

#endif /* KELRESMGRC_H */

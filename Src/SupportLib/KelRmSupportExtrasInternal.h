// The named extras of the support library that KelResMgr uses when they are
// there: it imports only the support library's twelve ordinals, so that it
// runs beside an application's support DLL that has none of them, and finds
// the extras by name at run time.
#pragma once

#include "KelSupportLib.h"

#include <KelSupportAccess.h>
#include <KelSystemToolsExtras.h>

// Shows a box of the library: no owner, the error caption, OK and
// exclamation. The support library's box handler gets it first, and a window
// station nobody sees gets no box (KelDeliverMessageBox). A box asked for
// while this thread's box handler runs is dropped: a handler that loads a
// missing string must not come back to itself.
void KelRmShowErrorBox(const wchar_t* pszText);

// Adds or removes the manager's reloader with the support library's switch
// of the UI culture; FALSE when the support library has none.
BOOL KelRmAddUiCultureReloader(KelUiCultureListener pfn, void* pContext);
BOOL KelRmRemoveUiCultureReloader(KelUiCultureListener pfn, void* pContext);

// Tells the support library the culture of a later DLL of a module's search
// that served a string the module's own DLL lacks (the per-string
// fallback), for the formatting of messages in that culture's rules. Rare:
// a support library without KelSetStringCulture is not told.
void KelRmNoteLaterCulture(KelCultureValue culture);

// The support library's stale-text policy (KelSetStaleTextPolicy):
// KEL_STALE_SERVE beside a support library without it. Looked up once: the
// support DLL, imported by ordinal, stays as long as the library.
int KelRmStaleTextPolicy();

// Gives the support library the library's direct loader (null: none).
void KelRmSetDirectStringLoader(KelDirectStringLoader pfn);


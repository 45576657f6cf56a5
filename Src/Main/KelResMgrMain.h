// Module registration: how a client module makes its resource DLL known.
//
// A client registers under a module key, naming the base name of its
// resource DLL (the file is <base name>Res.dll) and the folder whose culture
// subfolders hold it, and later unregisters under the same key, once per
// registration. Every registration also registers the library's own resource
// DLL, so that the library's error texts are available while any client is
// registered. Keys are compared without case.
//
// A registration whose DLL is not found still succeeds (after a message box):
// the module stays registered without an instance handle. Empty arguments are
// shown as the library's own errors and the registration goes on; an empty
// base name then makes it fail. Each registration, successful or not, must be
// matched by one unregistration.
//
// Nothing here is locked: call from one thread at a time.
#pragma once

#include "KelRmCString.h"
#include "KelSupportLib.h"

// Non-zero on success. The CString forms take the base name before the
// folder; the wide-text forms the folder before the base name.
int KelRmRegisterResourceDll(const CString& key, const CString& baseName, const CString& folder);
// As KelRmRegisterResourceDll, but nothing is searched or loaded until the
// key is first looked up.
int KelRmRegisterResourceDllDeferred(const CString& key, const CString& baseName, const CString& folder);
void KelRmUnregisterResourceDll(const CString& key);

bool KelRmRegisterResourceDllW(const wchar_t* key, const wchar_t* folder, const wchar_t* baseName);
// With a culture context of the support library (null: the current one),
// whose requested and fallback cultures the search tries.
bool KelRmRegisterCultureResourceDllW(const wchar_t* key, const wchar_t* folder, const wchar_t* baseName,
                                      KelCultureContext cultureContext);
// path names the client module itself: its folder is the registration folder
// and its name without extension the base name. False, with nothing
// registered, when the path cannot be split.
bool KelRmRegisterResourceDllFromPathW(const wchar_t* key, const wchar_t* path);
bool KelRmRegisterCultureResourceDllFromPathW(const wchar_t* key, const wchar_t* path,
                                              KelCultureContext cultureContext);
void KelRmUnregisterResourceDllW(const wchar_t* key);

// The instance handle of KelResMgr.dll itself.
HINSTANCE KelRmGetModuleHandle();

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
// Threads: any number may register, look up and unregister at once (see
// KelRmResourceManager.h). Keys are compared with the C runtime's case-blind
// comparison under the locale in force at each call.
#pragma once

#include "KelRmCString.h"
#include "KelSupportLib.h"

// Registers key with the resource DLL <folder>\<culture>\<baseName>Res.dll,
// the cultures tried in the order of the library's culture search (the
// user-interface culture first), then the plain file name and a trimmed one
// in the application's folder and the system folder (never the current
// directory or PATH; not at all for a folder too long for the support
// library's path buffers, whose culture paths are tried at full length).
// A relative folder is made absolute once, here, against the application's
// folder (the executable's, never the current directory): "Lang" is
// <application folder>\Lang, "" and "." the application's folder, "\\Lang"
// under the root of the application's drive, "C:Lang" under C:\. Every path
// the search loads is absolute, also after a switch of the UI culture.
// A key already registered only gains a reference (the other arguments are not
// used). Non-zero on success, also when no DLL was found: a box "<baseName>Res.dll
// not found." and check reports come first, and the key is then registered
// without an instance handle. 0 for an empty base name; an empty key, base
// name or folder each shows the library's own error box (an empty folder
// reports the check "Empty module folder: the application's folder is
// searched." and goes on with that folder). The DLL belongs to the
// library until the last unregistration of key. Each call, successful or not,
// must be matched by one KelRmUnregisterResourceDll.
int KelRmRegisterResourceDll(const CString& key, const CString& baseName, const CString& folder);
// As KelRmRegisterResourceDll, but nothing is searched or loaded (and no box
// shown) until the key is first looked up or its strings first loaded; that
// first lookup shows what the search shows.
int KelRmRegisterResourceDllDeferred(const CString& key, const CString& baseName, const CString& folder);
// Drops one registration of key (and of the library's own DLL); the last one
// frees the module's DLL, and the last of all destroys the manager. A key that
// is not registered gives a check report; with no manager at all, the
// library's "not correctly installed" box.
void KelRmUnregisterResourceDll(const CString& key);

// KelRmRegisterResourceDll with wide texts, the folder before the base name
// (a null text counts as empty); true on success.
bool KelRmRegisterResourceDllW(const wchar_t* key, const wchar_t* folder, const wchar_t* baseName);
// As KelRmRegisterResourceDllW, with a culture context of the support library
// (null: the current one), whose requested and fallback cultures the search
// tries first and last.
bool KelRmRegisterCultureResourceDllW(const wchar_t* key, const wchar_t* folder, const wchar_t* baseName,
                                      KelCultureContext cultureContext);
// path names the client module itself: its folder is the registration folder
// and its name without extension the base name. False, with nothing
// registered and nothing to unregister, when path is null or cannot be split.
bool KelRmRegisterResourceDllFromPathW(const wchar_t* key, const wchar_t* path);
// KelRmRegisterResourceDllFromPathW with a culture context (null: the current
// one).
bool KelRmRegisterCultureResourceDllFromPathW(const wchar_t* key, const wchar_t* path,
                                              KelCultureContext cultureContext);
// KelRmUnregisterResourceDll with a wide key (null counts as empty).
void KelRmUnregisterResourceDllW(const wchar_t* key);

// The instance handle of KelResMgr.dll itself (not its resource DLL); never
// null once the library is loaded. Do not free it.
HINSTANCE KelRmGetModuleHandle();

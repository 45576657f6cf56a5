// The library's process-wide objects, declared in one place for every folder
// of the library. Not exported: clients reach what they may through the
// exported functions (KelRmGetOwnModuleKey, KelRmGetModuleHandle,
// KelRmCString::GetEmptyString).
//
// The objects are defined together in Main/KelResMgrMain.cpp, because their
// construction order is fixed: own key, own base name, module folder, the
// empty string, the culture map. The locks are constant-initialised and so
// exist before any of them.
#pragma once

#include "KelRmLockInternal.h"

#include <KelFrameworkMap.h>
#include <KelFrameworkString.h>

class KelRmCString;
class KelRmCulture;
class KelRmResourceObjectResourceDll;

// The key and base name under which the library's own resource DLL is
// registered, and the folder that holds the library (filled by DllMain).
extern KelRmCString g_OwnModuleKey;
extern KelRmCString g_OwnBaseName;
extern KelRmCString g_ModuleFolder;
// The library's module handle, set by DllMain.
extern HINSTANCE g_hModule;

// The library-wide empty string that KelRmCString::GetEmptyString hands out;
// never changed after start-up.
extern CString g_EmptyString;

// Every KelRmResourceObjectResourceDll and its culture. Destroying the map
// does not delete the cultures still in it. Taken only under g_CultureMapLock.
typedef CTypedPtrMap<CMapPtrToPtr, KelRmResourceObjectResourceDll*, KelRmCulture*> KelRmCultureMap;
extern KelRmCultureMap g_CultureMap;
extern KelRmMutex g_CultureMapLock;

// The lock of the manager's registry: the object set, the index, the use
// count and each object's reference count and link state (see
// Main/KelRmResourceManagerInternal.h). A process-wide object rather than a
// member, so that the fields it guards in the resource objects name it too
// and clang checks every access to them.
extern KelRmStripedLock g_RegistryLock;

// The own error texts that need no resource DLL.
extern const wchar_t g_OwnFallbackText[];
extern const wchar_t g_ErrorCaption[];

// KelResMgr: everything the library exports, in one include, with the
// culture selection of the support library (KelSetUiCulture,
// KelCreateCultureContext) that registrations take.
//
//   find_package(KelResMgr CONFIG REQUIRED)
//   target_link_libraries(app PRIVATE KelResMgr::KelResMgr)
//   #include <KelResMgr.h>            (or <KelResMgr/KelResMgr.h>)
//
// A module registers its resource DLL once (KelRmRegisterResourceDll), loads
// its strings by module key (KelRmCString::LoadStringW(key, id)) and
// unregisters once per registration before it is unloaded.
//
// Errors reach a client in four ways, named at each declaration: a message
// box of the library (its own texts, in the UI culture), a check report
// (KelAssertReport, passed to the handler of KelInstallCheckHandler), a C++
// exception thrown as a heap-allocated pointer (catch it by pointer and
// delete it), or a null / zero / false result.
#pragma once

// Strings.
#include "KelRmCString.h"
#include "KelRmCStringCollections.h"
#include "KelRmCStringSerialize.h"

// Resource manager: registration, queries, the library's own messages.
#include "KelResMgrMain.h"
#include "KelRmOwnErrors.h"
#include "KelRmResourceManager.h"

// Cultures and checks of the support library.
#include "KelSystemToolsExtras.h"

// Incrementing names.
#include "KelIncrementingString.h"

// Registry access.
#include "KelRegistryAccess.h"
#include "KelRegistryDeleteAccess.h"
#include "KelRegistryWriteAccess.h"

// Platform helpers.
#include "KelPlatform.h"

// KelResMgr: everything the library exports, in one include.
//
//   find_package(KelResMgr CONFIG REQUIRED)
//   target_link_libraries(app PRIVATE KelResMgr::KelResMgr)
//   #include <KelResMgr.h>
//
// A module registers its resource DLL once (KelRmRegisterResourceDll), loads
// its strings by module key (KelRmCString::LoadStringW(key, id)) and
// unregisters once per registration before it is unloaded.
#pragma once

// Strings.
#include "KelRmCString.h"
#include "KelRmCStringCollections.h"
#include "KelRmCStringSerialize.h"

// Resource manager: registration, queries, the library's own messages.
#include "KelResMgrMain.h"
#include "KelRmOwnErrors.h"
#include "KelRmResourceManager.h"

// Incrementing names.
#include "KelIncrementingString.h"

// Registry access.
#include "KelRegistryAccess.h"
#include "KelRegistryDeleteAccess.h"
#include "KelRegistryWriteAccess.h"

// Platform helpers.
#include "KelPlatform.h"

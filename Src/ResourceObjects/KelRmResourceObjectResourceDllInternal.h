// KelRmResourceObjectResourceDll: a resource object whose resources live in a
// culture-specific resource DLL, found by its KelRmCulture.
//
// The culture is not a member: g_CultureMap holds it under the object from
// the object's construction to its destruction, and the object deletes it.
// The map is shared by every thread and taken only under g_CultureMapLock;
// the culture itself is used only inside its object's LoadOnce, so one thread
// at a time.
#pragma once

#include "KelRmCulture.h"
#include "KelRmResourceObjectInternal.h"
#include "KelSupportLib.h"

#include <KelFrameworkMap.h>

class KelRmResourceObjectResourceDll : public KelRmResourceObject
{
public:
    // A non-zero bDeferLoad leaves the object in the deferred state: nothing
    // is searched or loaded until the first lookup that loads.
    KelRmResourceObjectResourceDll(const CString& key, const CString& baseName, int bDeferLoad, const CString& folder,
                                   KelCultureContext cultureContext);
    ~KelRmResourceObjectResourceDll() override;

    int LoadModule(const CString& baseName) override;
    int UnloadModule() override;
    int FinishLoad() override;

    // This object's culture, or null.
    KelRmCulture* GetCulture() const;
};

// Every KelRmResourceObjectResourceDll and its culture. Destroying the map
// does not delete the cultures still in it.
typedef CTypedPtrMap<CMapPtrToPtr, KelRmResourceObjectResourceDll*, KelRmCulture*> KelRmCultureMap;
extern KelRmCultureMap g_CultureMap;
extern KelRmMutex g_CultureMapLock;

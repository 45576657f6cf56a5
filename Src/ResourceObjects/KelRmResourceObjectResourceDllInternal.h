// KelRmResourceObjectResourceDll: a resource object whose resources live in a
// culture-specific resource DLL, found by its KelRmCulture.
//
// The culture is not a member: g_CultureMap (KelRmGlobalsInternal.h) holds it under the object from
// the object's construction to its destruction, and the object deletes it.
// The map is shared by every thread and taken only under g_CultureMapLock;
// the culture itself is used only inside its object's LoadOnce, so one thread
// at a time.
#pragma once

#include "KelRmCulture.h"
#include "KelRmResourceObjectInternal.h"
#include "KelSupportLib.h"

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

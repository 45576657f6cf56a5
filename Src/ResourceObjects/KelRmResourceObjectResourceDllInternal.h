// KelRmResourceObjectResourceDll: a resource object whose resources live in a
// culture-specific resource DLL, found by its KelRmCulture.
//
// The culture is not a member: g_CultureMap (KelRmGlobalsInternal.h) holds it under the object from
// the object's construction to its destruction, and the object deletes it.
// The map is shared by every thread and taken only under g_CultureMapLock;
// the culture itself is used only inside its object's LoadOnce, so one thread
// at a time.
#pragma once

#include "KelOwnedHandle.h"
#include "KelRmCulture.h"
#include "KelRmResourceObjectInternal.h"
#include "KelRmServedDllInternal.h"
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

    // What a switch of the UI culture moves an object to: a DLL found by a
    // new search, outside every lock.
    struct Move
    {
        KelOwnedLibrary hModule;
        CString path;
        KelRmCulture* pCulture = nullptr;
        KelRmServedDll* pServed = nullptr;
    };
    // A new search for the current UI culture; false (after the search's
    // usual report) when it found nothing.
    bool SearchAgain(Move* pMove) const;
    // Takes the move over; *pMove then holds what it replaced (handle,
    // culture, served strings), which the caller frees once no thread can
    // be using it (g_RegistryLock.WaitForReaders). Under g_RegistryLock held
    // shared, by one thread at a time: threads reading the object meanwhile
    // find the old DLL or the new one.
    void MoveTo(Move* pMove) KEL_RM_REQUIRES_SHARED(g_RegistryLock);
    // Frees what MoveTo handed back (or a move not taken).
    static void FreeMove(Move* pMove);
};

// KelRmResourceManager: the process-wide registry of resource objects.
//
// The manager exists from the first registration to the last unregistration
// (see KelRmRegisterResourceDll). It answers, by module key, whether a module
// is registered, its instance handle and the path of its resource DLL. Keys
// are compared with or without case as each caller asks; a key never matches
// an object whose own key is empty, and among objects with equal keys the one
// added first wins. Clients use GetInstance and the three queries; the other
// members serve the library itself and are not exported.
//
// Nothing here is locked: call from one thread at a time.
#pragma once

#include "KelRmCString.h"
#include "KelSupportLib.h"

#include <list>
#include <unordered_map>
#include <vector>

class KelRmResourceObject;

class KelRmResourceManager
{
public:
    // The manager, or null when none exists (after a message box); callers
    // must check the pointer.
    static KelRmResourceManager* GetInstance();
    // Each call must be matched by one ReleaseInstance; the first creates the
    // manager and the matching last destroys it.
    static void CreateInstance();
    static void ReleaseInstance();
    // The manager or null, without the message box: for the library's own
    // nested loads of its error texts. Internal to the library.
    static KelRmResourceManager* PeekInstance();

    KelRmResourceManager();
    virtual ~KelRmResourceManager();

    KelRmResourceManager(const KelRmResourceManager&) = delete;
    KelRmResourceManager& operator=(const KelRmResourceManager&) = delete;

    // The first object added under key, or null. With bLoadDeferred, a
    // deferred object is loaded first, and one that cannot load gives null.
    KelRmResourceObject* FindResourceObject(const CString& key, bool bCaseSensitive, bool bLoadDeferred);
    bool IsRegistered(const CString& key, bool bCaseSensitive);
    // Null (after a check report) when the key is unknown or has no DLL.
    HINSTANCE GetInstanceHandle(const CString& key, bool bCaseSensitive);
    // True when the key is registered; DllPath is the loaded file, empty when
    // no DLL was found (DllPath is emptied first in every case).
    bool GetDllPath(const CString& key, CString& DllPath, bool bCaseSensitive);

    // Appends pObject and loads it unless it is deferred. 0 when it is null,
    // already listed, or cannot load (it is then not kept in the list);
    // otherwise the result of its Load (1 for a deferred object).
    int AddResourceObject(KelRmResourceObject* pObject);
    // Drops one reference of the object under key. The object is returned,
    // unlinked, when that was its last one; the caller then Releases it.
    KelRmResourceObject* RemoveResourceObject(const CString& key);

    // Number of listed objects.
    int GetCount() const { return static_cast<int>(m_ResObjList.size()); }

private:
    typedef std::list<KelRmResourceObject*> ObjectList;

    // The lookup does not walk the list: objects are indexed by a hash of
    // their key folded to lower case (as the case-blind comparison folds
    // it), each bucket in list order and checked with the comparison itself,
    // and the last case-blind hit is remembered.
    KelRmResourceObject* Lookup(const CString& key, bool bCaseSensitive);
    void Unlink(KelRmResourceObject* pObject);
    static size_t HashKey(const wchar_t* psz);

    ObjectList m_ResObjList;
    std::unordered_map<KelRmResourceObject*, ObjectList::iterator> m_positions;
    std::unordered_map<size_t, std::vector<KelRmResourceObject*>> m_index;
    CString m_lastKey;
    size_t m_lastHash;
    KelRmResourceObject* m_lastObject;

    static KelRmResourceManager* m_Instance;
    static UINT m_UseCount;
};

// Registers one more user of key: adds a reference to the object already
// registered under it (ignoring the other arguments) or creates, lists and
// loads a new one. Non-zero on success. Internal to the library: clients
// register through KelRmRegisterResourceDll and its companions.
int KelRmAddResourceDll(const CString& key, const CString& baseName, int bDeferLoad, const CString& folder,
                        KelCultureContext cultureContext);

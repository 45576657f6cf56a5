// The manager's lifetime: the one object, its use count, and the last use
// that empties it.
#include "KelRmResourceManagerInternal.h"

#include "KelRmCheckInternal.h"
#include "KelRmOwnErrorsInternal.h"
#include "KelRmSupportExtrasInternal.h"

namespace {

const wchar_t kSource[] = L"Src\\Main\\KelRmResourceManager";

}  // namespace

void KelRmShowNoManager()
{
    // The own strings live in a DLL that only a registration loads, so with
    // no manager there is none to take this text from: asking the string
    // loader would come back here and report again without end.
    KelRmShowOwnErrorText(g_OwnFallbackText);
}

alignas(KelRmResourceManagerImpl) unsigned char KelRmResourceManagerImpl::s_storage[sizeof(KelRmResourceManagerImpl)];

bool KelRmResourceManagerImpl::Build()
{
    new (s_storage) KelRmResourceManagerImpl();
    return true;
}

KelRmResourceManager* KelRmResourceManager::GetInstance()
{
    KelRmResourceManagerImpl* pManager = KelRmResourceManagerImpl::PeekInstance();
    if (pManager == nullptr) {
        KelRmShowNoManager();
    }
    return pManager;
}

KelRmResourceManagerImpl* KelRmResourceManagerImpl::PeekInstance()
{
    KelRmResourceManagerImpl& manager = Get();
    return manager.m_bAlive.load(std::memory_order_acquire) ? &manager : nullptr;
}

namespace {

void OnUiCultureSwitched(void* /*pContext*/, const wchar_t* /*pszCulture*/)
{
    KelRmResourceManagerImpl::Get().SwitchUiCulture();
}

std::atomic<bool> s_bReloaderAdded{false};

}  // namespace

void KelRmResourceManagerImpl::CreateInstance()
{
    // Once per process, at the first registration: from then on a switch of
    // the UI culture moves the registered modules before the application's
    // listeners hear of it.
    if (!s_bReloaderAdded.load(std::memory_order_acquire) && !s_bReloaderAdded.exchange(true)) {
        KelRmAddUiCultureReloader(&OnUiCultureSwitched, nullptr);
    }
    KelRmExclusiveGuard guard(g_RegistryLock);
    if (m_UseCount++ == 0) {
        m_bAlive.store(true, std::memory_order_release);
    }
}

void KelRmRemoveReloader()
{
    if (s_bReloaderAdded.exchange(false)) {
        KelRmRemoveUiCultureReloader(&OnUiCultureSwitched, nullptr);
    }
}

void KelRmResourceManagerImpl::Unregister(const CString& key, const CString& ownKey)
{
    std::vector<KelRmResourceObject*> dead;
    bool bNoManager = false;
    bool bUnknownKey = false;
    bool bLeftOver = false;
    {
        KelRmExclusiveGuard guard(g_RegistryLock);
        if (!m_bAlive.load(std::memory_order_relaxed)) {
            bNoManager = true;
        } else {
            if (!key.IsEmpty()) {
                KelRmResourceObject* pObject = Lookup(key, false);
                if (pObject == nullptr) {
                    bUnknownKey = true;
                } else if (--pObject->m_RefCount <= 0) {
                    Drop(pObject, dead);
                }
            }
            KelRmResourceObject* pOwn = Lookup(ownKey, false);
            if (pOwn != nullptr && --pOwn->m_RefCount <= 0) {
                Drop(pOwn, dead);
            }
            if (m_UseCount > 0 && --m_UseCount == 0) {
                // The last use: whatever is still listed goes with the manager.
                bLeftOver = !m_objects.empty();
                while (!m_objects.empty()) {
                    Drop(m_objects.begin()->first, dead);
                }
                m_bAlive.store(false, std::memory_order_release);
            }
        }
    }
    if (bNoManager) {
        KelRmShowNoManager();
    }
    if (bUnknownKey) {
        KelRmReportCheck(kSource, __LINE__, L"0");
    }
    if (bLeftOver) {
        KelRmReportCheck(kSource, __LINE__, L"m_ResObjList.empty()");
    }
    for (KelRmResourceObject* pObject : dead) {
        delete pObject;
    }
}

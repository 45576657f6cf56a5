#include "KelRmResourceObjectResourceDllInternal.h"

#include <memory>
#include <utility>

KelRmResourceObjectResourceDll::KelRmResourceObjectResourceDll(const CString& key, const CString& baseName,
                                                               int bDeferLoad, const CString& folder,
                                                               KelCultureContext cultureContext)
    : KelRmResourceObject(key, baseName, folder)
{
    if (bDeferLoad != 0) {
        m_State = StateDeferred;
        m_bDeferred = true;
    }
    m_bOwnContext = cultureContext != nullptr;
    KelRmCulture* pCulture = new KelRmCulture(folder, baseName, cultureContext);
    KelRmMutexGuard guard(g_CultureMapLock);
    g_CultureMap.SetAt(this, pCulture);
}

KelRmResourceObjectResourceDll::~KelRmResourceObjectResourceDll()
{
    // Its strings point into the DLL, and its later DLLs go with it.
    delete m_pServed.exchange(nullptr);
    if (m_hInstance != nullptr) {
        FreeLibrary(m_hInstance);
        m_hInstance = nullptr;
    }
    KelRmCulture* pCulture = nullptr;
    {
        KelRmMutexGuard guard(g_CultureMapLock);
        if (g_CultureMap.Lookup(this, pCulture)) {
            g_CultureMap.RemoveKey(this);
        }
    }
    delete pCulture;
}

KelRmCulture* KelRmResourceObjectResourceDll::GetCulture() const
{
    KelRmCulture* pCulture = nullptr;
    KelRmMutexGuard guard(g_CultureMapLock);
    g_CultureMap.Lookup(const_cast<KelRmResourceObjectResourceDll*>(this), pCulture);
    return pCulture;
}

int KelRmResourceObjectResourceDll::LoadModule(const CString& /*baseName: the culture knows it*/)
{
    m_State = StateFailed;
    KelRmCulture* pCulture = GetCulture();
    HMODULE hModule = pCulture != nullptr ? pCulture->LoadResourceDll() : nullptr;
    if (hModule == nullptr) {
        return 0;
    }
    m_hInstance = hModule;
    m_DllPath = pCulture->GetFilePath();
    m_pServed.store(new KelRmServedDll(hModule, m_DllPath, pCulture), std::memory_order_release);
    m_State = StateLoaded;
    return 1;
}

int KelRmResourceObjectResourceDll::UnloadModule()
{
    delete m_pServed.exchange(nullptr);
    int nResult = 1;
    if (m_State == StateLoaded) {
        if (m_hInstance != nullptr) {
            nResult = FreeLibrary(m_hInstance) ? 1 : 0;
            m_State = nResult != 0 ? StateFinished : StateFailed;
        } else {
            m_State = StateFinished;
        }
    }
    m_hInstance = nullptr;
    m_DllPath.Empty();
    return nResult;
}

int KelRmResourceObjectResourceDll::FinishLoad()
{
    if (m_State == StateLoaded) {
        m_State = StateFinished;
        return 1;
    }
    return m_State == StateFailed ? 0 : 1;
}

bool KelRmResourceObjectResourceDll::SearchAgain(Move* pMove) const
{
    // The culture is made from the current context, as at registration with
    // no context of its own: the new UI culture is read by its search.
    std::unique_ptr<KelRmCulture> pCulture(new KelRmCulture(m_Folder, m_BaseName, nullptr));
    const HMODULE hModule = pCulture->LoadResourceDll();
    if (hModule == nullptr) {
        return false;
    }
    pMove->hModule.Reset(hModule);
    pMove->path = pCulture->GetFilePath();
    pMove->pServed = new KelRmServedDll(hModule, pMove->path, pCulture.get());
    pMove->pCulture = pCulture.release();
    return true;
}

void KelRmResourceObjectResourceDll::MoveTo(Move* pMove)
{
    // m_hInstance stays a plain handle: the object's form fixes it. Nobody
    // else reads it: loads find the handle in the served DLL, which is
    // published whole, with one store.
    const HMODULE hOld = m_hInstance;
    m_hInstance = pMove->hModule.Release();
    pMove->hModule.Reset(hOld);
    pMove->pServed = m_pServed.exchange(pMove->pServed, std::memory_order_acq_rel);
    // A module whose first search found nothing is loaded now (the state is
    // the object's own record: nobody else reads it once the load has run).
    m_State = StateFinished;
    KelRmMutexGuard guard(g_CultureMapLock);
    KelRmCulture* pOld = nullptr;
    g_CultureMap.Lookup(this, pOld);
    g_CultureMap.SetAt(this, pMove->pCulture);
    pMove->pCulture = pOld;
}

void KelRmResourceObjectResourceDll::FreeMove(Move* pMove)
{
    // The strings point into the DLL: they go first.
    delete pMove->pServed;
    pMove->pServed = nullptr;
    pMove->hModule.Reset();
    delete pMove->pCulture;
    pMove->pCulture = nullptr;
}

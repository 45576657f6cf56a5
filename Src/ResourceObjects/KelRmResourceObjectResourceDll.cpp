#include "KelRmResourceObjectResourceDllInternal.h"

KelRmResourceObjectResourceDll::KelRmResourceObjectResourceDll(const CString& key, const CString& baseName,
                                                               int bDeferLoad, const CString& folder,
                                                               KelCultureContext cultureContext)
    : KelRmResourceObject(key, baseName, folder)
{
    if (bDeferLoad != 0) {
        m_State = StateDeferred;
        m_bDeferred = true;
    }
    KelRmCulture* pCulture = new KelRmCulture(folder, baseName, cultureContext);
    KelRmMutexGuard guard(g_CultureMapLock);
    g_CultureMap.SetAt(this, pCulture);
}

KelRmResourceObjectResourceDll::~KelRmResourceObjectResourceDll()
{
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
    m_State = StateLoaded;
    return 1;
}

int KelRmResourceObjectResourceDll::UnloadModule()
{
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

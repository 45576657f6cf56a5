#include "KelRmResourceManager.h"

#include "KelRmCheck.h"
#include "KelRmOwnErrorsInternal.h"
#include "KelRmResourceObjectResourceDll.h"

#include <cwctype>

namespace {

const wchar_t kSource[] = L"Src\\Main\\KelRmResourceManager";

}  // namespace

KelRmResourceManager* KelRmResourceManager::m_Instance = nullptr;
UINT KelRmResourceManager::m_UseCount = 0;

KelRmResourceManager* KelRmResourceManager::GetInstance()
{
    if (m_Instance == nullptr) {
        // The own strings live in a DLL that only a registration loads, so
        // with no manager there is none to take this text from: asking the
        // string loader would come back here and report again without end.
        KelRmShowOwnErrorText(g_OwnFallbackText);
    }
    return m_Instance;
}

KelRmResourceManager* KelRmResourceManager::PeekInstance()
{
    return m_Instance;
}

void KelRmResourceManager::CreateInstance()
{
    if (m_UseCount == 0) {
        KelRmCheck(m_Instance == nullptr, kSource, __LINE__, L"m_Instance == NULL");
        KelRmResourceManager* pManager = new KelRmResourceManager();
        m_Instance = pManager;
        m_UseCount = 1;
    } else {
        ++m_UseCount;
    }
}

void KelRmResourceManager::ReleaseInstance()
{
    // More releases than creations must not wrap the count round.
    if (m_UseCount == 0) {
        return;
    }
    if (--m_UseCount == 0) {
        KelRmResourceManager* pManager = m_Instance;
        m_Instance = nullptr;
        delete pManager;
    }
}

KelRmResourceManager::KelRmResourceManager() : m_lastHash(0), m_lastObject(nullptr)
{
    if (m_Instance != nullptr) {
        KelRmReportCheck(kSource, __LINE__, L"!m_Instance");
    } else {
        m_Instance = this;
    }
}

KelRmResourceManager::~KelRmResourceManager()
{
    KelRmCheck(m_ResObjList.empty(), kSource, __LINE__, L"m_ResObjList.empty()");
    ObjectList objects;
    objects.swap(m_ResObjList);
    m_positions.clear();
    m_index.clear();
    m_lastObject = nullptr;
    for (KelRmResourceObject* pObject : objects) {
        delete pObject;
    }
    if (m_Instance == this) {
        m_Instance = nullptr;
    }
}

size_t KelRmResourceManager::HashKey(const wchar_t* psz)
{
    // Folded character by character as the runtime's case-blind comparison
    // folds them, and like it only up to the first NUL, so keys that
    // CompareNoCase calls equal share a bucket.
    size_t nHash = 14695981039346656037ull;
    for (; *psz != 0; ++psz) {
        nHash ^= static_cast<size_t>(towlower(*psz));
        nHash *= 1099511628211ull;
    }
    return nHash;
}

KelRmResourceObject* KelRmResourceManager::Lookup(const CString& key, bool bCaseSensitive)
{
    if (key.IsEmpty()) {
        // Objects with empty keys are not indexed: they never match.
        return nullptr;
    }
    // A caller that keeps its key string hands over the very text remembered
    // (copies share it), which needs no comparison.
    const bool bCached = !bCaseSensitive && m_lastObject != nullptr;
    if (bCached && m_lastKey.GetString() == key.GetString()) {
        return m_lastObject;
    }
    const size_t nHash = HashKey(key);
    if (bCached && nHash == m_lastHash && m_lastKey.CompareNoCase(key) == 0) {
        return m_lastObject;
    }
    auto it = m_index.find(nHash);
    if (it == m_index.end()) {
        return nullptr;
    }
    for (KelRmResourceObject* pObject : it->second) {
        const KelRmCString& objectKey = pObject->GetModuleKey();
        if (bCaseSensitive ? objectKey.Compare(key) == 0 : objectKey.CompareNoCase(key) == 0) {
            if (!bCaseSensitive) {
                m_lastKey = key;
                m_lastHash = nHash;
                m_lastObject = pObject;
            }
            return pObject;
        }
    }
    return nullptr;
}

void KelRmResourceManager::Unlink(KelRmResourceObject* pObject)
{
    auto pos = m_positions.find(pObject);
    if (pos == m_positions.end()) {
        return;
    }
    m_ResObjList.erase(pos->second);
    m_positions.erase(pos);
    const KelRmCString& key = pObject->GetModuleKey();
    if (!key.IsEmpty()) {
        auto it = m_index.find(HashKey(key));
        if (it != m_index.end()) {
            std::vector<KelRmResourceObject*>& bucket = it->second;
            for (auto b = bucket.begin(); b != bucket.end(); ++b) {
                if (*b == pObject) {
                    bucket.erase(b);
                    break;
                }
            }
            if (bucket.empty()) {
                m_index.erase(it);
            }
        }
    }
    m_lastObject = nullptr;
    m_lastKey.Empty();
}

KelRmResourceObject* KelRmResourceManager::FindResourceObject(const CString& key, bool bCaseSensitive,
                                                              bool bLoadDeferred)
{
    if (m_ResObjList.empty()) {
        return nullptr;
    }
    KelRmResourceObject* pObject = Lookup(key, bCaseSensitive);
    if (pObject != nullptr && bLoadDeferred && pObject->m_State == KelRmResourceObject::StateDeferred) {
        // Load leaves the deferred state at once, so this happens only once.
        if (pObject->Load() == 0) {
            return nullptr;
        }
    }
    return pObject;
}

bool KelRmResourceManager::IsRegistered(const CString& key, bool bCaseSensitive)
{
    return FindResourceObject(key, bCaseSensitive, true) != nullptr;
}

HINSTANCE KelRmResourceManager::GetInstanceHandle(const CString& key, bool bCaseSensitive)
{
    KelRmResourceObject* pObject = FindResourceObject(key, bCaseSensitive, true);
    HINSTANCE hInst = pObject != nullptr ? pObject->GetInstanceHandle() : nullptr;
    KelRmCheck(hInst != nullptr, kSource, __LINE__, L"hInst != NULL");
    return hInst;
}

bool KelRmResourceManager::GetDllPath(const CString& key, CString& DllPath, bool bCaseSensitive)
{
    DllPath.Empty();
    KelRmResourceObject* pObject = FindResourceObject(key, bCaseSensitive, true);
    if (pObject != nullptr) {
        DllPath = pObject->GetDllPath();
    }
    KelRmCheck(!DllPath.IsEmpty(), kSource, __LINE__, L"!DllPath.IsEmpty()");
    return pObject != nullptr;
}

int KelRmResourceManager::AddResourceObject(KelRmResourceObject* pObject)
{
    if (pObject == nullptr || m_positions.count(pObject) != 0) {
        return 0;
    }
    m_ResObjList.push_back(pObject);
    m_positions.emplace(pObject, std::prev(m_ResObjList.end()));
    const KelRmCString& key = pObject->GetModuleKey();
    if (!key.IsEmpty()) {
        // Appended last, so the bucket stays in list order and an earlier
        // object with an equal key still wins; the remembered hit stays valid.
        m_index[HashKey(key)].push_back(pObject);
    }
    if (pObject->m_State == KelRmResourceObject::StateDeferred) {
        return 1;
    }
    int nResult = pObject->Load();
    if (nResult == 0) {
        // The caller destroys an object that cannot load; it must not stay
        // listed behind a dangling pointer.
        Unlink(pObject);
    }
    return nResult;
}

KelRmResourceObject* KelRmResourceManager::RemoveResourceObject(const CString& key)
{
    if (key.IsEmpty()) {
        return nullptr;
    }
    if (m_ResObjList.empty()) {
        KelRmReportCheck(kSource, __LINE__, L"0");
        return nullptr;
    }
    KelRmResourceObject* pObject = Lookup(key, false);
    if (pObject == nullptr) {
        KelRmReportCheck(kSource, __LINE__, L"0");
        return nullptr;
    }
    --pObject->m_RefCount;
    if (pObject->m_RefCount != 0) {
        return nullptr;
    }
    Unlink(pObject);
    return pObject;
}

int KelRmAddResourceDll(const CString& key, const CString& baseName, int bDeferLoad, const CString& folder,
                        KelCultureContext cultureContext)
{
    KelRmResourceManager* pManager = KelRmResourceManager::GetInstance();
    if (pManager == nullptr) {
        return 0;
    }
    KelRmResourceObject* pObject = pManager->FindResourceObject(key, false, true);
    if (pObject != nullptr) {
        pObject->AddRef();
        return 1;
    }
    KelRmResourceObject* pNew = new KelRmResourceObjectResourceDll(key, baseName, bDeferLoad, folder, cultureContext);
    pNew->AddRef();
    int nResult = pManager->AddResourceObject(pNew);
    if (nResult == 0) {
        pNew->Release();
    }
    return nResult;
}

#include "KelRmResourceObject.h"

KelRmResourceObject::KelRmResourceObject(const CString& key, const CString& baseName, const CString& folder)
    : m_Folder(folder), m_DllPath(baseName), m_State(StateNew), m_hInstance(nullptr), m_ModuleKey(key),
      m_BaseName(baseName), m_RefCount(0)
{}

KelRmResourceObject::~KelRmResourceObject() = default;

int KelRmResourceObject::Load()
{
    if (m_State == StateDeferred) {
        m_State = StateNew;
    }
    if (m_BaseName.IsEmpty()) {
        return 0;
    }
    if (LoadModule(m_BaseName) != 0) {
        return FinishLoad();
    }
    return UnloadModule();
}

int KelRmResourceObject::Release()
{
    if (m_RefCount > 1) {
        return --m_RefCount;
    }
    delete this;
    return 0;
}

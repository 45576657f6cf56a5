#include "KelPlatform.h"

#include "KelRmCString.h"

#include <KelFrameworkException.h>
#include <KelFrameworkModuleState.h>

#include <comdef.h>

#include <cstring>

namespace {

// A variant that belongs to this call. It is handed on by copying its bytes
// and is VT_EMPTY or an empty VT_BSTR whenever it goes out of scope, so the
// final clear releases nothing of what it passed on.
class TempVariant
{
public:
    TempVariant()
    {
        VariantInit(&m_var);
        const HRESULT hr = VariantClear(&m_var);
        if (FAILED(hr))
            _com_issue_error(hr);
    }
    ~TempVariant() { VariantClear(&m_var); }
    TempVariant(const TempVariant&) = delete;
    TempVariant& operator=(const TempVariant&) = delete;

    VARIANT& get() { return m_var; }

private:
    VARIANT m_var;
};

}  // namespace

HRESULT KelStringToVariant(const CString& str, VARIANT* pvarResult)
{
    AFX_MAINTAIN_STATE2 state(AfxGetAppModuleState());
    HRESULT hr = S_OK;
    try {
        TempVariant temp;
        // Take the caller's variant over without releasing what it held.
        std::memcpy(&temp.get(), pvarResult, sizeof(VARIANT));
        pvarResult->vt = VT_EMPTY;

        temp.get().vt = VT_BSTR;
        temp.get().bstrVal = nullptr;
        temp.get().bstrVal = str.AllocSysString();

        std::memcpy(pvarResult, &temp.get(), sizeof(VARIANT));
        temp.get().vt = VT_EMPTY;
    } catch (const _com_error& e) {
        hr = e.Error();
    } catch (CException* e) {
        e->Delete();
        hr = E_OUTOFMEMORY;
    } catch (...) {
        hr = E_OUTOFMEMORY;
    }
    return hr;
}

HRESULT KelStringToVariant(const wchar_t* psz, VARIANT* pvarResult)
{
    AFX_MAINTAIN_STATE2 state(AfxGetAppModuleState());
    if (psz == nullptr)
        return E_POINTER;
    pvarResult->vt = VT_BSTR;
    pvarResult->bstrVal = nullptr;
    return KelStringToVariant(KelRmCString(psz), pvarResult);
}

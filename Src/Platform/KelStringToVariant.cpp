#include "KelPlatform.h"

#include <KelFrameworkException.h>
#include <KelFrameworkModuleState.h>

#include <comdef.h>

#include <climits>
#include <cstring>
#include <cwchar>

namespace {

// A variant that belongs to this call. It is handed on by copying its bytes
// and is VT_EMPTY or an empty VT_BSTR whenever it goes out of scope: there is
// nothing left to clear then, so it is not cleared again.
class TempVariant
{
public:
    TempVariant()
    {
        // What VariantInit does, without the call.
        std::memset(&m_var, 0, sizeof(m_var));
        m_var.vt = VT_EMPTY;
        const HRESULT hr = VariantClear(&m_var);
        if (FAILED(hr))
            _com_issue_error(hr);
    }
    ~TempVariant() = default;
    TempVariant(const TempVariant&) = delete;
    TempVariant& operator=(const TempVariant&) = delete;

    VARIANT& get() { return m_var; }

private:
    VARIANT m_var;
};

// The application's module state for the scope, switched to only when the
// thread is in another one: the usual call comes from the application itself.
class AppModuleState
{
public:
    AppModuleState()
    {
        if (AfxGetModuleState() != s_pApp)
            m_pPrev = AfxSetModuleState(s_pApp);
    }
    ~AppModuleState()
    {
        if (m_pPrev != nullptr)
            AfxSetModuleState(m_pPrev);
    }
    AppModuleState(const AppModuleState&) = delete;
    AppModuleState& operator=(const AppModuleState&) = delete;

private:
    // The application's state is one object for the life of the process,
    // and the framework is loaded before this library.
    static AFX_MODULE_STATE* const s_pApp;
    AFX_MODULE_STATE* m_pPrev = nullptr;
};
AFX_MODULE_STATE* const AppModuleState::s_pApp = AfxGetAppModuleState();

// Sets *pvarResult to a BSTR of pch[0, nLength) in the caller's module state.
inline HRESULT TextToVariant(const wchar_t* pch, int nLength, VARIANT* pvarResult)
{
    HRESULT hr = S_OK;
    try {
        TempVariant temp;
        // Take the caller's variant over without releasing what it held.
        std::memcpy(&temp.get(), pvarResult, sizeof(VARIANT));
        pvarResult->vt = VT_EMPTY;

        temp.get().vt = VT_BSTR;
        temp.get().bstrVal = nullptr;
        temp.get().bstrVal = KelFwAllocSysString(pch, nLength);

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

}  // namespace

HRESULT KelStringToVariant(const CString& str, VARIANT* pvarResult)
{
    if (pvarResult == nullptr)
        return E_POINTER;
    const AppModuleState state;
    return TextToVariant(str.GetString(), str.GetLength(), pvarResult);
}

HRESULT KelStringToVariant(const wchar_t* psz, VARIANT* pvarResult)
{
    if (psz == nullptr || pvarResult == nullptr)
        return E_POINTER;
    const AppModuleState state;
    // Straight from the caller's text: a copy into a string first would cost
    // one more allocation than the BSTR itself.
    const size_t nLength = wcslen(psz);
    if (nLength > static_cast<size_t>(INT_MAX)) {
        pvarResult->vt = VT_EMPTY;
        return E_OUTOFMEMORY;
    }
    pvarResult->vt = VT_BSTR;
    pvarResult->bstrVal = nullptr;
    return TextToVariant(psz, static_cast<int>(nLength), pvarResult);
}

#include <KelResMgr.h>

int main()
{
    return KelRmRegisterResourceDllW(L"CoverageClient", L".", L"CoverageClient") ? 0 : 1;
}

// Built without CMake: g++ main.cpp $(pkg-config --cflags --libs KelResMgr), through eval.
#include <KelResMgr.h>
#include <KelResMgrVersion.h>

#include <cstdio>

int main()
{
    KelRmCString name(L"report.final.txt");
    const int dot = name.ReverseFind(L'.');
    std::printf("%s: %ls\n", KELRESMGR_VERSION_STRING, static_cast<const wchar_t*>(name.Left(dot)));
    return 0;
}

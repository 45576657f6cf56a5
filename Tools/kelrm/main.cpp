// kelrm.exe: see KelRmMain.cpp for the commands.
#include "Commands/KelRmCommands.h"

int wmain(int argc, wchar_t** argv)
{
    return KelRmMain(argc, argv);
}

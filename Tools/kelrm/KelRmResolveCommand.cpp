// kelrm resolve: the culture search as the resource manager runs it.
#include "KelRmCommands.h"

#include "KelRmToolText.h"

int KelRmResolveCommand(const KelRmArgs&)
{
    throw KelRmToolError{L"", L"not available yet"};
}

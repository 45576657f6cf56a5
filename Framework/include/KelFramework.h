// Everything of the framework DLL (KelFramework.dll), one include.
#pragma once

#include "KelFrameworkArchive.h"
#include "KelFrameworkConfig.h"
#include "KelFrameworkElements.h"
#include "KelFrameworkException.h"
#include "KelFrameworkFile.h"
#include "KelFrameworkMap.h"
#include "KelFrameworkMemFile.h"
#include "KelFrameworkModuleState.h"
#include "KelFrameworkString.h"

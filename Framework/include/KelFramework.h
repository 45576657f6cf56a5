// Everything of the framework DLL (KelFramework.dll), one include.
#pragma once

#include "KelFrameworkConfig.h"
#include "KelFrameworkString.h"
#include "KelFrameworkException.h"
#include "KelFrameworkFile.h"
#include "KelFrameworkMemFile.h"
#include "KelFrameworkArchive.h"
#include "KelFrameworkMap.h"
#include "KelFrameworkElements.h"
#include "KelFrameworkModuleState.h"

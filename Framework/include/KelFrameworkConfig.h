// Common definitions of the application framework DLL (KelFramework.dll).
#pragma once

#ifndef UNICODE
#define UNICODE
#endif
#ifndef _UNICODE
#define _UNICODE
#endif
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

#if defined(KELFRAMEWORK_BUILD)
#define KELFW_API __declspec(dllexport)
#else
#define KELFW_API __declspec(dllimport)
#endif

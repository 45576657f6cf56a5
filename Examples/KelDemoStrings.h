// String ids of the demo's resource DLLs.
#pragma once

#define IDS_DEMO_TITLE 1
#define IDS_DEMO_GREETING 2
#define IDS_DEMO_ORIGIN 3
#define IDS_DEMO_MESSAGES 4  // FormatMessage: %1 a name, %2!u! a count
#define IDS_DEMO_SAVED 5     // printf: %d saved, %d in all
#define IDS_DEMO_MISSING 99  // in no resource DLL

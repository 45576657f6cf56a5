// String ids of the resource-manager fixtures.
#pragma once

#define IDS_FIX_CULTURE 1     // names the culture of the file
#define IDS_FIX_MESSAGE 2     // FormatMessage inserts: %1 a text, %2!u! a number
#define IDS_FIX_PRINTF 3      // printf: %s a text, %d a number
#define IDS_FIX_BAD_INSERT 4  // a text FormatMessageW rejects
#define IDS_FIX_MISSING 7     // in no fixture
#define IDS_FIX_ENGLISH 8     // in en-US alone
#define IDS_FIX_EXE_TEXT 40   // only in the test executable's own table
#define IDS_FIX_EXE_PRINTF 41 // printf, in the executable: %s a text, %d a number

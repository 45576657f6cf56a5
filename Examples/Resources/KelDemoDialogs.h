// Dialog and menu ids of the demo's resource DLLs: the same in every culture,
// since the demo finds its controls and commands by them.
#pragma once

#define IDD_DEMO_OPTIONS 100
#define IDC_DEMO_FOLDER_LABEL 1001
#define IDC_DEMO_FOLDER 1002
#define IDC_DEMO_NOTIFY 1003

#define IDM_DEMO_MAIN 200
#define IDM_DEMO_OPEN 40001
#define IDM_DEMO_EXIT 40002
#define IDM_DEMO_ABOUT 40003

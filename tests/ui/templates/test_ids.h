// Ids of the interface tests' templates.
#define IDD_TEST_MESSAGE 0x0200
#define IDC_TEST_TEXT 100
#define IDOK 1
#define IDCANCEL 2

// Ids of the program's dialog templates and of their items.
#define IDD_MESSAGE 0x0100
#define IDC_MESSAGE_TEXT 1000
#define IDOK 1
#define IDCANCEL 2
#define IDD_LOADING 15531
#define IDC_LOADING_TEXT 1387
#define IDC_LOADING_BAR 1388

// Ids of the program's dialog templates and of their items.
#define IDD_MESSAGE 0x0100
#define IDC_MESSAGE_TEXT 1000
#define IDOK 1
#define IDCANCEL 2

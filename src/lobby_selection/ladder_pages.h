// The ladder page (dialog 15538): up to ten rows of the ladder the server sent, in its order,
// in tab-stop columns, coloured for the leader, the first five, the rest and the user's own
// line. Main thread only.
#pragma once

#include "core/strings.h"
#include "platform/types.h"

class CDialog;
class PVClient;

inline constexpr i32 kLadderTitle = 1420;
inline constexpr i32 kLadderHeader = 1439;
inline constexpr i32 kLadderRowsText = 1438;
inline constexpr i32 kLadderClose = 1417;

// The title, header and rows texts of the client's ladder.
CWideString LadderTitleText(const PVClient& client);
CWideString LadderHeaderText();
CWideString LadderRowsText(const PVClient& client);
// Fills the page from the client; 1.
i32 FillLadderPage(const PVClient& client, CDialog* dialog);
i32 LadderDialogProc(CDialog* dialog, u32 message, u32 wParam, u32 lParam);

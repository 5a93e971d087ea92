// The players dialog: a row per present player slot with one radio button per race and a
// removal box, built in memory by its procedure. OK posts editor command 355 with the chosen
// races and the removal mask; nothing in the level changes before that command runs.
#pragma once

#include "platform/types.h"

class CDialog;

inline constexpr i32 kFirstPlayerRadio = 1307;
inline constexpr i32 kFirstRemovalBox = 1376;

// The dialog for that many slots in use, run modal; 1 when it runs.
i32 RunEditorPlayersDialog(i32 slotsInUse);
i32 EditorPlayersDialogProc(CDialog* dialog, u32 message, u32 wParam, u32 lParam);

// The race columns: the race table's non-empty slots in index order.
i32 CountRaceColumns();
// The dialog's size for slotsInUse rows: (races + 4) line heights and the measured titles
// wide, (slots + 5) line heights high, each with the frame's pieces.
void PlayersDialogSize(i32 slotsInUse, i32* width, i32* height);

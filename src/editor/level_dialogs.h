// The dialogs of the editor's menu and players button: OpenEditorDialog runs the one that
// belongs to an id, and the procedures of the new-level (template 128), level properties
// (129) and save-as (15517) dialogs. Each dialog keeps at most one pending command and
// posts it to the editor's queue when it closes, so the editor acts on it in a later tick.
#pragma once

#include "platform/types.h"

class CDialog;
class COrder;

// 40352 new level, 40353 the level list, 40355 properties (record: the current names, its
// reference passes on), 40359 save as, 1327 the players dialog (parameter: the slots in
// use). Any other id does nothing. 1 when a dialog runs.
i32 OpenEditorDialog(u32 id, u32 parameter, COrder* record);

i32 NewLevelDialogProc(CDialog* dialog, u32 message, u32 wParam, u32 lParam);
i32 LevelPropertiesDialogProc(CDialog* dialog, u32 message, u32 wParam, u32 lParam);
i32 SaveAsDialogProc(CDialog* dialog, u32 message, u32 wParam, u32 lParam);

// The dialogs' sea level applied within the editor's altitude range: water heights are 13
// bits, and the sliders reach beyond them.
i32 ClampedSeaLevel(i32 position);

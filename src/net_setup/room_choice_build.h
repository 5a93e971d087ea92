// The room's lists as a room opens: the game types and maps this peer's folders hold (the
// game's own, the downloaded and the editor's), the host's orders, and the host's opening
// settings change with the first choices or those remembered from the last game.
#pragma once

#include "net_setup/room_choices.h"
#include "net_setup/room_map.h"
#include "net_setup/settings_change.h"
#include "platform/types.h"

// Fills the lists (the host's sorted), selects nothing and, on the host, runs the first game
// type; opening is the change the host sends. 0 when no game type is found, or on the host
// no map; 1 otherwise.
i32 BuildRoomChoices(CRoomChoices& choices, bool hosting, CSettingsChange& opening,
                     RoomLevelReader reader = GetRoomLevelReader());

// The display of a user game type: the translated format with the title in place of its "%s"
// (a language file's text is never used as a printf format).
CWideString UserGameTypeDisplay(const CWideString& title);

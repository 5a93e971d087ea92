// The two game rooms on screen: the host's (screen 6) and the joining player's (screen 7). They
// open the setup room on the session with the room's messages, show its eight slots through
// the room view, carry the chat and leave back to the provider page. Settings, races and the
// start are the room model's; these procedures pass the user's changes on as its requests.
#pragma once

#include "platform/types.h"

class CDialog;

enum RoomItem : u32 {
  kRoomPlayerChoice = 0x52D,  // + slot: the host's player choice, the joiner's name field
  kRoomRaceList = 0x53E,      // + slot
  kRoomReadyMark = 0x418,     // + slot
  kRoomPingField = 0x5B4,     // + slot
  kRoomChatList = 0x55C,
  kRoomChatInput = 0x55D,
  kRoomStart = 0xFF1B,
  kRoomBack = 0xFF05,
  kRoomReadyButton = 0x420,
  kRoomUpdate = 0x56E,
  kRoomRandomPositions = 0x553,
  kRoomGameTypeChoice = 0x524,  // the host's combo box, the joiner's text
  kRoomMapChoice = 0x511,       // the host's list box, the joiner's text
  kRoomMapTerrain = 0x485,      // the chosen map's terrain set
  kRoomMapSize = 0x53D,         // its size class
  kRoomMapStartPoints = 0x487,  // its number of start points
  kRoomOptionChoice = 0x45E,    // + slot: the host's combo box, the joiner's text
  kRoomOptionTitle = 0x54D,     // + slot
};

// Messages of the rooms beside the dialogs' own.
inline constexpr u32 kControlLeftClick = 0x210;
inline constexpr u32 kEditNotification = 0x501;

i32 HostRoomProc(CDialog* dialog, u32 message, u32 wParam, u32 lParam);
i32 JoinRoomProc(CDialog* dialog, u32 message, u32 wParam, u32 lParam);

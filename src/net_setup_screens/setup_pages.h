// What the multiplayer setup pages share: the page shown now (a setup page, a room or the
// connecting dialog), the sessions the session page lists, the remembered choices under
// "Network\Wizard", and the hand-over from one page to the next. Main thread only; the
// session state they touch is changed under the session lock.
#pragma once

#include "core/base_objects.h"
#include "core/ref_ptr_array.h"
#include "core/strings.h"
#include "net/net_addresses.h"
#include "platform/types.h"
#include "ui/dialog.h"

class CGameRoom;

// The setup's screens (the low byte of a front-end screen code).
enum SetupScreen : u32 {
  kProviderScreen = 4,
  kSessionScreen = 5,
  kHostRoomScreen = 6,
  kJoinRoomScreen = 7,
  kLobbyScreen = 0x0C,
};

inline constexpr const char* kWizardKey = "Network\\Wizard";

// The page shown now, counted; null while none.
CDialog* CurrentSetupPage();
void SetCurrentSetupPage(CDialog* page);
// A control of the current setup page, or null.
CUIElement* SetupPageItem(i32 id);

// The host records of the session list's rows, row by row.
CRefPtrArray<CNetHostRecord>& FoundSessionList();

// The room the setup pages fill and the rooms show.
CGameRoom& SetupRoom();

// Ends the front-end screen with the next screen kind and the current sub-page byte; the
// front end's shared procedure then shows it.
void ShowSetupScreen(u32 kind);

// The player's name in the session: the current profile's.
CWideString SessionPlayerName();

// The setup's handlers in the session's callback table; the session list's only when asked.
void InstallSessionCallbacks(bool withSessionList);
// The application id of the sessions this program hosts and finds: the one the file system
// keeps for "VLT.exe", else all zero.
void ChooseApplicationGuid();

// Text through the system code page and back, as a password crosses to a peer of another
// system: what the code page cannot hold does not survive either way.
CWideString ThroughCodePage(const CWideString& text);

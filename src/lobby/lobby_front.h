// What the lobby window asks of the screens above it: switching front-end screens, ending the
// open online screen, message boxes, chat lines, the counters line, the profile's remembered
// name, and the session of a lobby game. The lobby library cannot reach the interface, so the front end installs its
// own; the default shows nothing and answers as if no screen were open.
#pragma once

#include "core/strings.h"
#include "platform/types.h"

// Front-end screen kinds the lobby leads to; the front end adds its sub-page.
inline constexpr u32 kLobbyScreenConnecting = 10;
inline constexpr u32 kLobbyScreenLogin = 11;
inline constexpr u32 kLobbyScreenLobby = 12;
inline constexpr u32 kLobbyScreenServerSelection = 14;
// The game mode of the front end; a lost connection in any other is silent.
inline constexpr u32 kLobbyFrontEndMode = 4;

class ILobbyFront {
 public:
  virtual ~ILobbyFront() = default;
  // ShowFrontEndScreen((sub-page << 8) | kind).
  virtual void ShowScreen(u32 kind) { (void)kind; }
  // Ends the open online screen with (sub-page << 8) | kind; false when none is open.
  virtual bool EndActiveDialog(u32 kind) {
    (void)kind;
    return false;
  }
  // A message box of skin 58, not pausing the game.
  virtual void ShowMessage(const CWideString& text) { (void)text; }
  // One line for the lobby's chat (shown only while a chat is open).
  virtual void AddChatLine(const CWideString& text) { (void)text; }
  // The counters line of the open online screen; false when no screen is open.
  virtual bool SetCountersText(const CWideString& text) {
    (void)text;
    return false;
  }
  virtual CWideString RememberedUserName() { return CWideString(); }
  // The profile's remembered password, unsealed for the one connect that uses it.
  virtual CWideString RememberedPassword() { return CWideString(); }
  // A name entered or left the active window's users (0), channels (1) or games (2) list: the
  // open lobby screen adds or removes its row while that list is the one shown.
  virtual void ListRowAdded(i32 list, const CWideString& name, u32 flag) {
    (void)list, (void)name, (void)flag;
  }
  virtual void ListRowRemoved(i32 list, const CWideString& name) { (void)list, (void)name; }
  // The window emptied that list (a channel joined): the open screen drops its rows.
  virtual void ListEmptied(i32 list) { (void)list; }
  // The ladder page of the active window's ladder, run over the open screen.
  virtual void ShowLadder() {}
  // The user-information page of the active window's whois record, run over the open screen.
  virtual void ShowUserInfo() {}
  virtual u32 GameMode() { return kLobbyFrontEndMode; }
  // An online screen (connecting, login or lobby screen) is open.
  virtual bool IsOnlineScreenOpen() { return false; }
  // The game the server accepted for hosting, or the one it let the user join at the host's
  // address (first octet in the lowest byte): the online screen gives way to the multiplayer
  // setup's session over TCP/IP. 0 when no session could be set going.
  virtual i32 HostLobbyGame() { return 0; }
  virtual i32 JoinLobbyGame(u32 hostAddress) {
    (void)hostAddress;
    return 0;
  }
};

ILobbyFront& LobbyFront();
// Installs front (null: the default); answers the one it replaces.
ILobbyFront* SetLobbyFront(ILobbyFront* front);

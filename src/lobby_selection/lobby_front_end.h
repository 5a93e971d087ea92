// The lobby window's front end in the game: screens through the front end's switcher, the
// open online screen, message boxes of skin 58; and the provider page's way into the lobby
// (onlineLobby's OpenOnlineLobby: the server selection screen). Installed at start-up by the
// front end.
#pragma once

#include "platform/types.h"

class CDialog;

void InstallLobbyFrontEnd();
// A port of 1 to 65535 written as up to five decimal digits and nothing else; 0 otherwise.
u16 LobbyPortFromText(const char* text);
// The online screen open now (the connecting, login or lobby screen), or null.
CDialog* ActiveLobbyDialog();
// Takes a reference to dialog and releases the one held before.
void SetActiveLobbyDialog(CDialog* dialog);
// Drops the reference to the online screen: a lobby game's room replaces it.
void ReleaseActiveLobbyDialog();

// The setup's handlers in the session's callback table: the connect outcome, the host change,
// players joining and leaving, and chat. The frame step calls them on the main thread, with the
// session lock held except for the host change.
#pragma once

#include "platform/types.h"

// 0 connected: the joining room; a failure back to the session page with its message.
void OnConnectResult(u32 result, void* context);
// 1 while a game runs (it goes on under the new host); otherwise the session is given up and
// the provider page shown: 0, so that the frame step ends at once.
u32 OnSessionHostChanged(u32 isHost, void* context);
void OnSessionPlayerJoined(i32 slot, const char16_t* name, void* context);
void OnSessionPlayerLeft(i32 slot, const char16_t* name, void* context);
// "Name : text" into the room's chat list, or the game's message log while a game runs; the
// text is cleaned of markup and never used as a format.
void OnSessionChat(i32 slot, const char16_t* text, void* context);
// A received file: the setup room's part (the host passes it on).
void OnFileArrived(i32 slot, const u8* guid, void* context);

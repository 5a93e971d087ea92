// The multiplayer setup's state word, shared by the setup pages, the rooms and the start: the
// current step in bits 0-3 and the flags above it. A step change keeps the flags.
#pragma once

#include "platform/types.h"

enum SetupStep : u32 {
  kSetupNone = 0,           // no setup running
  kSetupProviderPage = 1,
  kSetupToSessionPage = 2,  // the provider page leaves for the session page
  kSetupHostRoom = 3,
  kSetupJoinRoom = 4,
  kSetupToRoom = 5,         // the session page leaves for a room: hosting or joining under way
  kSetupStarting = 6,       // a room performs the game start: the pages keep the session
  kSetupOnlineLobby = 7,
};

inline constexpr u32 kSetupStepMask = 0xF;
inline constexpr u32 kSetupLobbyGame = 0x200;   // the session is a game of the online lobby
inline constexpr u32 kSetupCountdown = 0x400;   // the start countdown runs
inline constexpr u32 kSetupRefresh = 0x80000000u;  // a file arrived while no page was open

extern u32 SetupState;

inline u32 GetSetupStep() { return SetupState & kSetupStepMask; }
inline void SetSetupStep(u32 step) { SetupState = (SetupState & ~kSetupStepMask) | (step & kSetupStepMask); }

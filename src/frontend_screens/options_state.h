// OptionsState: the 1740-byte record of a player's options, stored whole in the profile file,
// and the moves between it and the live variables of the modules that own the options. Also
// the defaults of a new player.
#pragma once

#include "platform/types.h"

class CStream;

inline constexpr u32 kOptionsStateSize = 1740;

// Offsets of the record (little-endian fields).
enum OptionsOffset : u32 {
  kOptGeneralFlags = 0,
  kOptGeneralVolume = 4,
  kOptDetailsLevel = 8,
  kOptGammaRed = 12,
  kOptGammaGreen = 16,
  kOptGammaBlue = 20,
  kOptGameSpeed = 24,
  kOptAutosaveTime = 28,
  kOptInterfaceFlags = 32,
  kOptInterfaceScheme = 36,  // 128 bytes, zero-terminated
  kOptMouseScroll = 164,
  kOptKbdScroll = 168,
  kOptSensitive = 172,
  kOptKeyBindings = 176,  // 156 pairs of u32 key, u32 modifier
  kOptSoundFlags = 1424,
  kOptVolumes = 1428,  // nine i32 volumes, categories in kStoredVolumeCategories' order
  kOptNetworkFlags = 1464,
};
inline constexpr u32 kOptSchemeSize = 128;
inline constexpr i32 kStoredVolumeCategories[9] = {1, 4, 5, 6, 7, 9, 3, 2, 8};

// General flags.
inline constexpr u32 kOptMusicOn = 0x1;
inline constexpr u32 kOptRotationLocked = 0x2;
inline constexpr u32 kOptAutosaveOn = 0x4;
inline constexpr u32 kOptAutoZoom = 0x8;
// Interface flags.
inline constexpr u32 kOptBarAtBottom = 0x1;
inline constexpr u32 kOptSquareMarks = 0x2;
inline constexpr u32 kOptMouseReversed = 0x4;
inline constexpr u32 kOptTurningMap = 0x8;
inline constexpr u32 kOptEnemySelection = 0x10;
inline constexpr u32 kOptRelayout = 0x40;
inline constexpr u32 kOptInterfaceA = 0x100;
inline constexpr u32 kOptInterfaceB = 0x200;

struct OptionsState {
  u8 bytes[kOptionsStateSize] = {};

  u32 GetU32(u32 offset) const;
  i32 GetI32(u32 offset) const { return i32(GetU32(offset)); }
  float GetFloat(u32 offset) const;
  void SetU32(u32 offset, u32 value);
  void SetI32(u32 offset, i32 value) { SetU32(offset, u32(value)); }
  void SetFloat(u32 offset, float value);
};

// Zeroes the block and fills it from the live settings; forProfile 1 records the user's game
// speed, 0 the current one.
void FillOptionsState(OptionsState& block, i32 forProfile);
// Applies the block to the live settings; clears its relayout bit once the layout is done.
// Damaged values are corrected, not refused: an autosave time below 1 becomes 5, a game speed
// outside 5..50 is held to it, key codes above 255 unbind the command.
void ApplyOptionsState(OptionsState& block);
// A block filled for the profile, written whole; false when the stream failed.
bool WriteOptionsBlock(CStream& stream);
// The block's 1740 bytes; false, with nothing applied, when the stream is not good after them.
bool ReadOptionsBlock(CStream& stream, OptionsState& block);
// Sets the relayout request and applies the block (what follows a whole read).
void ApplyReadOptionsBlock(OptionsState& block);
// Every option to a new player's default, then the script "Players\player_init.con".
void ResetOptionsToDefaults();
// Whether music was on when a block was filled last.
bool MusicWasOnAtFill();
// The net voice switch; in a running game the other players are told, so that they send their
// voice again, or no longer, to this player.
void ApplyNetVoice(bool on);

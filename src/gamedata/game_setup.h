// What the setup screen or a network session asks to start: each of the sixteen game player
// slots (kind, race, local flag, name, value, computer-player script), the level with its game
// type and switches, and the parameter files. Filled below the shell (the network game fills
// it on every peer) and started by the shell.
#pragma once

#include <memory>
#include <new>

#include "core/grow_array.h"
#include "core/stream.h"
#include "core/strings.h"
#include "platform/types.h"

class CScriptInstance;

inline constexpr u32 kSlotKindMask = 0x1F;
inline constexpr u32 kSlotKindComputer = 16;
inline constexpr u32 kSlotKindClosed = 17;
inline constexpr u32 kSlotLocalFlag = 32;
inline constexpr u32 kSlotRaceShift = 8;

inline constexpr u32 kSetupNetworkGame = 1u << 31;
inline constexpr u32 kSetupOption30 = 1u << 30;
inline constexpr u32 kSetupRandomPositions = 1u << 29;
inline constexpr u32 kSetupOption28 = 1u << 28;
inline constexpr u32 kSetupOption27 = 1u << 27;

inline constexpr i32 kGameSetupSlots = 16;

// A short element read leaves stream state 2 and the element appended as read; the array
// reads no further.
template <class E, u32 MinStreamBytes>
struct CSessionRecordTraits {
  static constexpr u32 kMinStreamBytes = MinStreamBytes;
  static void Construct(E* element) { new (element) E(); }
  static void Destroy(E* element) { std::destroy_at(element); }
  static void Load(CStream& stream, E& element) {
    element.Load(stream);
    if (!stream.IsGood()) stream.SetState(kStreamFailed);
  }
  static void Save(CStream& stream, const E& element) { element.Save(stream); }
};

// A parameter file's 16-byte id, kept and written as raw bytes.
struct CFileId {
  u8 bytes[16] = {};

  bool Load(CStream& stream);
  bool Save(CStream& stream) const;
  bool operator==(const CFileId&) const = default;
};
using CFileIdArray = CGrowArray<CFileId, CSessionRecordTraits<CFileId, 16>>;

struct CGameSetup {
  u32 slotWords[kGameSetupSlots] = {};   // kind in bits 0-4, kSlotLocalFlag, race in bits 8-15
  u32 slotValues[kGameSetupSlots] = {};  // handed to the player's setup value
  CWideString slotNames[kGameSetupSlots]{};
  // Handed to world 0's host by the start, which owns it from then on.
  CScriptInstance* gameTypeInstance = nullptr;
  u32 flags = 0;
  u8 levelId[16] = {};  // the mission file's id
  CFileIdArray parameterFiles{};
  // Each slot's computer-player script, null for none. The start hands them to the slots'
  // computer players (a closed slot's, or all on a failed start, are deleted): the caller
  // gives up every instance it puts here.
  CScriptInstance* slotScripts[kGameSetupSlots] = {};

  void SetPlayerSlot(i32 index, u32 kind, u32 race, bool local, const CWideString* name,
                     u32 value);
  // Each switch counts when not 0: s1 bit 27, s2 bit 30, s3 bit 28, s4 network, s5 random
  // start positions.
  void SetLevel(const u8 missionId[16], CScriptInstance* gameType, i32 s1, i32 s2, i32 s3, i32 s4,
                i32 s5);
  u32 SlotKind(i32 index) const { return slotWords[index] & kSlotKindMask; }
  u32 SlotRace(i32 index) const { return (slotWords[index] >> kSlotRaceShift) & 0xFF; }
  bool SlotIsLocal(i32 index) const { return (slotWords[index] & kSlotLocalFlag) != 0; }
};

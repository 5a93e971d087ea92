// What the world map and the mission button read from and hand to the running campaign: its
// world-map request, difficulty and picture number, its table of missions, and the choice.
// While no campaign serves it there is no request and no mission.
#pragma once

#include "core/service.h"
#include "core/strings.h"
#include "platform/types.h"

// Bits of CWorldMapEntry::state.
inline constexpr u32 kWorldMapStateMask = 0x0F;
inline constexpr u32 kWorldMapSwitchA = 0x10;
inline constexpr u32 kWorldMapSwitchB = 0x20;

// One mission of the campaign's table as the world map shows it.
struct CWorldMapEntry {
  u32 state = 0;       // bits 0-3 the mission state; 0x10 and 0x20 the campaign's two switches
  i32 longitude = 0;   // whole degrees
  i32 latitude = 0;
  CWideString description{};  // rows at its line feeds
  CNarrowString titleKey{};   // empty: the mission has no title
};

class IWorldMapCampaign {
 public:
  virtual ~IWorldMapCampaign() = default;
  virtual bool WorldMapRequested() { return false; }
  // -1: none chosen.
  virtual i32 Difficulty() { return -1; }
  virtual void SetDifficulty(i32 difficulty) { (void)difficulty; }
  // 0..255: from 8 on the second set of meshes.
  virtual u32 PictureNumber() { return 0; }
  virtual i32 MissionCount() { return 0; }
  // False for an index outside the table.
  virtual bool GetMission(i32 index, CWorldMapEntry& entry) {
    (void)index, (void)entry;
    return false;
  }
  // Withdraws the request; the campaign script gets the index at its next tick.
  virtual void ChooseMission(i32 index) { (void)index; }
};
extern CServiceSlot<IWorldMapCampaign> worldMapCampaign;

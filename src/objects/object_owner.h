// CObjectOwner: the player an object belongs to, as the object model sees it. The players
// derive their per-world player from it and override what they serve; each body here is what
// an owner answers while no player serves it.
#pragma once

#include "core/base_objects.h"
#include "core/service.h"
#include "objects/player_record.h"
#include "platform/types.h"

class CGeneric;

inline constexpr u32 kNoIffNumber = 0xFFFFFFFF;
inline constexpr u32 kOwnerHuman = 1;
inline constexpr u32 kOwnerComputer = 2;
// Receives the vehicles that lose their crew; the only slot kept when its worlds go.
inline constexpr i32 kNeutralPlayer = 14;

class CObjectOwner : public CFlagObject {
 public:
  CObjectOwner() = default;
  CObjectOwner(const CObjectOwner&) = delete;
  CObjectOwner& operator=(const CObjectOwner&) = delete;

  // The player number 0..15, or -1 for an owner without one.
  i32 GetIffNumber() const { return iffNumber < 16 ? i32(iffNumber) : -1; }
  u16 GetPlayerBit() const { return iffNumber < 16 ? u16(1u << iffNumber) : 0; }

  // What the owner's player slot holds.
  virtual u16 GetAllyMask() const { return 0; }
  virtual u16 GetNeutralMask() const { return 0; }
  virtual u16 GetEnemyMask() const { return u16(~GetPlayerBit()); }
  virtual u32 GetPlayerKind() const { return kOwnerComputer; }
  virtual bool IsLocal() const { return false; }
  virtual bool VoicesEnabled() const { return false; }
  virtual i32 GetColourIndex() const { return GetIffNumber(); }
  // The players whose sight this one shares (the OR of its sight masks).
  virtual u16 GetVisionMask() const { return GetPlayerBit(); }
  // Uncovers the player's side's shroud of its level in that height layer.
  virtual void RevealLevel(i32 layer) { (void)layer; }
  // The player's production points at cells; with talk it hears of the change.
  virtual void AddProductionPoint(i32 x, i32 y, i32 layer, i32 talk) { (void)x, (void)y, (void)layer, (void)talk; }
  virtual void RemoveProductionPoint(i32 x, i32 y, i32 layer, i32 talk) {
    (void)x, (void)y, (void)layer, (void)talk;
  }
  // False without one.
  virtual bool GetAssemblyPoint(i32& x, i32& y, i32& layer) const { (void)x, (void)y, (void)layer; return false; }
  // The cell of the production point where bought objects arrive; false when there is none.
  virtual bool GetActiveProductionPoint(i32& x, i32& y, i32& layer) const {
    (void)x, (void)y, (void)layer;
    return false;
  }
  virtual i32 GetRace() const { return 0; }
  // The slot's replacement of the record's group from its research, or -1.
  virtual i32 GetUpdatedRecord(i32 recordId) const { (void)recordId; return -1; }
  virtual i32 GetUpdatedObjectRecord(i32 recordId) const { (void)recordId; return -1; }

  // Index 0..3 of the owner's world, -1 when it has none.
  virtual i32 GetWorldIndex() const { return -1; }
  // Whether a local in-game interface shows this player: voices play only then.
  virtual bool HasInterface() const { return false; }

  // The amount actually stored.
  virtual i32 AddMoney(i32 amount, i32 bank) { (void)amount, (void)bank; return 0; }
  // The registers of the player's units and buildings, with the reason codes of the
  // players' registers.
  virtual void AddUnit(CGeneric* unit, i32 reason, i32 argument) {
    (void)unit, (void)reason, (void)argument;
  }
  virtual void RemoveUnit(CGeneric* unit, i32 reason, i32 argument) {
    (void)unit, (void)reason, (void)argument;
  }
  virtual void AddBuilding(CGeneric* building, i32 reason) { (void)building, (void)reason; }
  virtual void RemoveBuilding(CGeneric* building, i32 reason, i32 argument) {
    (void)building, (void)reason, (void)argument;
  }

  // Voices: kind 0 selected, 1 move or enter, 2 attack, 3 other order, 4 enemy spotted,
  // 5 under attack; voicePack may be null.
  virtual void PlayObjectVoice(CGeneric* object, CRefCounted* voicePack, i32 kind, i32 damaged) {
    (void)object, (void)voicePack, (void)kind, (void)damaged;
  }
  virtual void PlayObjectVoiceAt(CGeneric* object, CRefCounted* voicePack, i32 kind,
                                 const CMapPos& at, i32 damaged) {
    (void)object, (void)voicePack, (void)kind, (void)at, (void)damaged;
  }
  // Talk events: 0 a building is under attack, 1 low materials, 4 a building was destroyed,
  // 5 a unit was lost, 6 a human squad was lost.
  virtual void PlayTalkEvent(i32 event, i32 delayed) { (void)event, (void)delayed; }
  virtual void PlayTalkEventAt(i32 event, const CMapPos& at, i32 argument) {
    (void)event, (void)at, (void)argument;
  }
  virtual void SignalAttack() {}

  // Statistics that owned objects raise, by the victim's player number 0..15.
  virtual void CountUnitDestroyed(i32 victimPlayer) { (void)victimPlayer; }
  virtual void CountBuildingDestroyed(i32 victimPlayer) { (void)victimPlayer; }
  virtual void CountHumansKilled(i32 victimPlayer, i32 count) { (void)victimPlayer, (void)count; }
  // One of the player's humans died at an experience level 0..8.
  virtual void CountHumanLost(i32 experienceLevel) { (void)experienceLevel; }
  // The player's object jobs (the drops of an aircraft, by job id): whether the job is still
  // under way, and the object a landed object of it should join (null while none is).
  virtual bool HasJob(i32 jobId) { (void)jobId; return false; }
  virtual CGeneric* GetJobSuccessor(CGeneric* object, i32 jobId) {
    (void)object, (void)jobId;
    return nullptr;
  }
  // A carrier's jumper joins the carrier's job (-1 starts one; parameter 1 for bought troops),
  // answering the job; whether every object of a job has settled. Without a player the job
  // stays as it is and never settles.
  virtual i32 AddJobObject(CGeneric* owner, CGeneric* object, i32 jobId, i32 parameter) {
    (void)owner, (void)object, (void)parameter;
    return jobId;
  }
  virtual bool IsJobSettled(i32 jobId) { (void)jobId; return false; }
  // Humans that arrived for the player: bought ones delivered, landed paratroopers.
  virtual void CountCrewPlaced(i32 count) { (void)count; }
  // The local in-game interface, when there is one, drops the object from its selection.
  virtual void DropFromLocalSelection(CGeneric* object) { (void)object; }

  virtual i32 RequestSupply(CGeneric* requester, i32 flag) { (void)requester, (void)flag; return 0; }
  // Recycling: the percentage of the price an object of this owner brings back, and the refund.
  virtual i32 GetRecyclePercent(const CGeneric* object) const { (void)object; return 0; }
  virtual void RefundObject(CGeneric* object, i32 percent) { (void)object, (void)percent; }
  // Among the player's active buildings of the kind; x -1: the first. No reference added.
  virtual CGeneric* FindNearestBuilding(i32 kind, i32 x, i32 y) {
    (void)kind, (void)x, (void)y;
    return nullptr;
  }
  virtual CGeneric* FindNearestDockBuilding(i32 kind, i32 x, i32 y) {
    (void)kind, (void)x, (void)y;
    return nullptr;
  }

  // Player number: the index of the owner's counter and mask bit in the block grid.
  u32 iffNumber = kNoIffNumber;
  // Its own bit and its allies' bits.
  u16 friendMask = 0;
  // The friend masks of the players that spy on it.
  u16 sharedViewMask = 0;
  // The counters that owned objects raise: statistics values by number.
  CPlayerRecord statistics;
  // The player's human count, which crews change.
  i32 humanCount = 0;
};

// The players of the game, as the object model finds them.
class IObjectOwners {
 public:
  virtual ~IObjectOwners() = default;
  // Player number n's player in world 0..3 (-1: the current world), or null.
  virtual CObjectOwner* WorldPlayer(i32 number, i32 worldIndex) {
    (void)number, (void)worldIndex;
    return nullptr;
  }
  // Whether player slot number (0..15) is in use.
  virtual bool IsPlayerSlotUsed(i32 number) { return WorldPlayer(number, -1) != nullptr; }
  // The unit script an object of this class gets from a human or a computer owner; the null
  // id while no one serves it.
  virtual CInt4 DefaultUnitScript(CGeneric& object, bool humanOwner) {
    (void)object, (void)humanOwner;
    return {};
  }
};
extern CServiceSlot<IObjectOwners> objectOwners;

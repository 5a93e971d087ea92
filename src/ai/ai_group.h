// CAIGroup: a band of units that a computer player draws from its pools for one job (attack,
// defence, capture). Here the group is data: its members with their formation offsets, its
// target, counters and flags, and its saved form (class id 0x40004). Its own AI player keeps
// it in the group list of its mode; that list entry is the lasting reference.
// Invariants: the first member is the leader; an empty group has no target and no flags.
#pragma once

#include "core/base_objects.h"
#include "core/grow_array.h"
#include "gamedata/class_ids.h"
#include "platform/types.h"

class CAIPlayer;
class CGeneric;
class COrder;
class CPlayer;
struct CAITypeInfo;

// A member and its formation offset in cells from the leader (z is always 0).
struct CAIUnitPos {
  CObjectRef<> unit;
  i16 offset[3] = {};
};

struct CAIUnitPosTraits {
  static constexpr u32 kMinStreamBytes = 4 + 6;
  static void Construct(CAIUnitPos* entry) { new (entry) CAIUnitPos(); }
  static void Destroy(CAIUnitPos* entry) { entry->~CAIUnitPos(); }
  static void Load(CStream& stream, CAIUnitPos& entry);
  static void Save(CStream& stream, const CAIUnitPos& entry);
};
using CAIUnitPosArray = CGrowArray<CAIUnitPos, CAIUnitPosTraits>;

// Group flags.
inline constexpr u32 kGroupAttack = 0x1;
inline constexpr u32 kGroupBack = 0x2;
inline constexpr u32 kGroupCheckRoute = 0x4;

// Group modes: the index of the AI player's group list that holds the group.
inline constexpr u32 kGroupAttackForce = 0;
inline constexpr u32 kGroupDefenceForce = 2;
inline constexpr u32 kGroupCaptureForce = 3;

inline constexpr i32 kGroupSpareValues = 7;

class CAIGroup : public CObjectBase {
 public:
  CAIGroup() = default;
  ~CAIGroup() override;

  u32 GetClassId() const override { return kClassAIGroup; }
  // A mode outside 0, 2 and 3, a member that is not a unit or an owner that is no computer
  // player fails the stream (state 2); a failed base part answers false at once.
  bool Load(CStream& stream) override;
  bool Save(CStream& stream) override;

  // Appends unit (counted) with its offset from the leader; the first member sets the
  // destination to its own cell. A unit already in the group is added again. Answers 1.
  i32 AddMember(CGeneric* unit);
  // The last entry takes the place of the first one holding unit; an emptied group loses its
  // target and flags. 1 when found.
  i32 RemoveMember(CGeneric* unit);
  void SetFlag(u32 mask, bool on) { groupFlags = on ? (groupFlags | mask) : (groupFlags & ~mask); }
  // Every member's cell lies within r cells of (x, y); an empty group answers 1.
  i32 AllWithin(i32 x, i32 y, i32 r) const;
  i32 GetLeaderCellY() const;
  // Some member's weapon target exists and is live.
  i32 IsFighting() const;
  // The leader is still moving to its order's cell, or some member moves or fights. For
  // groups with members.
  i32 IsBusy() const;
  CGeneric* GetMember(i32 index) const;
  i32 GetMemberCount() const { return members.GetSize(); }

  // Behaviour (ai_group_update.cpp, ai_group_attack.cpp). Orders run unit scripts that may
  // take members out of the group and the group out of its list: a caller holds the group.
  // One update on the group's turn; 0 when it stopped early (no enemy, empty, sent back and
  // disbanded), 1 otherwise. A disbanded group must not be used afterwards.
  i32 Update(u32 argument);
  // The group's job: a move (7) to a cell or an attack (10) on an object, with a payload. The
  // group regroups on its leader first; 0 for an empty group or an order without a payload.
  i32 ReceiveOrder(COrder* order);
  // The target while it is worth going for by the group's mode, else null; an allied target
  // is dropped.
  CGeneric* GetValidTarget();
  // Every member in the four-column block at the cell; nothing while the group fights.
  i32 MoveTo(i32 x, i32 y, i32 layer);
  i32 RegroupOnLeader();
  // One region nearer the target along the sector route, or the attack once it is near.
  i32 Advance();
  // Back to the gathering position, then disbanded.
  i32 ReturnToGathering();
  i32 StrikeBack();
  i32 AttackNearbyPassive();
  // The members' orders against the object, by its class and crew, the mode and the ratings.
  void Attack(CGeneric* object);
  bool CanMemberAttack(CGeneric* object, i32 index);
  bool HasMemberWithFlags(u32 ratingMask) const;

  CAIUnitPosArray members;
  u32 destinationX = 0;
  u32 destinationY = 0;
  u32 destinationLayer = 0;
  u32 spareValues[kGroupSpareValues] = {};
  CAIPlayer* ai = nullptr;  // not counted
  CObjectRef<> target;
  u32 tickCounter = 0;
  u32 groupFlags = 0;
  u32 mode = 0;
  u32 spareValue = 0;
  u32 noTargetCounter = 0;
  u32 stuckCounter = 0;
  u32 evasionCounter = 0;
  CMapPos position;

 private:
  CPlayer* OwnPlayer() const;
  bool IsAllied(CGeneric* object) const;
  static bool IsBoardingSquad(CGeneric* object);
  const CAITypeInfo* MemberType(i32 index) const;
  bool HasMemberOfCategory(i32 category) const;
  // The member fights a weapon target that it can hurt.
  bool FightsWhatItCan(i32 index);
  void MoveMember(i32 index, i32 x, i32 y, bool control);
  void SetBlockOffsets();
  void EnterSite(CGeneric* building);
  bool DefencePoint(CGeneric* goal, i32& x, i32& y) const;
  i32 ChooseNewTarget(bool sitesToo);
  bool GiveUp();
  i32 WorkOnTarget(CGeneric* goal);
};

void RegisterAIGroupClass();
void UnregisterAIGroupClass();

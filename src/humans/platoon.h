// CPlatoon: a group of one player's units led by a platoon script. It has no place of its own
// on the map: the first member leads, every member keeps its offset in whole cells from the
// leader, and orders reach the script through the function numbered by their command. Its
// player ticks it; once deactivated it empties and removes itself.
// Invariants: a member is a unit whose platoon link names this platoon; leaderIndex is -1
// before the first member joined, else 0; the script instance is owned and never destroyed
// while one of its own calls runs.
#pragma once

#include <vector>

#include "core/base_objects.h"
#include "core/grow_array.h"
#include "objects/command_ids.h"
#include "objects/owned_object.h"
#include "platform/types.h"

class CPlayer;
class CScriptInstance;

// A member: the unit (counted), its place from the leader in cells, and two values that
// travel with it; value is the script's own.
struct CPlatoonMember {
  CRefPtr<CGeneric> unit;
  i16 offsetX = 0;
  i16 offsetY = 0;
  u16 offsetZ = 0;
  u32 extraValue = 0;
  u32 value = 0;
};

// Stream form per member: the unit as an object reference (a unit or nothing), the offset as
// three u16, extraValue, value.
struct CPlatoonMemberTraits {
  static constexpr u32 kMinStreamBytes = 4 + 6 + 4 + 4;
  static void Construct(CPlatoonMember* member);
  static void Destroy(CPlatoonMember* member);
  static void Load(CStream& stream, CPlatoonMember& member);
  static void Save(CStream& stream, const CPlatoonMember& member);
};
using CPlatoonMemberArray = CGrowArray<CPlatoonMember, CPlatoonMemberTraits>;

inline constexpr u32 kPlatoonConstructed = 1;
inline constexpr u32 kPlatoonScripted = 3;
inline constexpr u32 kPlatoonScriptedSecondMode = 5;
inline constexpr u32 kPlatoonScriptFlag = 0x40;
// Move modes: 1..3 the player's formations, 4 every member to its own place.
inline constexpr i32 kMoveEachToOwnPlace = 4;

class CPlatoon : public COwnedObject {
 public:
  CPlatoon() = default;
  ~CPlatoon() override;

  u32 GetClassId() const override { return kClassPlatoon; }
  // A damaged member list (a count beyond the bytes left, a member that is no unit) loads
  // empty with stream state 2; a leaderIndex outside -1..count-1 becomes 0, or -1 without
  // members.
  bool Load(CStream& stream) override;
  bool Save(CStream& stream) override;
  // Destroys the script instance without its function 4, then the owned object's links.
  void ReleaseLinks(i32 reason) override;
  // Members and the current order of that world go; the script hears of it (function 4).
  void ReleaseLinksToWorld(CLevel* world) override;
  // The waiting order, one script step, and the end of a deactivated platoon: 0 once empty.
  i32 Tick(u32 tickFlags) override;
  // A platoon is never counted in the cell blocks.
  void RegisterSlot() override {}
  i32 BeginOrder(COrder* order) override;
  bool IsExecutingOrder() override { return currentOrder.Get() != nullptr; }

  // The platoon's answers to its script, on behalf of its player.
  void EndCommand(i32 result) override;
  i32 IsEnemyOf(CGeneric* other) override;
  i32 IsNeutralTo(CGeneric* other) override;
  i32 IsFriendOf(CGeneric* other) override;
  i32 CanSee(CGeneric* other) override;
  i32 GetEntryMinX() override;
  i32 GetEntryMinY() override;
  i32 GetEntryMaxX() override;
  i32 GetEntryMaxY() override;
  i32 GetAreaMinX() override;
  i32 GetAreaMinY() override;
  i32 GetAreaMaxX() override;
  i32 GetAreaMaxY() override;
  // Octagonal cell distance from the leader's cell; 0 without members.
  i32 CellDistanceToCell(i32 x, i32 y) override;

  // Creation for a player: the race's platoon record, flags 3 (5 with a non-zero mode), the
  // script of the id (the player kind's default platoon script for the null id) after its
  // function 3, and the player's tick list. False when the record cannot be taken.
  bool Create(CPlayer& owner, i32 mode, const CInt4& scriptId);

  // Members. A unit joins with its offset from the leader (the first gets (0, 0)); an object
  // that is no unit is refused (0). Removing the leader of two or more hands the lead on.
  i32 AddMember(COwnedObject* member) override;
  i32 RemoveMember(COwnedObject* member) override;
  // Removes every member, always the first.
  void RemoveAllMembers();
  // Entry i leads: the offsets are shifted so the new leader takes the old one's place.
  void MakeLeader(i32 index);
  void RecomputeOffsets();
  // 64, 128 and 192 turn every offset a quarter, a half and three quarters; others nothing.
  void RotateFormation(i32 angle);
  // The player's units in the cells between the corners (any order) on the level join;
  // answers the member count.
  i32 AddUnitsInArea(i32 x0, i32 y0, i32 x1, i32 y1, i32 level);
  // Mode 4 sends every member to the target plus its offset, clamped to its world; other
  // modes move the members together (1..3 in the player's formations).
  void Move(i32 x, i32 y, i32 level, i32 mode);
  // Command 132 or 133 to all members at once: the group turns about its centre.
  void GroupOrder(u16 command);
  // Another platoon script; 1 also when it already runs. The old one hears function 4.
  i32 SetScript(const CInt4& scriptId);
  // The script's end of the platoon: members out, removed once empty, no longer active.
  void Dispose();

  i32 GetMemberCount() const { return members.GetSize(); }
  // Null outside 0..count-1.
  CPlatoonMember* GetMemberEntry(i32 index);
  COwnedObject* GetMember(i32 index);
  COwnedObject* GetLeader() { return GetMember(0); }
  // -1 for an object that is no member.
  i32 FindMember(const CGeneric* unit) const;
  i32 GetLeaderIndex() const { return leaderIndex; }
  u32 GetPlatoonFlags() const { return platoonFlags; }
  void SetScriptFlag(bool on);
  COrder* GetCurrentOrder() const { return currentOrder.Get(); }
  CScriptInstance* GetScriptInstance() const { return script; }
  CInt4 GetScriptId() const;

 private:
  CPlayer* Owner() const;
  CLevel* World() const;
  u32 OwnerHandle();
  // Calls into the script hold it: a release meanwhile destroys it once the call returns.
  u32 CallScript(u32 function);
  i32 RunScriptStep();
  // Destroys the instance, or retires it while one of its calls runs.
  void DestroyScript();
  void EndScriptCall();
  void FinishOrder(COrder* order, i32 result);

  CScriptInstance* script = nullptr;  // owned
  CPlatoonMemberArray members;
  i32 leaderIndex = -1;
  CRefPtr<COrder> currentOrder;
  u32 platoonFlags = kPlatoonConstructed;
  // Not saved: how deep the platoon is in calls of its own script, and the instances released
  // meanwhile, which go once the outermost call returns.
  i32 scriptCallDepth = 0;
  std::vector<CScriptInstance*> retiredScripts;
};

CPlatoon* AsPlatoon(CGeneric* object);

// CGlobalPlayer: one player slot for the whole game: name, number, race, the diplomacy masks,
// spying, alerts, script values and its player in each world (which it owns).
#pragma once

#include "core/base_objects.h"
#include "gamedata/class_ids.h"
#include "core/grow_array.h"
#include "core/object_ref_array.h"
#include "core/service.h"
#include "core/strings.h"
#include "gamedata/worlds.h"
#include "platform/types.h"
#include "players/player_catalog.h"
#include "players/player_technology.h"
#include "players/saved_unit_buffers.h"

class CGeneric;
class CPlayer;

inline constexpr u32 kPlayerHuman = 1;
inline constexpr u32 kPlayerComputer = 2;
inline constexpr u32 kPlayerLocal = 32;  // the local flag: played on this machine
inline constexpr i32 kAlertPositions = 3;
inline constexpr u16 kNoAlertLayer = 0xFFFF;

class CScriptInstance;

class CGlobalPlayer : public CFlagObject {
 public:
  CGlobalPlayer();
  ~CGlobalPlayer() override;  // deletes its world players
  CGlobalPlayer(const CGlobalPlayer&) = delete;
  CGlobalPlayer& operator=(const CGlobalPlayer&) = delete;

  u32 GetClassId() const override { return kClassGlobalPlayer; }
  // A failing member sets stream state 2 and reading goes on; false only when the flag word
  // cannot be moved.
  bool Load(CStream& stream) override;
  bool Save(CStream& stream) override;
  // The world players restore themselves once the whole save is read.
  void AfterLoad();

  // bit is 1 << number; 0, and nothing set, when it is not one of the 16 player bits.
  // Resets the relations, hides the whole map from the player and gives it a player in
  // every world of the table.
  i32 Init(u16 bit, i32 position, i32 race, u32 kind, u32 localFlag, const CWideString& name);
  // The slot's world players in world order, then its countdowns and catalog; 1.
  i32 Tick(u32 tickFlags);
  // worldIndex -1 is the current world; null when the slot has no player there.
  CPlayer* GetWorldPlayer(i32 worldIndex) const;
  // Gives the slot its player in level, which must be in the world table already; makePart
  // is the new player's world binding flag (0 for world 0). A slot that has a player there
  // keeps it. 0 when level is not in the table.
  i32 AddWorldPlayer(CLevel* level, i32 makePart);
  // Ends every alliance, hides the world again (keep 0), detaches and deletes the world's
  // player.
  void RemoveWorldPlayer(CLevel* level, i32 keep);
  void DetachWorldObjects(i32 worldIndex);
  i32 GetNumber() const;
  CPlayerCatalog* GetCatalog() const { return catalog.Get(); }
  bool IsComputer() const { return kind == kPlayerComputer; }

  // Diplomacy masks; each setter ignores a mask holding the own bit and copies the friends
  // into the world players.
  void AddAllyBits(u16 mask);
  void SetNeutralBits(u16 mask);
  void SetEnemyBits(u16 mask);
  // Mutual alliance with every existing slot of mask.
  void AllyWith(u16 mask);
  void UpdateAllianceRequest(i32 proposer, i32 add);
  i32 GetFirstAllianceRequester() const;
  // Bought spying: 5000 from payer, 400 ticks.
  void SpyOn(i32 target, CPlayer* payer);
  // Spying switched by a script; a duration of 0 or less never runs out.
  void SetSpying(i32 target, i32 on, i32 duration);
  // Sets spiedByMask (and its complement) and copies it into the world players.
  void SetSpiedBy(u16 mask);

  // The three most recent alert positions; 1 when the ring wrapped to its first slot.
  i32 RecordAlertPosition(const CMapPos& pos);
  void SetScriptData(i32 index, i32 newValue);
  i32 GetScriptData(i32 index) const;
  void SetScriptUnit(i32 index, CGeneric* unit, i32 keep);
  CGeneric* GetScriptUnit(i32 index);
  void SetTransportPermission(i32 from, i32 to, i32 allowed);
  i32 IsTransportAllowed(i32 from, i32 to) const;
  void BindAIValue(u32* aiValue);
  // The computer player of world 0 takes the instance over; without one it is deleted.
  void AttachAIScript(CScriptInstance* instance);
  void SetName(const CWideString& newName) { name = newName; }
  // Shares the name; GetPlayerDisplayName gives an empty one its race's stand-in.
  void CopyName(CWideString& out) const { out = name; }
  void SetDisplayValues(const u8 id[16]);
  void GetDisplayValues(u8 out[16]) const;
  // The technology invents it, every world player hears of it, and the catalog forgets its
  // research value.
  void AddResearch(i32 research);
  // Only between slots of one race.
  void CopyTechnologyFrom(const CGlobalPlayer* other);
  // Stores the flag and passes it to the slot's player in every world.
  void SetUnlimitedAmmo(i32 on);

  // Saved-unit buffers. Counts and indices answer 0 for a buffer id that does not exist.
  // The index of the unit saved at the end of the buffer (replace: the buffer emptied first);
  // 0 for an object that is no unit.
  i32 SaveUnitToBuffer(i32 bufferId, CGeneric* unit, i32 replace);
  i32 SaveUnit(i32 bufferId, i32 append, CGeneric* unit);
  // A squad of the human's squad record, holding a copy of it, is saved.
  i32 SaveHuman(i32 bufferId, i32 append, CGeneric* human);
  // The world player's active units of the record (-1: any) within radius cells on layer
  // around (x, y) (x -1: anywhere); the buffer's count.
  i32 SaveUnitsFromArea(CPlayer* worldPlayer, i32 bufferId, i32 append, i32 x, i32 y, i32 layer,
                        i32 radius, i32 recordId);
  i32 SaveUnits(CPlayer* worldPlayer, i32 bufferId, i32 append, i32 recordId);
  i32 GetSavedUnitsCount(i32 bufferId, i32 recordId);
  // Restores the matching units from the skip-th on, at most max of them (negative: all), at
  // the free cells nearest (x, y); the buffer stays as it is. The count restored.
  i32 RestoreUnitsAt(CPlayer* worldPlayer, i32 bufferId, i32 x, i32 y, i32 layer, i32 recordId,
                     i32 skip, i32 max);
  i32 RestoreUnitsAt(CPlayer* worldPlayer, i32 bufferId, i32 x, i32 y, i32 layer);
  static bool RestoreSavedUnit(CPlayer* worldPlayer, const SavedUnitRecord& saved, i32 x, i32 y,
                               i32 layer);
  void ResetSavedUnits(i32 bufferId);
  // Copies of from's units go after to's; into itself the buffer doubles. to's count.
  i32 AppendSavedUnitsBuffer(i32 to, i32 from);
  // from's matching units after the first skip, at most max (negative: all), move to the end of
  // to (emptied first unless append); into itself nothing changes. to's count.
  i32 MoveSavedUnitsBuffer(i32 to, i32 from, i32 append, i32 recordId, i32 skip, i32 max);
  void SortSavedUnitsBuffer(i32 bufferId, u32 flags);

  // The slot's team on the hidden-block map (see hidden_blocks.h).
  void MarkWorldBlocks(const CLevel* world, i32 reveal);
  i32 RevealBlock(i32 bx, i32 by, i32 layer);
  void RevealWorld(const CLevel* world, i32 layer);

  u16 playerBit = 1;
  u16 allyMask = 0;
  u16 spiedByMask = 0;
  u16 notSpiedByMask = 0xFFFF;
  u16 friendMask = 1;
  u16 notFriendMask = 0xFFFE;
  u16 neutralMask = 0x4000;
  u16 enemyMask = 0xBFFE;
  u32 kind = kPlayerComputer;
  u32 persistent = 0;
  u32 localFlag = 0;  // speech: the world players load the race's talk pack
  i32 playerNumber = 0;
  i32 position = 0;  // colour index
  i32 race = 0;
  u8 emblemId[16] = {};
  i32 worldPartCount = 0;
  u32 value = 0;  // the setup screen's per-slot value
  CPlayer* worldPlayers[kWorldCount] = {};
  CWideString name;
  CPlayerTechnology* technology = nullptr;  // owned
  CRefPtr<CPlayerCatalog> catalog;
  u32 firstTickPending = 1;
  u16 proposalsSent = 0;
  u16 proposalMarks = 0;
  u16 requestsReceived = 0;
  CIntArray requestQueue;
  CMapPos alertPositions[kAlertPositions] = {{0, 0, kNoAlertLayer}, {0, 0, kNoAlertLayer},
                                             {0, 0, kNoAlertLayer}};
  i32 alertCountdowns[kAlertPositions] = {};
  i32 alertIndex = 0;
  CIntArray scriptData;
  CObjectRefArray scriptUnits;
  CIntArray scriptUnitKeep;
  u32 allowGiveUnits = 1;
  u32 allowGiveMoney = 1;
  i32 spyCountdowns[16] = {};
  i32 transportPermissions[kWorldCount][kWorldCount] = {
      {1, 1, 1, 1}, {1, 1, 1, 1}, {1, 1, 1, 1}, {1, 1, 1, 1}};
  CSavedUnitBuffers savedUnitBuffers;
  u32 unlimitedAmmo = 0;

  // Every slot alive, newest first: a failed load can find what the archive left behind.
  static CGlobalPlayer* liveSlots;
  CGlobalPlayer* nextLive = nullptr;
  CGlobalPlayer* previousLive = nullptr;

 private:
  void ResetRelations();
  void CreateWorldPlayer(i32 index, CLevel* level, u8 flag);
  void CopyFriendsToWorldPlayers();
  // Puts mask into one relation and takes it out of the two others.
  void MoveToRelation(u16 mask, u16& into, u16& other, u16& third);
  void TickCountdowns();
};

// The game tick of a player slot, which the shell runs for each slot in slot order.
class IGlobalPlayerTicks {
 public:
  virtual ~IGlobalPlayerTicks() = default;
  virtual void Tick(CGlobalPlayer& player, u32 tickFlags);
};
extern CServiceSlot<IGlobalPlayerTicks> globalPlayerTicks;

// An empty name becomes "translatePlayerName" followed by the race's name when the race has
// an entry; any other name stays as it is.
void GetPlayerDisplayName(CWideString& name, i32 race);

// CMissionScriptHost: what every world holds of its mission script: the script instance, its
// eight timers, the game's notifications forwarded as the script's events, and the state the
// mission natives read and write (the world's players, goals, texts, playable rectangle,
// interface switches and the mission result).
#pragma once

#include "core/base_objects.h"
#include "core/grow_array.h"
#include "core/service.h"
#include "core/string_arrays.h"
#include "core/strings.h"
#include "gamedata/class_ids.h"
#include "platform/types.h"

class CGlobalPlayer;
class CLevel;
class CScriptInstance;
class CTransfer;

inline constexpr i32 kMissionPlayerCount = 16;
inline constexpr i32 kMissionTimerCount = 8;
inline constexpr i32 kTimerOff = 0x7FFFFFFF;
// Word 1 of the instance data of campaign and mission scripts.
inline constexpr u32 kHostScriptDataWord1 = 0x10000;

// Events of the mission script class.
inline constexpr u32 kMissionEventArtefactTaken = 11;
inline constexpr u32 kMissionEventUnitAdded = 12;
inline constexpr u32 kMissionEventBuildingAdded = 13;
inline constexpr u32 kMissionEventUnitRemoved = 14;
inline constexpr u32 kMissionEventBuildingRemoved = 15;
inline constexpr u32 kMissionEventWorldRemoved = 16;
inline constexpr u32 kMissionEventStart = 17;
// Function the script runs when its host goes.
inline constexpr u32 kMissionFunctionHostEnd = 3;

// Bits of CMissionScriptHost::interfaceSwitches.
inline constexpr u32 kEndMissionButton = 1;
inline constexpr u32 kMissionGoalsButton = 2;
inline constexpr u32 kUnitSoundsOff = 4;
inline constexpr u32 kBuildingSoundsOff = 8;

// The rectangle the mission script allows play in; an edge of 0 or less leaves that pair of
// sides to the world.
struct CGameRect {
  i32 left = 0;
  i32 top = 0;
  i32 right = 0;
  i32 bottom = 0;
};

struct CMissionGoal {
  CWideString text{};
  u32 first = 0;
  u32 second = 0;
};

struct CMissionGoalTraits {
  static constexpr u32 kMinStreamBytes = 12;
  static void Construct(CMissionGoal* goal);
  static void Destroy(CMissionGoal* goal);
  static void Load(CStream& stream, CMissionGoal& goal);
  static void Save(CStream& stream, const CMissionGoal& goal);
};
using CMissionGoalArray = CGrowArray<CMissionGoal, CMissionGoalTraits>;

// The player slots as the host sees them; the players serve it. While no one does, there are
// no slots.
class IMissionHostPlayers {
 public:
  virtual ~IMissionHostPlayers() = default;
  // Slot number (0..15), or null.
  virtual CGlobalPlayer* Slot(i32 number) { (void)number; return nullptr; }
  virtual i32 SlotNumber(const CGlobalPlayer& slot) { (void)slot; return -1; }
  // A slot with the all-worlds flag is entered into the host of every world.
  virtual bool InAllWorlds(const CGlobalPlayer& slot) { (void)slot; return false; }
  // The slot's player in world 0..3; null when it has none there.
  virtual CFlagObject* WorldPlayer(const CGlobalPlayer& slot, i32 worldIndex) {
    (void)slot, (void)worldIndex;
    return nullptr;
  }
};
extern CServiceSlot<IMissionHostPlayers> missionHostPlayers;

class CMissionScriptHost : public CRefSerializable {
 public:
  // Saved games and the class registry; Load fills it.
  CMissionScriptHost();
  // Takes over script (may be null), which becomes the host's and hears its start event.
  CMissionScriptHost(CLevel* level, CScriptInstance* script);
  // The script's function 3, then the instance goes.
  ~CMissionScriptHost() override;

  u32 GetClassId() const override { return kClassMissionScriptHost; }
  // Needs the object archive stream; a failed script instance ends either with false.
  bool Load(CStream& stream) override;
  bool Save(CStream& stream) override;

  // Once per tick of its world, after the world's counter moved on.
  virtual void Tick(u32 tickFlags);
  // Unless keepSilent, the script hears of it (event 16); the players are forgotten. 1.
  i32 OnWorldRemoved(i32 keepSilent);
  // The world's players of the slots it may hold (every slot in world 0, else those with
  // the all-worlds flag); slots without a player here leave their entry as it is.
  void CollectPlayers();
  // The ways the level reaches the host: the world became one, or is being removed.
  virtual void BindWorldPlayers(CLevel* level);
  virtual void Forward(i32 value) { OnWorldRemoved(value); }
  virtual void OnPlayerAdded(CGlobalPlayer* player);
  virtual void OnPlayerRemoved(CGlobalPlayer* player);
  virtual CGameRect GetGameRect() const { return gameRect; }

  // Events 11 to 15: each does nothing without a script. OnArtefactTaken answers the event's
  // answer, 0 when the player slot does not exist.
  u32 OnArtefactTaken(CObjectBase* object, i32 playerNumber);
  virtual void OnUnitAdded(CObjectBase* unit);
  virtual void OnBuildingAdded(CObjectBase* building);
  virtual void OnUnitRemoved(CObjectBase* unit, i32 reason);
  virtual void OnBuildingRemoved(CObjectBase* building, i32 reason);

  // The timer natives' store: false for an index outside 0..7 or a negative period; 0 is off.
  bool SetTimer(i32 index, i32 period);
  // Null for a number outside 0..15.
  CFlagObject* PlayerOf(i32 number) const;
  CScriptInstance* GetScript() const { return script; }
  CLevel* GetLevel() const { return level; }
  // The handle scripts see the host by.
  u32 ScriptHandle();
  // The world's sound switches; both start on.
  bool UnitSoundsOn() const { return (interfaceSwitches & kUnitSoundsOff) == 0; }
  bool BuildingSoundsOn() const { return (interfaceSwitches & kBuildingSoundsOff) == 0; }

  CFlagObject* players[kMissionPlayerCount] = {};
  u32 ticked = 0;
  CMissionGoalArray goals;
  CWideStringArray wideTexts;
  CNarrowStringArray narrowTexts;
  i32 missionResult = 1;
  CGameRect gameRect{};
  u32 interfaceSwitches = 0;
  i32 timerPeriods[kMissionTimerCount] = {};

 private:
  void EnterPlayer(const CGlobalPlayer& slot, i32 worldIndex);
  void ReleaseScript();
  // The host's fields after its script instance.
  void Transfer(CTransfer& t);

  CScriptInstance* script = nullptr;  // owned
  CLevel* level = nullptr;            // no reference
};

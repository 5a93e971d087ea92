/*
 * Runs a world's mission script and turns what happens in the game into calls on it. The host owns
 * the script instance; objects and players reach the script as handles, with 0 standing for null.
 * Each tick runs the script's state and then the timers that are due, while the notification
 * methods raise their events at once. The player table is filled from the player slots when the
 * host is bound to a world or a player is added, and saving and loading go through the same field
 * list in the same order.
 */
#include "gamedata/mission_host.h"

#include "core/archive_stream.h"
#include "core/stream.h"
#include "core/strings.h"
#include "core/transfer.h"
#include "gamedata/level.h"
#include "gamedata/worlds.h"
#include "sandbox/machine.h"
#include "script/script_code.h"
#include "script/script_instance.h"

CServiceSlot<IMissionHostPlayers> missionHostPlayers("mission host players");

namespace {

u32 HandleOf(CSerializable* object) {
  return object ? ScriptMachine().Handles().Register(object) : 0;
}

void TransferGoal(CTransfer& t, CMissionGoal& goal) {
  t.WideString(goal.text).U32(goal.first).U32(goal.second);
}

}  // namespace

void CMissionGoalTraits::Construct(CMissionGoal* goal) { new (goal) CMissionGoal; }
void CMissionGoalTraits::Destroy(CMissionGoal* goal) { goal->~CMissionGoal(); }

// A goal cut short is a damaged list, not the end of one.
void CMissionGoalTraits::Load(CStream& stream, CMissionGoal& goal) {
  ReadForm(stream, goal, TransferGoal);
  if (!stream.IsGood()) MarkStreamFailed(stream);
}

void CMissionGoalTraits::Save(CStream& stream, const CMissionGoal& goal) {
  WriteForm(stream, goal, TransferGoal);
}

CMissionScriptHost::CMissionScriptHost() = default;

// The timers are switched off and the owner handle is set before the start event, since the script
// may already set timers or reach its host from there.
CMissionScriptHost::CMissionScriptHost(CLevel* level, CScriptInstance* script)
    : script(script), level(level) {
  for (i32& period : timerPeriods) period = kTimerOff;
  if (!script) return;
  script->SetDataWord1(kHostScriptDataWord1);
  script->SetOwner(ScriptHandle());
  script->CallEvent(kMissionEventStart);
}

// The closing function runs while the host is still whole and its handle valid; only then does the
// instance go, and the handle last.
CMissionScriptHost::~CMissionScriptHost() {
  if (script) script->CallFunction(kMissionFunctionHostEnd);
  ReleaseScript();
  ForgetScriptHandle(this);
}

void CMissionScriptHost::ReleaseScript() {
  delete script;
  script = nullptr;
}

u32 CMissionScriptHost::ScriptHandle() { return HandleOf(this); }

// Players and the level are written as object references, hence the demand for an archive stream.
// The order is players, script instance, remaining fields, and Load must match it.
bool CMissionScriptHost::Save(CStream& stream) {
  if (!AsArchiveStream(stream)) {
    stream.SetState(kStreamFailed);
    return false;
  }
  CWritingTransfer transfer(stream);
  for (CFlagObject*& player : players) transfer.Ref(player, kClassPlayer);
  CScriptInstance::Save(stream, script);
  if (!stream.IsGood()) return false;
  Transfer(transfer);
  return stream.IsGood();
}

bool CMissionScriptHost::Load(CStream& stream) {
  if (!AsArchiveStream(stream)) {
    stream.SetState(kStreamFailed);
    return false;
  }
  CReadingTransfer transfer(stream);
  for (CFlagObject*& player : players) transfer.Ref(player, kClassPlayer);
  // The old instance is deleted without its closing function being called, then the loaded one is
  // given this host's handle.
  ReleaseScript();
  CScriptInstance::Load(stream, script, ScriptHandle());
  if (!stream.IsGood()) return false;
  Transfer(transfer);
  return stream.IsGood();
}

// Serves both directions, so the order of these calls is the saved form: a field moved or added
// here changes what existing saves mean.
void CMissionScriptHost::Transfer(CTransfer& t) {
  t.U32(ticked).Ref(level, kClassLevel).Nested(goals).Nested(wideTexts).Nested(narrowTexts);
  t.U32(interfaceSwitches).U32(missionResult);
  for (i32& period : timerPeriods) t.U32(period);
  t.U32(gameRect.left).U32(gameRect.top).U32(gameRect.right).U32(gameRect.bottom);
}

void CMissionScriptHost::Tick(u32 tickFlags) {
  (void)tickFlags;
  // Set even when there is no script to run.
  ticked = 1;
  if (!script) return;
  script->RunState();
  if (!level) return;
  // Timers follow the world's counter, not the moment they were set: a period of 20 set at tick 50
  // first fires at 60. The timer's index is the event number, so 0 to 7 belong to timers and the
  // named events start at 11.
  const u32 now = level->tickCounter;
  for (u32 i = 0; i < u32(kMissionTimerCount); ++i) {
    // A period of 0 or less (only a damaged save holds one) is off.
    const i32 period = timerPeriods[i];
    if (period > 0 && now % u32(period) == 0) script->CallEvent(i);
  }
}

// Zero is stored as kTimerOff, the largest period.
bool CMissionScriptHost::SetTimer(i32 index, i32 period) {
  if (index < 0 || index >= kMissionTimerCount || period < 0) return false;
  timerPeriods[index] = period == 0 ? kTimerOff : period;
  return true;
}

i32 CMissionScriptHost::OnWorldRemoved(i32 keepSilent) {
  // The script hears of it before the players are cleared, so its handler can still reach them.
  if (!keepSilent && script) script->CallEvent(kMissionEventWorldRemoved);
  for (CFlagObject*& player : players) player = nullptr;
  return 1;
}

// World 0 takes any slot, other worlds only those flagged for all worlds. A slot without a player
// here leaves the old entry standing.
void CMissionScriptHost::EnterPlayer(const CGlobalPlayer& slot, i32 worldIndex) {
  const i32 number = missionHostPlayers->SlotNumber(slot);
  if (number < 0 || number >= kMissionPlayerCount) return;
  if (worldIndex != 0 && !missionHostPlayers->InAllWorlds(slot)) return;
  if (CFlagObject* player = missionHostPlayers->WorldPlayer(slot, worldIndex))
    players[number] = player;
}

// A negative index means the level is not among the worlds, and then no entry changes.
void CMissionScriptHost::CollectPlayers() {
  const i32 worldIndex = FindWorldIndex(level);
  if (worldIndex < 0) return;
  for (i32 n = 0; n < kMissionPlayerCount; ++n)
    if (const CGlobalPlayer* slot = missionHostPlayers->Slot(n)) EnterPlayer(*slot, worldIndex);
}

// A level given at construction or by a load is kept; only a missing one is filled in.
void CMissionScriptHost::BindWorldPlayers(CLevel* world) {
  if (!level) level = world;
  CollectPlayers();
}

void CMissionScriptHost::OnPlayerAdded(CGlobalPlayer* player) {
  const i32 worldIndex = FindWorldIndex(level);
  if (player && worldIndex >= 0) EnterPlayer(*player, worldIndex);
}

void CMissionScriptHost::OnPlayerRemoved(CGlobalPlayer* player) {
  const i32 number = player ? missionHostPlayers->SlotNumber(*player) : -1;
  if (number >= 0 && number < kMissionPlayerCount) players[number] = nullptr;
}

CFlagObject* CMissionScriptHost::PlayerOf(i32 number) const {
  return number >= 0 && number < kMissionPlayerCount ? players[number] : nullptr;
}

// A missing slot ends it with 0, but a slot without a player in this world still raises the event,
// with player handle 0.
u32 CMissionScriptHost::OnArtefactTaken(CObjectBase* object, i32 playerNumber) {
  if (!script) return 0;
  const CGlobalPlayer* slot = missionHostPlayers->Slot(playerNumber);
  if (!slot) return 0;
  CFlagObject* player = missionHostPlayers->WorldPlayer(*slot, FindWorldIndex(level));
  return script->CallEvent2(kMissionEventArtefactTaken, HandleOf(object), HandleOf(player));
}

void CMissionScriptHost::OnUnitAdded(CObjectBase* unit) {
  if (script) script->CallEvent1(kMissionEventUnitAdded, HandleOf(unit));
}

void CMissionScriptHost::OnBuildingAdded(CObjectBase* building) {
  if (script) script->CallEvent1(kMissionEventBuildingAdded, HandleOf(building));
}

void CMissionScriptHost::OnUnitRemoved(CObjectBase* unit, i32 reason) {
  if (script) script->CallEvent2(kMissionEventUnitRemoved, HandleOf(unit), u32(reason));
}

void CMissionScriptHost::OnBuildingRemoved(CObjectBase* building, i32 reason) {
  if (script)
    script->CallEvent2(kMissionEventBuildingRemoved, HandleOf(building), u32(reason));
}

// CAIPlayer's life: construction, the tick, its script, the hooks and what a removed world
// takes along.
#include "ai/ai_player.h"

#include <cstring>

#include "ai/ai_behaviours.h"
#include "core/strings.h"
#include "core/trace_log.h"
#include "gamedata/level.h"
#include "gamedata/worlds.h"
#include "objects/generic.h"
#include "players/global_player.h"
#include "players/player.h"
#include "players/player_slots.h"
#include "sandbox/machine.h"
#include "script/script_code.h"
#include "script/script_code_registry.h"
#include "script/script_instance.h"

namespace {

// Gives the player code its CAIPlayer objects through the IComputerPlayers interface, once
// RegisterComputerPlayerServices has installed it.
class CAIPlayerFactory final : public IComputerPlayers {
 public:
  // The class registry asks without a player: the default constructor is the loader's.
  CComputerPlayer* Create(CPlayer* player) override {
    return player ? new CAIPlayer(player) : new CAIPlayer;
  }
};

// Has static storage because Install is handed its address, which must stay valid while players
// are created.
CAIPlayerFactory aiPlayerFactory;

constexpr u32 kMaxScriptNameText = 200;

// Script names come from scripts and files: they stay inside the AI scripts' folder.
bool IsConfinedScriptName(const char* name) {
  // Null, empty and overlong names are refused before the name is joined to the folder path.
  if (!name || !*name || std::strlen(name) > kMaxScriptNameText) return false;
  // Refuses two dots anywhere, so even a plain name such as "a..b" fails.
  if (std::strstr(name, "..")) return false;
  for (const char* c = name; *c; ++c)
    if (*c == '\\' || *c == '/' || *c == ':') return false;
  return true;
}

// The object's player lives in world.
bool IsInWorld(CObjectBase* object, const CLevel* world) {
  // An object that is null, not a CGeneric or without a player counts as being in no world, so the
  // callers keep its entry.
  auto* generic = AsGenericOrNull(object);
  auto* player = generic ? dynamic_cast<CPlayer*>(generic->GetPlayer()) : nullptr;
  return player && player->world == world;
}

template <class Array, class Drop>
void RemoveWhere(Array& array, Drop&& drop) {
  // The index advances only when an entry stays, since a removal puts another entry at the same
  // place: dropping a and b from a, b, c tests all three at indexes 0, 0 and 0.
  for (i32 i = 0; i < array.GetSize();) {
    if (drop(array[i]))
      array.RemoveAt(i);
    else
      ++i;
  }
}

}  // namespace

// Scripts know their owner by a handle number instead of a pointer; 0 stands for no player.
u32 CAIPlayer::ScriptOwnerOf(CPlayer* owner) {
  return owner ? ScriptMachine().Handles().Register(static_cast<CSerializable*>(owner)) : 0;
}

CAIPlayer::CAIPlayer() = default;

CAIPlayer::CAIPlayer(CPlayer* owner) {
  player = owner;
  // Replaces the field's default of 60, which the default constructor leaves in place.
  productionFrequency = 300;
  BuildKeyBuildingTable();
  BuildTypeTable();
}

CAIPlayer::~CAIPlayer() {
  player = nullptr;
  delete scriptInstance;
  scriptInstance = nullptr;
  // Instances retired during a step that never reached the clean-up in RunInstance are still owned
  // here.
  for (CScriptInstance* retired : retiredScripts) delete retired;
}

CGlobalPlayer* CAIPlayer::GetSlot() const { return player ? player->globalPlayer : nullptr; }

bool CAIPlayer::IsComputerPlayer() const {
  const CGlobalPlayer* slot = GetSlot();
  return slot && slot->kind == kPlayerComputer;
}

i32 CAIPlayer::GetPlayerNumber() const { return player ? player->playerNumber : -1; }

u32 CAIPlayer::GetWorldTick() const { return player && player->world ? player->world->tickCounter : 0; }

CPlayer* CAIPlayer::GetEnemyWorldPlayer() const {
  // The range check must come first, because enemyPlayer is -1 without an enemy and indexes
  // globalPlayers below.
  if (enemyPlayer < 0 || enemyPlayer >= kPlayerSlotCount || !(featureWord & kAIEnemyActionsBit))
    return nullptr;
  const CGlobalPlayer* enemy = globalPlayers[enemyPlayer];
  if (!enemy || !player || !player->world) return nullptr;
  return enemy->GetWorldPlayer(FindWorldIndex(player->world));
}

// The first update settles the feature words and runs a script step. After that a computer player
// checks its enemy and thinks, while a player of another kind only rebuilds its tables at tick 15.
void CAIPlayer::Update(u32) {
  if (!(featureWord & kAIInGameBit)) return;
  if (featureWord & kAIFirstUpdateBit) {
    if (!IsComputerPlayer()) {
      // This clears the enemy-actions bit among others, so GetEnemyWorldPlayer answers null for
      // such a player from here on.
      featureWord = 1;
      featureWord2 = kAIResultPendingBit;
    }
    featureWord &= ~kAIFirstUpdateBit;
    i32 startX = 0, startY = 0;
    // Without a start cell the AI is switched off, yet the script step below still runs.
    if (!player || !player->StartCell(startX, startY)) SetEnabled(false);
    RunScriptStep();
  }
  const u32 tick = GetWorldTick();
  // A computer player with number 14 skips this branch and leaves at the next check, so it neither
  // looks for an enemy nor thinks.
  if (GetPlayerNumber() != kNoThinkPlayer && IsComputerPlayer()) {
    if (tick <= 10) return;
    // Runs even while the AI is disabled; only Think depends on IsEnabled.
    AIBehaviours().CheckEnemy(*this);
    if (IsEnabled()) Think();
    return;
  }
  if (IsComputerPlayer()) return;
  if (tick == 15) {
    BuildTypeTable();
    BuildKeyBuildingTable();
  }
}

void CAIPlayer::RunScriptStep() {
  if (scriptInstance) RunInstance(scriptInstance);
}

// The depth counts nested steps, as when a script loads another: the inner run takes it from 2 to
// 1 and returns, and the outer one reaches 0 and deletes the retired instances, none of which is
// running by then.
void CAIPlayer::RunInstance(CScriptInstance* instance) {
  ++scriptDepth;
  instance->RunState();
  if (--scriptDepth > 0) return;
  for (CScriptInstance* retired : retiredScripts) delete retired;
  retiredScripts.RemoveAll();
}

void CAIPlayer::AttachScript(CScriptInstance* instance) {
  // Attaching the current instance again must do nothing, or it would be deleted or retired and
  // then stored as the live one.
  if (instance == scriptInstance) return;
  // A script may replace itself: while any step runs, the old instance outlives it.
  if (scriptDepth > 0 && scriptInstance)
    retiredScripts.Add(scriptInstance);
  else
    delete scriptInstance;
  scriptInstance = instance;
  // Takes ownership of the instance and points it at this player; null just detaches the old
  // script.
  if (scriptInstance) scriptInstance->SetOwner(ScriptOwnerOf(player));
}

void CAIPlayer::NoteOrderGiven(u16 command) {
  if (orderTraced) return;
  orderTraced = true;
  WriteTraceLog("Computer player %d gave its first order: command %u\n", GetPlayerNumber(), unsigned(command));
}

// Everything that can fail comes before AttachScript, so the running script stays in place on
// failure. The new one then runs its first step at once, within this call.
bool CAIPlayer::LoadScript(const char* name) {
  if (!IsConfinedScriptName(name)) return false;
  CNarrowString file("Scripts\\AIPlayers\\");
  file += name;
  file += ".ubx";
  CScriptCode* code = GetScriptCodeByName(file.Text());
  if (!code) return false;
  CScriptInstance* created = CScriptInstance::Create(code, ScriptOwnerOf(player));
  code->Release();
  if (!created) return false;
  // Must precede the run, so that the new script is the current one during its first step and a
  // replacement it makes retires it properly.
  AttachScript(created);
  RunInstance(created);
  return true;
}

// Drops references to objects whose player lives in the world being removed, from the unclassified
// pool, the object pairs and the script objects. Empty script entries stay.
void CAIPlayer::ReleaseLinksToWorld(CLevel* world) {
  RemoveWhere(Pool(-1), [&](const CObjectRef<>& entry) { return IsInWorld(entry.Get(), world); });
  RemoveWhere(objectPairs, [&](const CAIObjectPair& pair) {
    if (IsInWorld(pair.first.Get(), world)) return true;
    // Objects keep what they link to to themselves: the pair's second object stands for it.
    return pair.second && IsInWorld(pair.second.Get(), world);
  });
  RemoveWhere(scriptObjects, [&](const CObjectRef<>& entry) {
    return entry && IsInWorld(entry.Get(), world);
  });
}

void CAIPlayer::OnUnitAdded(CGeneric* unit, i32 argument) {
  AIBehaviours().OnUnitAdded(*this, unit, argument);
}
void CAIPlayer::OnUnitRemoved(CGeneric* unit, i32 argument) {
  AIBehaviours().OnUnitRemoved(*this, unit, argument);
}
void CAIPlayer::OnBuildingAdded(CGeneric* building, i32 received) {
  AIBehaviours().OnBuildingAdded(*this, building, received);
}
void CAIPlayer::OnBuildingRemoved(CGeneric* building, i32 argument) {
  AIBehaviours().OnBuildingRemoved(*this, building, argument);
}
i32 CAIPlayer::OnBuildingPlaced(i32 x, i32 y, i32 layer, i32 direction, i32 recordId, i32 placed) {
  return AIBehaviours().OnBuildingPlaced(*this, x, y, layer, direction, recordId, placed);
}
void CAIPlayer::ForgetPlannedBuilding(i32 recordId, i32 x, i32 y, i32 layer, u8 direction) {
  AIBehaviours().ForgetPlannedBuilding(*this, recordId, x, y, layer, direction);
}
void CAIPlayer::OnEliminated() { AIBehaviours().OnEliminated(*this); }

// A script can switch player 14 off but never on; other players can be switched both ways.
void CAIPlayer::SetEnabledByScript(bool on) {
  if (!on || GetPlayerNumber() != kNoThinkPlayer) SetEnabled(on);
}

void CAIPlayer::EnableFeatures(u32 mask, bool on) {
  // Strips the protected bits for setting and clearing alike: a mask of 0xF acts as 0x2.
  mask &= kAIFeatureMask;
  featureWord = on ? (featureWord | mask) : (featureWord & ~mask);
}

void CAIPlayer::EnableFeatures2(u32 mask, bool on) {
  // Bit 0 can be neither set nor cleared here. Bit 31, the pending result, can be cleared but not
  // set, hence the two different masks.
  featureWord2 = on ? (featureWord2 | (mask & 0x7FFFFFFE)) : (featureWord2 & ~(mask & 0xFFFFFFFE));
}

void CAIPlayer::EnableFeatures3(u32 mask, bool on) {
  featureWord3 = on ? (featureWord3 | mask) : (featureWord3 & ~mask);
}

// A negative index is ignored, and one past the end grows the list: index 4 in a list of 2 makes
// it 5 long. Coordinates are cut to 16 bits, so -1 is stored as 65535.
void CAIPlayer::SetPoint(CMapPosArray& list, i32 index, i32 x, i32 y, i32 layer) {
  if (index < 0) return;
  if (index >= list.GetSize()) list.SetSize(index + 1);
  list[index] = CMapPos{u16(x), u16(y), u16(layer)};
}

void RegisterComputerPlayerServices() { computerPlayers.Install(&aiPlayerFactory); }

// CGlobalPlayer: construction, its worlds, its tick, and the values scripts keep on it.
#include "players/global_player.h"

#include <string>

#include "core/translation.h"
#include "gamedata/cell_map_services.h"
#include "gamedata/race_table.h"
#include "gamedata/record_entry.h"
#include "gamedata/record_values.h"
#include "objects/generic.h"
#include "gamedata/class_ids.h"
#include "players/hidden_blocks.h"
#include "players/player.h"
#include "players/player_interface.h"
#include "players/player_slots.h"
#include "script/script_code.h"
#include "script/script_instance.h"

// Builds and runs one player slot: its players in the worlds, its starting relations, its alerts
// and the values scripts store on it. The constructor links the slot into liveSlots and makes its
// technology and catalog; Init has to follow, because it sets the playerBit that the relations and
// the map calls work with. World players are kept by world index and owned here, and creating or
// removing one also adjusts worldPartCount. Tick runs them first, then drops inactive script
// units, counts down alerts and spying, and updates the catalog.
CServiceSlot<IGlobalPlayerTicks> globalPlayerTicks("global player ticks");

namespace {

constexpr u16 kNeutralBit = 1u << kNeutralPlayer;
constexpr i32 kAlertSeconds = 30;
// Script indices above this are refused: a script must not make the slot allocate gigabytes.
constexpr i32 kMaxScriptIndex = 65535;

bool IsWorldIndex(i32 index) { return index >= 0 && index < kWorldCount; }

}  // namespace

CGlobalPlayer* CGlobalPlayer::liveSlots = nullptr;

CGlobalPlayer::CGlobalPlayer() {
  technology = new CPlayerTechnology;
  catalog.Attach(new CPlayerCatalog(this));
  nextLive = liveSlots;
  if (liveSlots) liveSlots->previousLive = this;
  liveSlots = this;
}

CGlobalPlayer::~CGlobalPlayer() {
  // Those who may still refer to this slot are told first, while its members are intact.
  ForgetScriptHandle(this);
  miniMapView->ForgetViewer(*this);
  // A slot without a predecessor is the head of the list, so liveSlots itself has to move on.
  if (previousLive)
    previousLive->nextLive = nextLive;
  else
    liveSlots = nextLive;
  if (nextLive) nextLive->previousLive = previousLive;
  delete technology;
  technology = nullptr;
  for (CPlayer*& player : worldPlayers) {
    delete player;
    player = nullptr;
  }
}

void CGlobalPlayer::ResetRelations() {
  allyMask = 0;
  spiedByMask = 0;
  friendMask = playerBit;
  notFriendMask = u16(~playerBit);
  // The neutral player is neutral towards everybody. Any other slot starts neutral to that player
  // alone and hostile to the rest: with a neutral bit of 0x4000, the slot with bit 0x0001 gets an
  // enemyMask of 0xBFFE.
  if (playerBit == kNeutralBit) {
    neutralMask = u16(~kNeutralBit);
    enemyMask = 0;
  } else {
    neutralMask = kNeutralBit;
    enemyMask = u16(~(playerBit | kNeutralBit));
  }
}

i32 CGlobalPlayer::Init(u16 bit, i32 newPosition, i32 newRace, u32 newKind, u32 newLocalFlag,
                        const CWideString& newName) {
  // A single bit shares nothing with the number below it: 8 & 7 is 0 and passes, 6 & 5 is 4 and is
  // refused.
  if (bit == 0 || (bit & (bit - 1)) != 0) return 0;
  playerBit = bit;
  playerNumber = PlayerNumberFromBit(bit);
  position = newPosition;
  kind = newKind;
  localFlag = newLocalFlag;
  name = newName;
  // Builds the masks from playerBit, so it must come after the bit is stored.
  ResetRelations();
  race = newRace;
  technology->Init(this, race);
  MarkWorldBlocks(nullptr, 0);
  // A world player that exists already is kept, so a second Init creates no duplicate.
  for (i32 w = 0; w < kWorldCount; ++w)
    if (worlds[w] && !worldPlayers[w]) CreateWorldPlayer(w, worlds[w], 0);
  return 1;
}

// The entry must be empty, as both callers check; an existing player would be overwritten here and
// never deleted.
void CGlobalPlayer::CreateWorldPlayer(i32 index, CLevel* level, u8 flag) {
  auto* player = new CPlayer;
  worldPlayers[index] = player;
  player->Init(this);
  player->SetWorld(level, flag);
  ++worldPartCount;
}

void CGlobalPlayer::SetUnlimitedAmmo(i32 on) {
  unlimitedAmmo = u32(on);
  for (CPlayer* player : worldPlayers)
    if (player) player->SetUnlimitedAmmo(on);
}

CPlayer* CGlobalPlayer::GetWorldPlayer(i32 worldIndex) const {
  if (worldIndex == -1) worldIndex = FindWorldIndex(currentWorld);
  return IsWorldIndex(worldIndex) ? worldPlayers[worldIndex] : nullptr;
}

i32 CGlobalPlayer::AddWorldPlayer(CLevel* level, i32 makePart) {
  const i32 index = FindWorldIndex(level);
  if (!level || index < 0) return 0;
  if (worldPlayers[index]) return 1;
  CreateWorldPlayer(index, level, u8(makePart));
  MarkWorldBlocks(level, 1);
  for (i32 other = 0; other < kWorldCount; ++other) {
    // Opens transport both ways between this world and each other one, replacing whatever was set
    // before. A slot that already had its player returned above and keeps its settings.
    transportPermissions[index][other] = 1;
    transportPermissions[other][index] = 1;
  }
  return 1;
}

void CGlobalPlayer::DetachWorldObjects(i32 worldIndex) {
  if (IsWorldIndex(worldIndex) && worldPlayers[worldIndex])
    worldPlayers[worldIndex]->ReleaseLinks();
}

void CGlobalPlayer::RemoveWorldPlayer(CLevel* level, i32 keep) {
  const i32 index = FindWorldIndex(level);
  if (playerBit != kNeutralBit) {
    // MoveToRelation ignores a mask holding the own bit, so it is left out. Without the neutral
    // bit, the relation to the neutral player survives.
    const u16 everyoneElse = u16(~(playerBit | kNeutralBit));
    // The former allies are read from allyMask, so they must be told before SetEnemyBits clears it
    // below.
    for (i32 n = 0; n < kPlayerSlotCount; ++n)
      if ((allyMask & everyoneElse & (1u << n)) && globalPlayers[n] && globalPlayers[n] != this)
        globalPlayers[n]->SetEnemyBits(playerBit);
    SetEnemyBits(everyoneElse);
  }
  if (keep == 0) MarkWorldBlocks(level, 0);
  if (!IsWorldIndex(index)) return;
  // Links are released before the player is deleted: first its own, then, unless keep is set,
  // those which this slot's players in other worlds have to the level.
  DetachWorldObjects(index);
  if (keep == 0)
    for (i32 w = 0; w < kWorldCount; ++w)
      if (w != index && worldPlayers[w]) worldPlayers[w]->ReleaseLinksToWorld(level);
  // Needs the world's player alive, because the test reads the owner's world.
  for (CObjectRef<>& unit : scriptUnits) {
    auto* generic = dynamic_cast<CGeneric*>(unit.Get());
    auto* owner = generic ? dynamic_cast<CPlayer*>(generic->GetPlayer()) : nullptr;
    if (owner && owner->world == level) unit.Release();
  }
  if (!worldPlayers[index]) return;
  delete worldPlayers[index];
  worldPlayers[index] = nullptr;
  if (worldPartCount > 0) --worldPartCount;
}

i32 CGlobalPlayer::GetNumber() const {
  for (i32 n = 0; n < kPlayerSlotCount; ++n)
    if (playerBit == (1u << n)) return n;
  return -1;
}

i32 CGlobalPlayer::Tick(u32 tickFlags) {
  firstTickPending = 0;
  for (i32 w = 0; w < kWorldCount; ++w) {
    if (!worldPlayers[w]) continue;
    // Makes GetWorldPlayer(-1) find this world's player while it ticks. The value is not put back,
    // so afterwards it names the last world that had a player.
    currentWorld = worlds[w];
    worldPlayers[w]->Tick(tickFlags);
  }
  for (i32 i = 0; i < scriptUnits.GetSize(); ++i) {
    CObjectBase* unit = scriptUnits[i].Get();
    // A missing keep flag counts as 0. Units kept on purpose stay referenced even when inactive.
    const bool keep = i < scriptUnitKeep.GetSize() && scriptUnitKeep[i] != 0;
    if (unit && !keep && (unit->flags & kFlagActive) == 0) scriptUnits[i].Release();
  }
  TickCountdowns();
  if (catalog) catalog->Update(tickFlags);
  return 1;
}

void CGlobalPlayer::TickCountdowns() {
  // The decrement tests for 0 in the same step, so a position is cleared once, on the tick its
  // time runs out; entries already at 0 are left alone.
  for (i32 i = 0; i < kAlertPositions; ++i)
    if (alertCountdowns[i] > 0 && --alertCountdowns[i] == 0)
      alertPositions[i] = CMapPos{0, 0, kNoAlertLayer};
  // Bits ending on the same tick are collected, so the world players get the new mask in one copy.
  u16 ended = 0;
  for (i32 p = 0; p < 16; ++p)
    if (spyCountdowns[p] > 0 && --spyCountdowns[p] == 0) ended = u16(ended | (1u << p));
  if (ended) SetSpiedBy(u16(spiedByMask & ~ended));
}

void IGlobalPlayerTicks::Tick(CGlobalPlayer& globalPlayer, u32 tickFlags) {
  globalPlayer.Tick(tickFlags);
}

void CGlobalPlayer::AfterLoad() {
  for (CPlayer* player : worldPlayers)
    if (player) player->RestoreAfterLoad();
}

i32 CGlobalPlayer::RecordAlertPosition(const CMapPos& pos) {
  // Only the latest entry is compared: a repeat of it is not stored, but the sequence A, B, A
  // fills all three places.
  const i32 previous = alertIndex == 0 ? kAlertPositions - 1 : alertIndex - 1;
  if (alertPositions[previous] == pos) return alertIndex;
  alertPositions[alertIndex] = pos;
  // At 20 ticks a second this comes to 600.
  alertCountdowns[alertIndex] = i32(kAlertSeconds * playerSession->TickRate());
  alertIndex = (alertIndex + 1) % kAlertPositions;
  return alertIndex == 0 ? 1 : 0;
}

void CGlobalPlayer::SetScriptData(i32 index, i32 newValue) {
  if (index < 0 || index > kMaxScriptIndex) return;
  // Only writing grows the array. Reading past its end gives 0.
  if (index >= scriptData.GetSize()) scriptData.SetSize(index + 1);
  scriptData[index] = u32(newValue);
}

i32 CGlobalPlayer::GetScriptData(i32 index) const {
  return index >= 0 && index < scriptData.GetSize() ? i32(scriptData[index]) : 0;
}

void CGlobalPlayer::SetScriptUnit(i32 index, CGeneric* unit, i32 keep) {
  if (index < 0 || index > kMaxScriptIndex) return;
  if (index >= scriptUnits.GetSize()) {
    scriptUnits.SetSize(index + 1);
    // Grown together, so that a unit and its keep flag share one index.
    scriptUnitKeep.SetSize(index + 1);
  }
  // All bits of kClassUnit must be present, so a class id that adds further bits still passes.
  const bool isUnit = unit && (unit->GetClassId() & kClassUnit) == kClassUnit;
  // Anything else leaves the slot as it was.
  if (isUnit && (unit->IsActive() || keep != 0)) {
    scriptUnits[index].Reset(unit);
    scriptUnitKeep[index] = u32(keep);
  }
}

CGeneric* CGlobalPlayer::GetScriptUnit(i32 index) {
  if (index < 0 || index >= scriptUnits.GetSize()) return nullptr;
  CObjectBase* unit = scriptUnits[index].Get();
  const bool keep = index < scriptUnitKeep.GetSize() && scriptUnitKeep[index] != 0;
  // The same rule as in Tick, applied again because the unit may have become inactive since then.
  if (unit && !keep && (unit->flags & kFlagActive) == 0) scriptUnits[index].Release();
  return dynamic_cast<CGeneric*>(scriptUnits[index].Get());
}

void CGlobalPlayer::SetTransportPermission(i32 from, i32 to, i32 allowed) {
  if (IsWorldIndex(from) && IsWorldIndex(to)) transportPermissions[from][to] = allowed;
}

i32 CGlobalPlayer::IsTransportAllowed(i32 from, i32 to) const {
  // A world without an entry in the table allows no transport, whatever the stored permission
  // says.
  if (!IsWorldIndex(from) || !IsWorldIndex(to) || !worlds[from] || !worlds[to]) return 0;
  return transportPermissions[from][to];
}

void CGlobalPlayer::BindAIValue(u32* aiValue) {
  CPlayer* first = worldPlayers[0];
  if (first && first->GetAIPlayer()) first->GetAIPlayer()->BindValue(aiValue);
}

void CGlobalPlayer::AttachAIScript(CScriptInstance* instance) {
  CPlayer* first = worldPlayers[0];
  if (first && first->GetAIPlayer())
    first->GetAIPlayer()->AttachScript(instance);
  else
    delete instance;
}

void CGlobalPlayer::SetDisplayValues(const u8 id[16]) {
  for (i32 i = 0; i < 16; ++i) emblemId[i] = id[i];
}

void CGlobalPlayer::GetDisplayValues(u8 out[16]) const {
  for (i32 i = 0; i < 16; ++i) out[i] = emblemId[i];
}

void CGlobalPlayer::AddResearch(i32 research) {
  technology->AddResearch(research);
  for (CPlayer* player : worldPlayers)
    if (player) player->OnResearchAdded(research, 0);
  if (catalog) catalog->InvalidateResearchValues();
}

void CGlobalPlayer::CopyTechnologyFrom(const CGlobalPlayer* other) {
  if (other && other != this && other->race == race) technology->CopyFrom(other->technology);
}

void CGlobalPlayer::MarkWorldBlocks(const CLevel* world, i32 reveal) {
  ::MarkWorldBlocks(playerBit, world, reveal);
}

i32 CGlobalPlayer::RevealBlock(i32 bx, i32 by, i32 layer) {
  // Hands over the whole team and those spying on this slot, where MarkWorldBlocks above uses the
  // own bit alone.
  return RevealBlockFor(friendMask, spiedByMask, bx, by, layer);
}

void CGlobalPlayer::RevealWorld(const CLevel* world, i32 layer) {
  RevealWorldFor(friendMask, spiedByMask, world, layer);
}

void GetPlayerDisplayName(CWideString& name, i32 race) {
  if (!name.IsEmpty()) return;
  const CRecordEntry* record = GetRaceRecord(race);
  // A race without a record or a name leaves the name empty.
  const char* raceName = record ? record->GetString(kValueRaceName) : nullptr;
  if (!raceName) return;
  // The joined string is a temporary that lives until the statement ends, long enough for
  // Translate to read it.
  name = Translate((std::string("translatePlayerName") + raceName).c_str());
}

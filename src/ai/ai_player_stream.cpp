// CAIPlayer's saved-game form: its fields in the order of the save, and the mends a load
// makes to values that would break the think.
#include "ai/ai_player.h"

#include "core/archive_stream.h"
#include "core/stream.h"
#include "core/transfer.h"
#include "gamedata/class_ids.h"
#include "gamedata/parameter_streams.h"
#include "players/player.h"
#include "script/script_instance.h"

namespace {

// Saves and restores a computer player through one field list that serves both directions, so the
// order of its calls is the layout of the save. Save writes that form and then the script
// instance. Load reads them back in the same order, and between the two it mends the attack period
// and the enemy number and attaches a null script. Object references go through a helper that lets
// go of the old object before reading the new one.
void TransferRef(CTransfer& t, CObjectRef<>& ref, u32 classPath) {
  if (t.IsReading()) {
    ref.Release();
    LoadCheckedObjectRef(t.Stream(), ref, classPath);
  } else {
    SaveObjectRef(t.Stream(), ref);
  }
}

// A field added, dropped or moved here changes reading and writing alike, but forms already saved
// no longer line up with the list.
void TransferAIPlayer(CTransfer& t, CAIPlayer& ai) {
  t.U32(ai.reservedCellsCurrent).U32(ai.plannedCellsCurrent);
  t.Nested(ai.quadList).Nested(ai.constructionPlan).Nested(ai.startedConstructions);
  t.Nested(ai.orderedRecords);
  t.Ref(ai.player, kClassPlayer);
  // The loop stores no count of its own, so the number of pools is part of the layout; the group
  // lists further down work the same way.
  for (CAIUnitPool& pool : ai.unitsByCategory) t.Nested(pool);
  t.Nested(ai.typeTable).Nested(ai.typeClasses);
  t.U32(ai.productionMode).U32(ai.developmentLevel).U32(ai.plannerCounter);
  t.U32(ai.advancedProduction);
  t.Nested(ai.enemyBuildings).Nested(ai.siteDistances);
  t.Position(ai.homePosition).Position(ai.gatheringPosition);
  t.U32(ai.wordF).U32(ai.productionFrequency).U32(ai.wordC);
  t.U32(ai.deliveryX).U32(ai.deliveryY);
  // A, C, B, D: the save has the middle two the other way round.
  t.U32(ai.scriptParameters[0]).U32(ai.scriptParameters[2]);
  t.U32(ai.scriptParameters[1]).U32(ai.scriptParameters[3]);
  t.U32(ai.wordG).U32(ai.enemyPlayer);
  t.Nested(ai.assemblePoints).Nested(ai.guardPoints).Nested(ai.quarterPoints);
  t.Nested(ai.avoidPoints);
  t.U32(ai.featureWord).U32(ai.featureWord2).U32(ai.featureWord3);
  t.U32(ai.firstStrikeCounter).U32(ai.secondStrikeCounter).U32(ai.loneSoldierTimer);
  TransferRef(t, ai.loneSoldier, kClassHuman);
  t.Nested(ai.requestQueue).Nested(ai.objectPairs).Nested(ai.strikeTargets);
  for (CAIGroupList& list : ai.groupLists) t.Nested(list);
  t.Nested(ai.siteList).Nested(ai.productionPoints).Nested(ai.specialBuildings);
  t.Nested(ai.reservedCells).Nested(ai.plannedFootprints);
  t.U32(ai.scriptParameterE).U32(ai.forceSize);
  t.U32(ai.replanRequest).U32(ai.wordD).U32(ai.ownSites).U32(ai.freeSites).U32(ai.enemySites);
  t.U32(ai.ownProductionPoints).U32(ai.freeProductionPoints).U32(ai.enemyProductionPoints);
  t.Position(ai.productionPointTarget);
  t.U32(ai.wordH).Nested(ai.scriptObjects).Nested(ai.scriptNumbers);
  t.U32s(ai.reservedWords).U32(ai.attackPeriod);
  for (i32& slot : ai.keyBuildings) TransferRecordId(t, slot);
}

}  // namespace

bool CAIPlayer::Save(CStream& stream) {
  WriteForm(stream, *this, TransferAIPlayer);
  return CScriptInstance::Save(stream, scriptInstance);
}

bool CAIPlayer::Load(CStream& stream) {
  ReadForm(stream, *this, TransferAIPlayer);
  // The period divides the world tick; an enemy number indexes the slot table.
  if (attackPeriod <= kMinAttackPeriod) attackPeriod = kMinAttackPeriod;
  // Accepts -1 to 15: a loaded 15 stays, while 16 or -2 becomes -1.
  if (enemyPlayer < -1 || enemyPlayer > 15) enemyPlayer = -1;
  AttachScript(nullptr);
  // The script is read last because Save writes it last. Its owner comes from player, which the
  // form has just restored, so this cannot move ahead of ReadForm.
  return CScriptInstance::Load(stream, scriptInstance, ScriptOwnerOf(player));
}

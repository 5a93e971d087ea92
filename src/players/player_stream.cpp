// The player's saved-game form: its members in declaration order, object links as references
// of the archive stream.
#include "core/archive_stream.h"
#include "core/stream.h"
#include "core/transfer.h"
#include "gamedata/class_ids.h"
#include "gamedata/level.h"
#include "gamedata/parameter_streams.h"
#include "players/global_player.h"
#include "players/player.h"
#include "players/player_containers_lists.h"

namespace {

// A chain longer than this is damage: the building types of one parameter set are fewer.
constexpr u32 kMaxBuildingNumberNodes = 65535;

// The order of the three words is part of the saved form, for writing and reading alike.
void TransferLimit(CTransfer& t, CPlayerLimit& limit) {
  t.U32(limit.enabled).U32(limit.limit).U32(limit.count);
}

// A chain of nodes, each followed by whether another comes.
void TransferBuildingNumbers(CTransfer& t, CPlayer& p) {
  // When reading, the old chain goes first; the flag below then starts at 0 and is replaced by the
  // stored one.
  if (t.IsReading()) p.buildingNumbers.Clear();
  u32 more = p.buildingNumbers.IsEmpty() ? 0 : 1;
  // Two nodes are stored as 1, node, 1, node, 0, and an empty chain as a single 0.
  t.U32(more);
  CBuildingNumbers* node = p.buildingNumbers.GetFirst();
  for (u32 nodes = 0; more != 0 && t.IsGood(); ++nodes) {
    if (t.IsReading()) {
      // Checked before the append, so a damaged file cannot grow the chain beyond the limit.
      if (nodes == kMaxBuildingNumberNodes) {
        t.Stream().SetState(kStreamFailed);
        break;
      }
      node = p.buildingNumbers.Append();
    }
    TransferRecordId(t, node->recordId);
    t.Nested(node->numbers);
    // When reading, the node just appended has no successor yet, so the stored flag decides
    // whether the loop goes on and the next pass appends its own node.
    more = node->next ? 1 : 0;
    t.U32(more);
    node = node->next;
  }
}

// A computer player read back belongs to this player alone.
void TransferComputerPlayer(CTransfer& t, CPlayer& p) {
  CComputerPlayer* ai = p.aiPlayer.Get();
  // The player's old computer player is let go before the stored reference is read.
  if (t.IsReading()) p.aiPlayer.Release();
  t.Ref(ai, kClassAIPlayer);
  if (!t.IsReading() || !ai) return;
  // The computer player names its own player; another player's must not be released twice.
  if (ai->player && ai->player != &p) {
    t.Stream().SetState(kStreamFailed);
    return;
  }
  // Set even when the stored link was empty, so the computer player and its player name each other
  // before ownership is taken.
  ai->player = &p;
  p.aiPlayer.Attach(ai);
}

// One function serves both directions, so the sequence of calls is the saved format: moving,
// adding or dropping a field makes existing saves unreadable. Checks that apply to reading alone
// are guarded by IsReading.
void TransferPlayer(CTransfer& t, CPlayer& p) {
  t.Ref(p.globalPlayer, kClassGlobalPlayer).Ref(p.world, kClassLevel).U32(p.worldIndex);
  // Valid values run from -1 to kWorldCount - 1. A bad one is replaced as well as failing the
  // stream, so that no later code indexes with it.
  if (t.IsReading() && (p.worldIndex < -1 || p.worldIndex >= kWorldCount)) {
    p.worldIndex = -1;
    t.Stream().SetState(kStreamFailed);
  }
  t.Ref(p.gameInterface, 0);
  // The link is stored on the player's side, and the interface is told here who names it.
  if (t.IsReading() && p.gameInterface) p.gameInterface->OnNamedBy(&p);
  t.U16(p.playerBit).U32(p.playerNumber).U16(p.friendMask).U16(p.spiedByMask);
  if (t.IsReading()) {
    // Accepts 0 to 15; anything else becomes 0 and fails the stream.
    if (p.playerNumber < 0 || p.playerNumber >= 16) {
      p.playerNumber = 0;
      t.Stream().SetState(kStreamFailed);
    }
    // Not stored, but derived again from the checked player number.
    p.iffNumber = u32(p.playerNumber);
  }
  t.U8(p.worldFlag);
  // The lists carry no tag in the stream, so this order must stay the same for saving and loading.
  for (CObjectList* list : {&p.buildings, &p.kindSevenBuildings, &p.tickList, &p.units,
                            &p.supplyUnits, &p.buildRobots, &p.trains})
    TransferObjectList(t, *list);
  TransferBuildingNumbers(t, p);
  t.Nested(p.talkEvents).U32(p.lastTalkTick).Nested(p.queuedTalkEvents);
  t.Nested(p.waitingSupplyRequests).U32(p.ordersPending).Nested(p.orderQueue);
  TransferComputerPlayer(t, p);
  t.U32(p.statisticsEnabled).Nested(p.statistics).U32(p.buildingPickCounter);
  t.Nested(p.disabledCommands).U32(p.buildRadius).Nested(p.strikes).Nested(p.strikeSupplies);
  t.U32(p.strikeSupplyCounter).U32(p.money).U32(p.bankCapacity);
  t.U32(p.bankStored).U32(p.capacityTotal).U32(p.nextStorage).U32(p.nextSpendStorage);
  for (CPlayerLimit* limit : {&p.militaryUnitsLimit, &p.civilUnitsLimit,
                              &p.militaryBuildingsLimit, &p.civilBuildingsLimit})
    TransferLimit(t, *limit);
  t.Nested(p.typeCountLimits);
  if (t.IsReading())
    p.buildingTypeCounts.LoadCounts(t.Stream());
  else
    p.buildingTypeCounts.SaveCounts(t.Stream());
  t.Nested(p.storageBuildings).Nested(p.productionPoints).U32(p.activeProductionPoint);
  t.Nested(p.assemblyPoint).U32(p.purchaseCounter).Nested(p.productionQueues);
  t.Nested(p.prototypes).Nested(p.deliveries).Nested(p.objectJobs).U32(p.objectJobCounter);
  t.Nested(p.standingOrders).Nested(p.standingOrderCommands);
  t.U32(p.requiresBuildings).U32(p.unitsRecyclePercent).U32(p.buildingsRecyclePercent);
  t.Nested(p.objectsAwaitingDelivery);
}

}  // namespace

// False comes only from the base part. A stream that is no object archive is reported through its
// state while the result is still true, so callers must look at both.
bool CPlayer::Save(CStream& stream) {
  CArchiveStream* archive = AsArchiveStream(stream);
  if (!CFlagObject::Save(stream)) return false;
  if (!archive) {
    stream.SetState(kStreamFailed);
    return true;
  }
  WriteForm(stream, *this, TransferPlayer);
  return true;
}

// Reads the base part before the form, in the order Save wrote them, and reports a wrong kind of
// stream in the same way.
bool CPlayer::Load(CStream& stream) {
  CArchiveStream* archive = AsArchiveStream(stream);
  if (!CFlagObject::Load(stream)) return false;
  if (!archive) {
    stream.SetState(kStreamFailed);
    return true;
  }
  ReadForm(stream, *this, TransferPlayer);
  return true;
}

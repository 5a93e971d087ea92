// The player's saved-game form: its members in declaration order, object links as references
// of the archive stream.
#include "core/archive_stream.h"
#include "core/stream.h"
#include "gamedata/class_ids.h"
#include "gamedata/level.h"
#include "gamedata/parameter_streams.h"
#include "players/global_player.h"
#include "players/player.h"

namespace {

// A chain longer than this is damage: the building types of one parameter set are fewer.
constexpr u32 kMaxBuildingNumberNodes = 65535;

void SaveLimit(CStream& stream, const CPlayerLimit& limit) {
  stream.WriteU32(limit.enabled).WriteI32(limit.limit).WriteI32(limit.count);
}

void LoadLimit(CStream& stream, CPlayerLimit& limit) {
  stream.ReadU32(limit.enabled).ReadI32(limit.limit).ReadI32(limit.count);
}

void SaveMember(CStream& stream, CSerializable& member) {
  if (!member.Save(stream)) stream.SetState(kStreamFailed);
}

void LoadMember(CStream& stream, CSerializable& member) {
  if (!member.Load(stream)) stream.SetState(kStreamFailed);
}

}  // namespace

bool CPlayer::Save(CStream& stream) {
  CArchiveStream* archive = AsArchiveStream(stream);
  if (!CFlagObject::Save(stream)) return false;
  if (!archive) {
    stream.SetState(kStreamFailed);
    return true;
  }
  archive->WriteObjectRef(globalPlayer);
  archive->WriteObjectRef(world);
  stream.WriteI32(worldIndex);
  archive->WriteObjectRef(gameInterface);
  stream.WriteU16(playerBit).WriteI32(playerNumber).WriteU16(friendMask).WriteU16(spiedByMask);
  stream.WriteU8(worldFlag);
  for (CObjectList list : {buildings, kindSevenBuildings, tickList, units, supplyUnits,
                           buildRobots, trains})
    SaveObjectList(stream, list);
  stream.WriteU32(buildingNumbers.IsEmpty() ? 0 : 1);
  for (CBuildingNumbers* node = buildingNumbers.GetFirst(); node; node = node->next) {
    WriteRecordId(stream, node->recordId);
    SaveMember(stream, node->numbers);
    stream.WriteU32(node->next ? 1 : 0);
  }
  SaveMember(stream, talkEvents);
  stream.WriteU32(lastTalkTick);
  SaveMember(stream, queuedTalkEvents);
  SaveMember(stream, waitingSupplyRequests);
  stream.WriteU32(ordersPending);
  SaveMember(stream, orderQueue);
  archive->WriteObjectRef(aiPlayer.Get());
  stream.WriteU32(statisticsEnabled);
  if (!statistics.Save(stream)) stream.SetState(kStreamFailed);
  stream.WriteI32(buildingPickCounter);
  SaveMember(stream, disabledCommands);
  stream.WriteI32(buildRadius);
  SaveMember(stream, strikes);
  SaveMember(stream, strikeSupplies);
  stream.WriteI32(strikeSupplyCounter).WriteI32(money).WriteI32(bankCapacity);
  stream.WriteI32(bankStored).WriteI32(capacityTotal).WriteI32(nextStorage);
  stream.WriteI32(nextSpendStorage);
  for (const CPlayerLimit* limit : {&militaryUnitsLimit, &civilUnitsLimit,
                                    &militaryBuildingsLimit, &civilBuildingsLimit})
    SaveLimit(stream, *limit);
  SaveMember(stream, typeCountLimits);
  buildingTypeCounts.SaveCounts(stream);
  SaveMember(stream, storageBuildings);
  SaveMember(stream, productionPoints);
  stream.WriteI32(activeProductionPoint);
  if (!assemblyPoint.Save(stream)) stream.SetState(kStreamFailed);
  stream.WriteI32(purchaseCounter);
  SaveMember(stream, productionQueues);
  SaveMember(stream, prototypes);
  SaveMember(stream, deliveries);
  SaveMember(stream, objectJobs);
  stream.WriteI32(objectJobCounter);
  SaveMember(stream, standingOrders);
  SaveMember(stream, standingOrderCommands);
  stream.WriteU32(requiresBuildings).WriteI32(unitsRecyclePercent);
  stream.WriteI32(buildingsRecyclePercent);
  SaveMember(stream, objectsAwaitingDelivery);
  return true;
}

bool CPlayer::LoadBuildingNumbers(CStream& stream) {
  buildingNumbers.Clear();
  u32 more = 0;
  stream.ReadU32(more);
  for (u32 nodes = 0; more != 0 && stream.IsGood(); ++nodes) {
    if (nodes == kMaxBuildingNumberNodes) {
      stream.SetState(kStreamFailed);
      break;
    }
    CBuildingNumbers* node = buildingNumbers.Append();
    ReadRecordId(stream, node->recordId);
    LoadMember(stream, node->numbers);
    more = 0;
    stream.ReadU32(more);
  }
  return stream.IsGood();
}

bool CPlayer::Load(CStream& stream) {
  CArchiveStream* archive = AsArchiveStream(stream);
  if (!CFlagObject::Load(stream)) return false;
  if (!archive) {
    stream.SetState(kStreamFailed);
    return true;
  }
  globalPlayer = ReadObjectAs<CGlobalPlayer>(*archive, kClassGlobalPlayer);
  world = ReadObjectAs<CLevel>(*archive, kClassLevel);
  stream.ReadI32(worldIndex);
  if (worldIndex < -1 || worldIndex >= kWorldCount) {
    worldIndex = -1;
    stream.SetState(kStreamFailed);
  }
  gameInterface = ReadObjectAs<CPlayerInterface>(*archive, 0);
  stream.ReadU16(playerBit).ReadI32(playerNumber).ReadU16(friendMask).ReadU16(spiedByMask);
  if (playerNumber < 0 || playerNumber >= 16) {
    playerNumber = 0;
    stream.SetState(kStreamFailed);
  }
  iffNumber = u32(playerNumber);
  stream.ReadU8(worldFlag);
  for (CObjectList* list : {&buildings, &kindSevenBuildings, &tickList, &units, &supplyUnits,
                            &buildRobots, &trains})
    LoadObjectList(stream, *list);
  LoadBuildingNumbers(stream);
  LoadMember(stream, talkEvents);
  stream.ReadU32(lastTalkTick);
  LoadMember(stream, queuedTalkEvents);
  LoadMember(stream, waitingSupplyRequests);
  stream.ReadU32(ordersPending);
  LoadMember(stream, orderQueue);
  aiPlayer.Release();
  CComputerPlayer* loadedAI = ReadObjectAs<CComputerPlayer>(*archive, kClassAIPlayer);
  if (loadedAI && !loadedAI->player) {
    loadedAI->player = this;
    aiPlayer.Attach(loadedAI);
  } else if (loadedAI) {
    stream.SetState(kStreamFailed);  // another player's: it must not be released twice
  }
  stream.ReadU32(statisticsEnabled);
  if (!statistics.Load(stream)) stream.SetState(kStreamFailed);
  stream.ReadI32(buildingPickCounter);
  LoadMember(stream, disabledCommands);
  stream.ReadI32(buildRadius);
  LoadMember(stream, strikes);
  LoadMember(stream, strikeSupplies);
  stream.ReadI32(strikeSupplyCounter).ReadI32(money).ReadI32(bankCapacity);
  stream.ReadI32(bankStored).ReadI32(capacityTotal).ReadI32(nextStorage);
  stream.ReadI32(nextSpendStorage);
  for (CPlayerLimit* limit : {&militaryUnitsLimit, &civilUnitsLimit, &militaryBuildingsLimit,
                              &civilBuildingsLimit})
    LoadLimit(stream, *limit);
  LoadMember(stream, typeCountLimits);
  buildingTypeCounts.LoadCounts(stream);
  LoadMember(stream, storageBuildings);
  LoadMember(stream, productionPoints);
  stream.ReadI32(activeProductionPoint);
  if (!assemblyPoint.Load(stream)) stream.SetState(kStreamFailed);
  stream.ReadI32(purchaseCounter);
  LoadMember(stream, productionQueues);
  LoadMember(stream, prototypes);
  LoadMember(stream, deliveries);
  LoadMember(stream, objectJobs);
  stream.ReadI32(objectJobCounter);
  LoadMember(stream, standingOrders);
  LoadMember(stream, standingOrderCommands);
  stream.ReadU32(requiresBuildings).ReadI32(unitsRecyclePercent);
  stream.ReadI32(buildingsRecyclePercent);
  LoadMember(stream, objectsAwaitingDelivery);
  return true;
}

// Construction sites: the scaffold, the instalments and the placing of the finished object.
#include "buildings/passives/construction_site.h"

#include <algorithm>

#include "buildings/building_player_links.h"
#include "effects/effect.h"
#include "buildings/passives/passive_cells.h"
#include "core/archive_stream.h"
#include "gamedata/record_values.h"
#include "objects/object_mesh.h"
#include "objects/object_owner.h"

namespace {

constexpr i32 kScaffoldTrack = 1;
constexpr i32 kBuildTrack = 2;
constexpr i32 kScaffoldFrame = 0;
constexpr i32 kBuildFrame = 1;
// The same start and completion events as frames raise.
constexpr u8 kFlagStarted = 0x02;
constexpr u8 kFlagCompleted = 0x04;
constexpr u8 kFlagBuilding = 0x20;
constexpr i32 kLastInstalmentTicks = 19;
constexpr i32 kLowMaterialsTalk = 1;

i32 TrackFrames(const CGeneric& object, i32 track) {
  const CObjectMesh* mesh = object.GetMesh(0);
  const i32 count = mesh ? mesh->GetTrackFrameCount(track) : 1;
  return count == 0 ? 1 : count;
}

}  // namespace

void CConstructionSite::StartConstruction(CPassive* object) {
  builtObject.Reset(object);
  buildTicks = object ? i32(RecordValue(*object, kValueBuildTime)) : 0;
  buildTicksLeft = buildTicks;
  state = kSiteScaffoldRising;
  extraValues[kScaffoldFrame] = 0;
  extraValues[kBuildFrame] = 0;
  SetFlagByteStamped(kFlagStarted);
  paymentCountdown = 0;
  paid = 0;
  totalCost = object ? i32(RecordValue(*object, kValuePrice)) : 0;
  const u32 instalments = u32(buildTicks) / kSitePaymentInterval;
  // Under 20 build ticks there is one instalment: the whole price, as frames take it.
  if (buildTicks == 0)
    instalment = 0;
  else if (instalments == 0)
    instalment = totalCost;
  else
    instalment = i32(u32(totalCost) / instalments + 1);
}

i32 CConstructionSite::PlaceAtCell(i32 x, i32 y, i32 level, u8 direction, i32 placeFlags) {
  CMapObject::PlaceAtCell(x, y, level, direction, placeFlags);
  if (IsBridge())
    position.z = u16(bridgeZ);
  else
    position.z = u16(level << 13 | (level == 0 ? passive_cells::Altitude(x, y) : kEmptyGroundHeight));
  if (placeFlags & 1) MarkCells(kOccupancyStructure, -1, -1, -1, -1);
  if (GetPassiveFlags() & kPassiveConnecting) UpdateConnectedNeighbours();
  return 1;
}

void CConstructionSite::Remove(i32 reason, CObjectOwner* killer) {
  CObjectRef<CConstructionSite> hold(this);
  const bool objectOwnsCells = !builtObject || builtObject->IsInBlockGrid();
  const bool placed = IsInBlockGrid();
  CMapObject::Remove(reason, killer);
  // Once the object stands on the map the cells are its own.
  if (placed) MarkSiteCells(0, -1, -1, -1, -1, objectOwnsCells ? 1 : 0);
}

void CConstructionSite::ReleaseLinks(i32 reason) {
  CPassive::ReleaseLinks(reason);
  builtObject.Release();
}

i32 CConstructionSite::Tick(u32 tickFlags) {
  CGeneric::Tick(tickFlags);
  if (GetPassiveFlags() & kPassiveNightLight) UpdateNightLight(*this);
  switch (state) {
    case kSiteScaffoldRising:
      RaiseScaffold();
      break;
    case kSiteBuilding:
      BuildStep();
      break;
    default: {
      const i32 frame = i32(extraValues[kScaffoldFrame]) - 1;
      if (frame < 0)
        Remove(0, nullptr);
      else
        extraValues[kScaffoldFrame] = u16(frame);
      break;
    }
  }
  return 1;
}

void CConstructionSite::RaiseScaffold() {
  const i32 frame = i32(extraValues[kScaffoldFrame]) + 1;
  const i32 effectId = i32(RecordValue(*this, kValuePassiveAttachedEffect));
  if (frame == 1 && effectId != -1) {
    CEffect::Spawn(effectId, visibleMask, position, angles);
  }
  if (frame >= TrackFrames(*this, kScaffoldTrack)) {
    state = kSiteBuilding;
    SetFlagByte(kFlagBuilding);
    return;
  }
  extraValues[kScaffoldFrame] = u16(frame);
}

bool CConstructionSite::Pay(i32 amount) {
  const i32 money = GetMoney(player);
  if (money < amount) {
    paid += SpendBuildingMoney(player, money);
    waitingForMoney = 1;
    player->PlayTalkEvent(kLowMaterialsTalk, 0);
    return false;
  }
  waitingForMoney = 0;
  paid += SpendBuildingMoney(player, amount);
  return true;
}

void CConstructionSite::BuildStep() {
  const i32 due = paymentCountdown;
  paymentCountdown = due - 1;
  if (due < 1) {
    paymentCountdown = kSitePaymentInterval;
    if (paid < totalCost) {
      // Nobody to pay: the site waits for a player.
      if (!player) {
        waitingForMoney = 1;
        return;
      }
      if (!Pay(std::min(instalment, totalCost - paid))) return;
      if (buildTicksLeft < kLastInstalmentTicks && paid < totalCost && !Pay(totalCost - paid)) return;
    } else {
      waitingForMoney = 0;
    }
  } else if (waitingForMoney == 1) {
    return;
  }
  --buildTicksLeft;
  const i64 frames = TrackFrames(*this, kBuildTrack);
  const i64 frame = buildTicks <= 0 ? 0 : i64(buildTicks - buildTicksLeft) * (frames - 1) / buildTicks;
  if (frame >= 0 && frame < frames) extraValues[kBuildFrame] = u16(frame);
  if (buildTicksLeft >= 1) return;
  if (paid >= totalCost)
    Finish();
  else
    buildTicksLeft = 0;
}

void CConstructionSite::Finish() {
  if (builtObject) {
    builtObject->SetVisibleMask(visibleMask);
    if (IsBridge())
      builtObject->PlaceBridge(GetCellX(), GetCellY(), angles.values[0], u16(bridgeZ), bridgeSide);
    else
      builtObject->PlaceAtCell(GetCellX(), GetCellY(), GetLevel(), angles.values[0], 1);
  }
  state = kSiteFinished;
  extraValues[kBuildFrame] = 0;
  ClearFlagByte(kFlagBuilding);
  SetFlagByteStamped(kFlagCompleted);
}

bool CConstructionSite::Save(CStream& stream) {
  if (!CPassive::Save(stream)) return false;
  CArchiveStream* archive = AsArchiveStream(stream);
  if (!archive) {
    stream.SetState(kStreamFailed);
    return true;
  }
  archive->WriteObjectRef(player);
  archive->WriteObjectRef(builtObject.Get());
  stream.WriteU32(u32(buildTicksLeft)).WriteU32(u32(buildTicks)).WriteU8(state);
  stream.WriteU32(u32(paymentCountdown)).WriteU32(waitingForMoney).WriteU32(u32(instalment));
  stream.WriteU32(u32(paid)).WriteU32(u32(totalCost)).WriteU32(u32(bridgeZ)).WriteU8(u8(bridgeSide));
  return true;
}

bool CConstructionSite::Load(CStream& stream) {
  if (!CPassive::Load(stream)) return false;
  CArchiveStream* archive = AsArchiveStream(stream);
  player = nullptr;
  builtObject.Release();
  if (!archive) {
    stream.SetState(kStreamFailed);
    return true;
  }
  CSerializable* payer = nullptr;
  archive->ReadObjectRef(payer, kClassPlayer, &IsObjectOfType<CObjectOwner>);
  player = static_cast<CObjectOwner*>(payer);
  builtObject.Attach(ReadObjectAs<CPassive>(*archive, kClassPassive));
  u32 words[2] = {};
  u32 payment[6] = {};
  u8 side = 0;
  stream.ReadU32(words[0]).ReadU32(words[1]).ReadU8(state);
  for (u32& word : payment) stream.ReadU32(word);
  stream.ReadU8(side);
  buildTicksLeft = i32(words[0]);
  buildTicks = i32(words[1]);
  paymentCountdown = i32(payment[0]);
  waitingForMoney = payment[1];
  instalment = i32(payment[2]);
  paid = i32(payment[3]);
  totalCost = i32(payment[4]);
  bridgeZ = i32(payment[5]);
  bridgeSide = i8(side);
  return true;
}

// Construction sites: the scaffold, the instalments and the placing of the finished object.
#include "buildings/passives/construction_site.h"

#include <algorithm>

#include "buildings/building_player_links.h"
#include "core/transfer.h"
#include "effects/effect.h"
#include "buildings/passives/passive_cells.h"
#include "core/archive_stream.h"
#include "gamedata/record_values.h"
#include "objects/object_mesh.h"
#include "objects/object_owner.h"

namespace {

constexpr i32 kScaffoldTrack = 1;
constexpr i32 kBuildTrack = 2;
// These two index extraValues, unlike the track numbers above, which select the mesh's animation
// tracks.
constexpr i32 kScaffoldFrame = 0;
constexpr i32 kBuildFrame = 1;
// The same start and completion events as frames raise.
constexpr u8 kFlagStarted = 0x02;
constexpr u8 kFlagCompleted = 0x04;
constexpr u8 kFlagBuilding = 0x20;
constexpr i32 kLastInstalmentTicks = 19;
constexpr i32 kLowMaterialsTalk = 1;

// A missing mesh or an empty track counts as one frame, so the scaffold still finishes rising and
// the build frame stays at 0.
i32 TrackFrames(const CGeneric& object, i32 track) {
  const CObjectMesh* mesh = object.GetMesh(0);
  const i32 count = mesh ? mesh->GetTrackFrameCount(track) : 1;
  return count == 0 ? 1 : count;
}

// Saving and loading both run through this one list, so its order and widths are the stored
// format.
void TransferSite(CTransfer& t, CConstructionSite& site) {
  t.Ref(site.player, kClassPlayer).Ref(site.builtObject, kClassPassive);
  t.U32(site.buildTicksLeft).U32(site.buildTicks).U8(site.state);
  t.U32(site.paymentCountdown).U32(site.waitingForMoney).U32(site.instalment);
  t.U32(site.paid).U32(site.totalCost).U32(site.bridgeZ).U8(site.bridgeSide);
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
  // A countdown of 0 makes the first building step ask for money at once.
  paymentCountdown = 0;
  paid = 0;
  totalCost = object ? i32(RecordValue(*object, kValuePrice)) : 0;
  // The extra 1 makes up for the rounding down: 200 ticks and a price of 1000 give 10 instalments
  // of 101, and BuildStep trims the last to what is still owed.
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
  // A bridge keeps the height planned for it; other sites take the ground's height on level 0 and
  // a fixed one elsewhere, with the level in the bits from 13 up.
  if (IsBridge())
    position.z = u16(bridgeZ);
  else
    position.z = u16(level << 13 | (level == 0 ? passive_cells::Altitude(x, y) : kEmptyGroundHeight));
  if (placeFlags & 1) MarkCells(kOccupancyStructure, -1, -1, -1, -1);
  if (GetPassiveFlags() & kPassiveConnecting) UpdateConnectedNeighbours();
  return 1;
}

void CConstructionSite::Remove(i32 reason, CObjectOwner* killer) {
  // The reference keeps the site alive through the base call, since its cells are unmarked
  // afterwards. Both flags are read beforehand because removal can change what they test.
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
      // Lowers the scaffold a frame per tick from where RaiseScaffold left it. With 5 frames it
      // starts at 4, reaches 0 after four ticks and the site is removed on the fifth.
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
  // Frame 1 is reached once per site, so the effect is spawned a single time.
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

// The player must not be null. When the money falls short, all of it is still taken and counted in
// paid, and the site is set waiting.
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
    // Reloaded before paying, so after a failed payment the next attempt comes only when the
    // countdown has run out again.
    paymentCountdown = kSitePaymentInterval;
    if (paid < totalCost) {
      // Nobody to pay: the site waits for a player.
      if (!player) {
        waitingForMoney = 1;
        return;
      }
      if (!Pay(std::min(instalment, totalCost - paid))) return;
      // Near the end the whole remainder is demanded at once, which also collects the full price
      // when the build time is 0 and the instalment therefore 0.
      if (buildTicksLeft < kLastInstalmentTicks && paid < totalCost && !Pay(totalCost - paid)) return;
    } else {
      waitingForMoney = 0;
    }
  } else if (waitingForMoney == 1) {
    // While waiting, the countdown goes on but the building ticks stand still.
    return;
  }
  --buildTicksLeft;
  const i64 frames = TrackFrames(*this, kBuildTrack);
  // With 200 ticks, 100 of them left, and 11 frames this gives 100 * 10 / 200 = frame 5.
  const i64 frame = buildTicks <= 0 ? 0 : i64(buildTicks - buildTicksLeft) * (frames - 1) / buildTicks;
  if (frame >= 0 && frame < frames) extraValues[kBuildFrame] = u16(frame);
  if (buildTicksLeft >= 1) return;
  // A site that is not fully paid is held at 0 ticks and finishes only once the price is covered.
  if (paid >= totalCost)
    Finish();
  else
    buildTicksLeft = 0;
}

// Hands the site's visibility, cell and direction to the object. The site itself stays on until
// Tick has lowered the scaffold.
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
  if (!AsArchiveStream(stream)) {
    // The failure is reported through the stream's state, not the return value.
    stream.SetState(kStreamFailed);
    return true;
  }
  WriteForm(stream, *this, TransferSite);
  return true;
}

bool CConstructionSite::Load(CStream& stream) {
  if (!CPassive::Load(stream)) return false;
  // Old links are dropped first, so a stream that cannot be read leaves none behind.
  player = nullptr;
  builtObject.Release();
  if (!AsArchiveStream(stream)) {
    stream.SetState(kStreamFailed);
    return true;
  }
  ReadForm(stream, *this, TransferSite);
  return true;
}

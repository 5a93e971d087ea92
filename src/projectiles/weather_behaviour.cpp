// Weather projectiles and the snow cover of objects.
#include "projectiles/weather_behaviour.h"

#include <utility>

#include "gamedata/block_grid.h"
#include "gamedata/class_ids.h"
#include "gamedata/level.h"
#include "objects/cell_occupancy.h"
#include "objects/object_owner.h"
#include "projectiles/projectile.h"

namespace {

// Holds no state of its own. RegisterWeatherBehaviour hands out its address, which static storage
// keeps valid.
CWeatherBehaviour weatherBehaviourService;

// The weather's player references are taken from any object; only players are credited.
CObjectOwner* AsPlayer(CSerializable* player) {
  // A null reference or an object of another class gives null, so the flight then has no player.
  return player && IsOfClass(player->GetClassId(), kClassPlayer)
             ? static_cast<CObjectOwner*>(player)
             : nullptr;
}

// Both flights are seen by every player.
CProjectile* NewProjectile(i32 recordId, CSerializable* player) {
  CProjectile* projectile = new CProjectile;
  if (!projectile) return nullptr;
  // The caller gets the object with this reference, and the CObjectRef that attaches it gives it
  // up again at the end of the spawn.
  projectile->AddRef();
  projectile->InitFromRecord(recordId);
  projectile->SetVisibleMask(0xFFFF);
  projectile->SetPlayer(AsPlayer(player));
  return projectile;
}

i32 AxisDistance(u16 a, u16 b) { return a > b ? a - b : b - a; }

// Largest + middle / 2 + smallest / 4 of the three axis distances.
i32 OctagonalDistance(const CMapPos& a, const CMapPos& b) {
  // The distances are sorted from large to small before they are weighted. Differences of 300, 400
  // and 100 give 400 + 150 + 25 = 575, without a square root.
  i32 d[3] = {AxisDistance(a.x, b.x), AxisDistance(a.y, b.y),
              AxisDistance(a.Height(), b.Height())};
  for (i32 i = 0; i < 2; ++i)
    for (i32 j = i + 1; j < 3; ++j)
      if (d[j] > d[i]) std::swap(d[i], d[j]);
  return d[0] + d[1] / 2 + d[2] / 4;
}

}  // namespace

void CWeatherBehaviour::SpawnLightning(CLevel&, const CMapPos& position, i32 recordId,
                                       CSerializable* player) {
  const i32 x = position.CellX();
  const i32 y = position.CellY();
  CObjectRef<CMapObject> target;
  // The second search runs only if the first finds nothing, so an object of the first kind is
  // preferred when a cell holds both.
  if (!FindObjectAtCell(1, x, y, 0, target, nullptr)) FindObjectAtCell(8, x, y, 0, target, nullptr);
  CObjectRef<CProjectile> bolt;
  bolt.Attach(NewProjectile(recordId, player));
  if (!bolt) return;
  bolt->Aim(0, 0, 16, nullptr, kNoWeaponCode, 0);
  // The bolt is placed before it is launched, as the launch call passes only the target. 192 as a
  // signed byte is -64, a quarter turn of pitch.
  bolt->SetPosition(position, CByte3{{0, 192, 0}}, 0);
  // With an object in the cell the bolt is bound to it, otherwise it goes to the bare position.
  if (target) {
    bolt->LaunchAt(target.Get(), 0);
  } else {
    bolt->Launch(position);
  }
}

void CWeatherBehaviour::SpawnMeteor(CLevel&, const CMapPos& start, const CMapPos& target,
                                    i32 recordId, CSerializable* player) {
  CObjectRef<CProjectile> meteor;
  meteor.Attach(NewProjectile(recordId, player));
  if (!meteor) return;
  // The range is worked out from this flight's own start and target, where lightning uses a fixed
  // one.
  meteor->Aim(0, 0, OctagonalDistance(start, target), nullptr, kNoWeaponCode, 0);
  meteor->SetPosition(start, CByte3{}, 0);
  meteor->Launch(target);
}

i32 CWeatherBehaviour::UpdateSnowOnObjects(CLevel& level) {
  i32 stillCovered = 0;
  const CCellRect& rect = level.rect;
  // Cover is kept per block, so the level's cell bounds are divided by the block size.
  for (i32 by = rect.y0 / kBlockSize; by < rect.y1 / kBlockSize; ++by) {
    for (i32 bx = rect.x0 / kBlockSize; bx < rect.x1 / kBlockSize; ++bx) {
      const i32 block = BlockIndex(bx, by);
      // Growth per call: a cover of 120 gives 2. Below 50 it is 0, and the objects in the block
      // lose snow instead.
      const i32 n = cellMaps.cover[block] / 50;
      WalkBlockList(block, [&](CObjectBase* entry) {
        const u32 classId = entry->GetClassId();
        if (!IsOfClass(classId, kClassMapObject) || IsOfClass(classId, kClassEffectObject)) return;
        CMapObject* object = static_cast<CMapObject*>(entry);
        // Objects inside a container or on another level than 0 keep the cover they have.
        if (object->container || object->GetLevel() != 0) return;
        const i32 c = object->coverLevel;
        if (n == 0) {
          // Melting takes 3 a call, as in 10, 7, 4, 1, 0. Values under 4 go straight to 0, which
          // also keeps the subtraction from wrapping in a byte.
          if (c < 4) {
            object->SetCoverLevel(0);
          } else {
            object->SetCoverLevel(u8(c - 3));
            stillCovered = 1;
          }
        } else {
          stillCovered = 1;
          // Growth stops at the block's cover: with cover 120 and n = 2, 119 becomes 120. An
          // object with more snow than that drops to the block's value at once.
          object->SetCoverLevel(u8(c + n < cellMaps.cover[block] ? c + n : cellMaps.cover[block]));
        }
      });
    }
  }
  // Zero means that no object met had snow left or was in a block where snow is still growing.
  return stillCovered;
}

void RegisterWeatherBehaviour() { weatherBehaviour.Install(&weatherBehaviourService); }

// The object model asks the session for the tick and the network state, the players for IFF
// numbers and new objects, the sound module for sound packs and the projectiles for who
// fired them.
#include "app/object_links.h"

#include "app/game_session.h"
#include "mesh/mesh_cache.h"
#include "audio/sound_pack.h"
#include "net/net_session.h"
#include "objects/object_services.h"
#include "players/object_creation.h"
#include "players/player.h"
#include "projectiles/projectile.h"

namespace {

// Objects hold their meshes as counted resources; every one of them is a CMesh.
CMesh& AsMesh(CRefCounted* mesh) { return *static_cast<CMesh*>(mesh); }

void ConnectMeshes() {
  objectServices.getMesh = [](const char* name) -> CRefCounted* {
    return CMesh::GetByName(name, -1);
  };
  objectServices.getMeshFrameCount = [](CRefCounted* mesh) -> u32 {
    return AsMesh(mesh).frameCounts[0];
  };
  objectServices.getMeshPoint = [](CRefCounted* mesh, i32 point, u8 direction) {
    i16 at[3];
    AsMesh(mesh).GetSlotPosition(u32(point), direction, at);
    return CMeshPoint{at[0], at[1], at[2]};
  };
  objectServices.getFootprintCode = [](CRefCounted* mesh, i32 quadrant) {
    return AsMesh(mesh).rotatedMasks[quadrant & 3];
  };
  objectServices.getCornerMask = [](CRefCounted* mesh, i32 quadrant) {
    return AsMesh(mesh).rotatedSides[quadrant & 3];
  };
  objectServices.getMeshExtents = [](CRefCounted* mesh, u16 extents[4], u16* height) {
    for (i32 n = 0; n < 4; ++n) extents[n] = AsMesh(mesh).extents[n];
    *height = 0;  // the body height comes with the mesh objects
  };
}

}  // namespace

void ConnectObjectServices() {
  ConnectMeshes();
  objectServices.currentTick = [] { return GameSession().tickCounter; };
  objectServices.isMultiplayerGame = IsMultiplayerGameRunning;
  objectServices.playerIffNumber = [](CObjectBase* player) -> i32 {
    auto* worldPlayer = dynamic_cast<CPlayer*>(player);
    return worldPlayer && worldPlayer->iffNumber < 16 ? i32(worldPlayer->iffNumber) : -1;
  };
  objectServices.createObjectFromRecord = CreateObjectFromRecord;
  objectServices.getSoundPack = [](i32 recordId) -> CRefCounted* {
    return CSoundPack::Get(recordId);
  };
  InstallProjectileServices();
}

// A playable fixture installation written through the virtual file system into its output
// folder: a terrain set without tiles, a flat level and a mission on it whose player 0 has a
// start point. The smoke run and the session tests start their games on it.
#pragma once

#include <string>
#include <vector>

#include "app/game_start.h"
#include "app/logic_thread.h"
#include "objects/object_mesh.h"
#include "platform/types.h"

namespace session_fixture {

// Runs f with the frame semaphore held and stops the logic thread that f may have started
// before it could run a pass, so ticks happen only where the caller asks for them.
template <class F>
auto Still(F&& f) {
  FrameSemaphore().Wait(platform::kInfinite);
  auto result = f();
  SetLogicThreadRunning(false);
  FrameSemaphore().Release();
  return result;
}

// A fresh file system from the settings, the game classes, no terrain set, the loop timing
// reset, reproducible save stamps and the front end: what a session on the fixture needs.
void BeginSession();

// Player 0 the local human, player 1 a computer player with setup value 7, the rest closed.
void FillSetup(CGameSetup& setup, const u8 missionId[16], bool network);

struct MissionShape {
  std::string name = "Smoke";  // Levels\<name>.lnd and Levels\<name>.mis
  std::string title = "Smoke mission";
  i32 width = 64;
  i32 height = 64;
  // A hill, a valley under water and four tiles over the quadrants instead of flat ground.
  bool shaped = false;
};

// The shaped level's ground in 1/256 cell at cell (x, y) of a level of that size.
u16 ShapedGroundHeight(i32 x, i32 y, i32 width, i32 height);

// The environment "Teren1" (Terrains\Teren1.col with a day of keys), the camera settings
// (Interface\Camera.dat) and the light set Interface\Game.ild. False when one could not be
// written.
bool WriteEnvironmentFiles();
inline constexpr const char* kFixtureLightSet = "Interface\\Game.ild";

struct WrittenMission {
  bool ok = false;
  u8 missionId[16] = {};
  u8 levelId[16] = {};
  u8 terrainSetId[16] = {};
};

// The terrain set "Teren1" with the environment "Teren1", written when the file system does
// not know it: tile n for the corner pattern tileKeys[n] (at most 512), none without keys. Its
// GUID in guid. False when it could not be written.
bool WriteTerrainSet(u8 guid[16], const std::vector<u16>& tileKeys = {});

// The same terrain set written whatever the folder already holds, under a new GUID: a writer
// whose files must follow from its input alone (a set written before may hold other tiles, and
// taking its GUID would leave the GUIDs made after it one short).
bool WriteNewTerrainSet(u8 guid[16], const std::vector<u16>& tileKeys);

// The terrain set "Teren1" first when the file system does not know it.
WrittenMission WriteMission(const MissionShape& shape);

// count one-cell map objects of that record (-1: none, which loading refuses) on
// currentWorld, one per cell row by row from its corner; each stays held by its block only.
// The count placed.
i32 PlaceObjects(i32 count, i32 recordId = -1);

// Every mesh name answers a mesh that tells nothing, so records load without mesh files.
class CPlainMeshes final : public IMeshSource {
 public:
  CObjectMesh* GetMesh(const char* name) override;
};

}  // namespace session_fixture

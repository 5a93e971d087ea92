// UpdateSounds: the listener from the camera, the blocks within hearing range in rings outward,
// the requested sounds of the visible objects in them, the rain and wind loops, then the voice
// service.
#include <algorithm>
#include <cmath>
#include <vector>

#include "audio/ambient_loops.h"
#include "audio/music_stream.h"
#include "audio/playing_sounds.h"
#include "audio/sound_blocks.h"
#include "audio/sound_engine.h"
#include "audio/sound_scene.h"
#include "audio/sound_volumes.h"
#include "audio/voice_player.h"
#include "audio/voice_service.h"
#include "gamedata/block_grid.h"
#include "gamedata/cell_maps.h"
#include "gamedata/class_ids.h"
#include "gamedata/level.h"
#include "gamedata/session_state.h"
#include "mesh/camera.h"
#include "mesh/camera_transforms.h"
#include "objects/map_object.h"
#include "objects/owned_object.h"

CServiceSlot<ISoundScene> soundScene("sound scene");

namespace {

constexpr float kTowardLookAt = 0.3f;
constexpr i32 kWeaponSlots = 4;
constexpr i32 kHeightLayerShift = 13;
constexpr u32 kCrewInGunnerSeat = kCrewGunnerSeated;
constexpr u32 kRainBytesPerCell = 16;

struct SoundWalk {
  const CCamera* camera = nullptr;
  u16 mask = 0;
  i32 layer = 0;
  u32 rainSum = 0;
};

// The block lists persist between calls, so the steady state allocates nothing.
std::vector<i32>& BlocksX() {
  static std::vector<i32> blocks;
  return blocks;
}
std::vector<i32>& BlocksY() {
  static std::vector<i32> blocks;
  return blocks;
}

void PlayRequests(CGeneric* soundObject, CGeneric* positionObject, i32 left, i32 right) {
  if (!soundObject) return;
  if (const u8 bits = soundObject->TakeFlagByte()) PlayObjectSounds(soundObject, positionObject, bits, left, right);
}

void VisitObject(CObjectBase* base, SoundWalk& walk) {
  CGeneric* generic = AsGeneric(base);
  CGeneric* visited = generic ? generic->MarkVisited(1) : nullptr;
  if (!visited || !IsOfClass(visited->GetClassId(), kClassMapObject)) return;
  auto* object = static_cast<CMapObject*>(visited);
  if ((object->position.z >> kHeightLayerShift) != walk.layer || !object->IsVisibleTo(walk.mask)) return;
  float leftGain = 0.0f;
  float rightGain = 0.0f;
  ComputeEarVolumesOf(*walk.camera, object->position.x / 256.0f, object->position.y / 256.0f,
                      (object->position.z & kObjectHeightMask) / 256.0f, leftGain, rightGain);
  const i32 left = i32(std::lround(leftGain * 255.0f));
  const i32 right = i32(std::lround(rightGain * 255.0f));
  PlayRequests(object, object, left, right);
  for (i32 slot = 0; slot < kWeaponSlots; ++slot) {
    CGeneric* weapon = object->GetWeapon(slot);
    if (!weapon) continue;
    PlayRequests(weapon, object, left, right);
    PlayRequests(weapon->GetWeapon(0), object, left, right);
  }
  if (!IsOfClass(object->GetClassId(), kClassOwnedObject) ||
      !(static_cast<COwnedObject*>(object)->crewFlags & kCrewInGunnerSeat))
    return;
  for (i32 seat = 0; seat < kCrewSeats; ++seat) PlayRequests(object->GetCrewMember(seat), object, left, right);
}

// Inside a game: places the listener between the camera's eye and what it looks at, plays what
// the visible objects in hearing range ask for, nearest blocks first, and sets the rain and wind
// loops from the cover of the blocks walked.
void ListenInWorld(CLevel& world, const CCamera& camera, u16 mask) {
  const SoundEngineState& engine = SoundEngine();
  soundTrackContext = 2;
  float x = 0.0f, y = 0.0f, eyeHeight = 0.0f;
  GetEyePositionOf(camera, x, y, eyeHeight);
  const CCellRect& rect = world.rect;
  float ground = eyeHeight * 256.0f;
  if (x >= float(rect.x0) && x < float(rect.x1) && y >= float(rect.y0) && y < float(rect.y1) &&
      IsCellOnMap(i32(x), i32(y)))
    ground = float(cellMaps.altitude[CellIndex(i32(x), i32(y))]);
  x += kTowardLookAt * (camera.x - x);
  y += kTowardLookAt * (camera.y - y);
  soundListener.x = x * 256.0f;
  soundListener.y = y * 256.0f;
  soundListener.height = (eyeHeight * 256.0f + ground) / 2.0f;
  soundListener.heading = u8(camera.yawByte);
  const i32 cx = i32(std::lround(x));
  const i32 cy = i32(std::lround(y));
  const i32 radius = engine.hearingRange;
  const SoundBlockWindow window = SoundWindowAround(cx, cy, radius, rect);
  SoundWalk walk;
  walk.camera = &camera;
  walk.mask = mask;
  walk.layer = camera.layer != 0 ? 1 : 0;
  soundListener.viewLayer = walk.layer;
  ListBlocksOutward(window, cx, cy, radius, BlocksX(), BlocksY());
  // An object in several blocks is heard once: pass 1 carries the step this update ends.
  searchPassCounters[1] = engine.soundTimeStep + 1;
  for (size_t k = 0; k < BlocksX().size(); ++k) {
    const i32 block = BlockIndex(BlocksX()[k], BlocksY()[k]);
    WalkBlockList(block, [&](CObjectBase* object) { VisitObject(object, walk); });
    walk.rainSum += u32(cellMaps.cover[block]) * kRainBytesPerCell;
  }
  UpdateAmbientLoops(world, walk.rainSum, window.x0, window.x1, window.y0, window.y1, eyeHeight);
}

}  // namespace

void UpdateSounds() {
  if (SoundEngine().paused) return;
  ++unitSoundCounter;
  soundListener.viewLayer = kListenerOutsideGame;
  CLevel* world = soundScene->CurrentWorld();
  const CCamera* camera = soundScene->CurrentCamera();
  if (sessionState->GameMode() >= kGameModeFrontEnd || !soundScene->HasLocalPlayer() || !world || !camera) {
    // Outside a game the stream may always play: the front end's switch is the menu music's.
    SetStreamEnabled(1);
    if (ambientState.playing) StopAmbientLoops();
  } else {
    ListenInWorld(*world, *camera, soundScene->LocalPlayerMask());
  }
  UpdateVoices();
}

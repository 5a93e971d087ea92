// CCamera::SetPosition: the keep rule, following, the target area, the limits, the height
// smoothing, terrain avoidance and the derived fields.
#include <algorithm>
#include <cmath>

#include "gamedata/level.h"
#include "gamedata/mission_host.h"
#include "gamedata/worlds.h"
#include "mesh/camera.h"
#include "mesh/camera_ground.h"
#include "mesh/camera_settings.h"
#include "objects/map_object.h"

namespace {

constexpr float kMaxFreePitch = 1.55334f;
constexpr float kAvoidanceStep = 0.000174533f;
constexpr float kDirectionToYaw = 0.0245437f;
constexpr u32 kFollowedFlagShown = 1u << 2;
constexpr u32 kFollowedFlagKeep = 1u << 16;
constexpr u32 kClassPlatoonMask = 0x20101;

// Null stands for an index out of range as well as for an empty slot, so callers test the result
// before they read the world's rect.
CLevel* WorldOf(const CCamera& camera) {
  return camera.world >= 0 && camera.world < kWorldCount ? worlds[camera.world] : nullptr;
}

// A qualifying followed object moves the target (and the yaw) and gives the ground height;
// one that does not is let go unless it asks to stay attached.
void FollowObject(CCamera& camera, float& x, float& y, float& yaw, CCameraGround& ground) {
  CGeneric* object = camera.followedObject.Get();
  if (!object) return;
  auto* mapObject = dynamic_cast<CMapObject*>(object);
  const bool shown = (object->flags & kFollowedFlagShown) ||
                     IsOfClass(object->GetClassId(), kClassPlatoonMask);
  if (shown && object->IsActive() && mapObject &&
      mapObject->IsVisibleTo(cameraPlayer->LocalVisionMask())) {
    x = float(object->position.x) / 256.0f;
    y = float(object->position.y) / 256.0f;
    // 0.0245437 is a full turn divided by 256, so a direction of 64 becomes a yaw of about 1.5708,
    // a quarter turn.
    if (camera.followDirection) yaw = float(object->angles.values[0]) * kDirectionToYaw;
    // The mask keeps the low 13 bits of z and drops the layer bits above them: 0x2100 becomes
    // 0x100.
    ground.objectHeight = object->position.z & 0x1FFF;
    return;
  }
  if (!(object->flags & kFollowedFlagKeep)) camera.followedObject.Release();
}

void ClampToTargetArea(const CLevel& world, float& x, float& y) {
  const CCellRect& r = world.rect;
  // The margin narrows the world's rect on both sides: with x0 = 0, x1 = 100 and a border of 8, x
  // may run from 9 to 90 before the mission's rect narrows it further.
  const i32 m = WorldMargin ? world.borderWidth : 0;
  CGameRect play = world.missionHost ? world.missionHost->GetGameRect() : CGameRect{};
  // A right or bottom edge of 0 means no limit on that side, which is also how a world without a
  // mission host is treated.
  if (play.right == 0) play.right = 1000000;
  if (play.bottom == 0) play.bottom = 1000000;
  float xmin = float(std::max(play.left, r.x0 + m + 1));
  float xmax = float(std::min(play.right, r.x1 - 2 - m));
  float ymin = float(std::max(play.top, r.y0 + m + 1));
  float ymax = float(std::min(play.bottom, r.y1 - 2 - m));
  // std::clamp needs its low bound not above its high one, so an area that has closed up shrinks
  // to its middle: 9 and 5 both become 7.
  if (xmax < xmin) xmin = xmax = (xmin + xmax) / 2.0f;
  if (ymax < ymin) ymin = ymax = (ymin + ymax) / 2.0f;
  x = std::clamp(x, xmin, xmax);
  y = std::clamp(y, ymin, ymax);
}

// Every change of pitch goes through here, so that the camera's angle, byte and rotation stay in
// step with the caller's p, cp and sp.
void SetPitchFields(CCamera& camera, float p, float& cp, float& sp) {
  cp = std::cos(p);
  sp = std::sin(p);
  camera.pitch = p;
  camera.pitchByte = i32(p * kAngleToByte) & 255;
  camera.pitchRotation[0] = cp;
  camera.pitchRotation[1] = sp;
  camera.pitchRotation[2] = -sp;
  camera.pitchRotation[3] = cp;
}

// Lowers the pitch by 0.01 degree at a time while the ground hides one of three points on
// the line towards the eye.
void AvoidTerrain(CCamera& camera, const CCameraGround& ground, float& p, float& cp, float& sp) {
  const CCellRect& r = ground.world;
  const float d = camera.distance;
  const float sinYaw = camera.yawRotation[1];
  const float cosYaw = camera.yawRotation[0];
  // Successive corrections move the sample by a hundredth of a degree, mostly within one cell.
  CCameraGroundCell cell;
  // No real cell has these indices, so the first sample inside the map always fetches its corners.
  cell.ci = cell.cj = -1000000;
  // The samples lie at 0.69, 0.79 and 0.89 of the distance from the target to the eye; the next,
  // 0.99, is past the end.
  for (float t = 0.69f * d; t < 0.95f * d; t += 0.1f * d) {
    while (true) {
      const float qx = camera.x - t * sinYaw * sp;
      const float qy = camera.y + t * cosYaw * sp;
      const float qz = camera.height + t * cp;
      const i32 i = i32(qx);
      const i32 j = i32(qy);
      // A sample outside the inner cells of the world is not tested, which also keeps the corner
      // lookup within the rect.
      if (i < r.x0 + 1 || i > r.x1 - 2 || j < r.y0 + 1 || j > r.y1 - 2) break;
      if (i != cell.ci || j != cell.cj) CameraGroundCorners(ground, i, j, cell);
      // The required clearance grows along the line, from 0.69 of a cell at the first sample to
      // 0.89 at the last.
      if (qz >= InterpolateGround(cell, qx, qy) + t / d) break;
      // Pitch is measured from the vertical, so a smaller one raises the sample and draws it in
      // over the target.
      p -= kAvoidanceStep;
      const float floor = PitchLimits ? ViewAngleMin : 0.0f;
      const bool limited = p < floor;
      if (limited) p = floor;
      SetPitchFields(camera, p, cp, sp);
      // The lowered pitch replaces the requested one, so a later call that keeps the pitch starts
      // from here and not from the hidden view.
      camera.requestedPitch = p;
      // At the floor the pitch can no longer fall, and without this exit a sample still under the
      // ground would repeat for ever.
      if (limited) break;
    }
  }
}

}  // namespace

// A negative x, y, yaw, pitch or distance keeps the camera's present value, and an unforced call
// does nothing while the camera is moving. The steps depend on their order: following comes before
// the limits so that the object's position is limited too, and the ground is read at the final
// target.
void CCamera::SetPosition(CCamera& camera, float x, float y, float distance, float yaw,
                          float pitch, i32 force) {
  if (!force && camera.moving) return;
  // The camera's world is current only during this call; the last line puts the previous one back,
  // so an exit added in between must do the same.
  CLevel* const previousWorld = currentWorld;
  CLevel* const world = WorldOf(camera);
  if (world) currentWorld = world;

  if (x < 0.0f) x = camera.x;
  if (y < 0.0f) y = camera.y;
  if (yaw < 0.0f) yaw = camera.yaw;
  if (pitch < 0.0f) pitch = camera.requestedPitch;
  if (distance < 0.0f) distance = camera.distance;
  const float zoomMax = std::max(ZoomMax, ExtraZoomMax);
  // The distance given is replaced by one that runs against the pitch: with limits 0.34 to 1.0 and
  // zoom 7 to 30, a pitch of 0.67 gives 0.33 * 23 / 0.66 + 7 = 18.5.
  if (ViewAngleAuto)
    distance = (ViewAngleMax - pitch) * (zoomMax - ZoomMin) / (ViewAngleMax - ViewAngleMin) + ZoomMin;

  CCameraGround ground;
  ground.layer = camera.layer;
  if (world) ground.world = world->rect;
  if (camera.world >= 0) {
    FollowObject(camera, x, y, yaw, ground);
    if (world) ClampToTargetArea(*world, x, y);
    if (PitchLimits) {
      if (pitch > ViewAngleMax) pitch = ViewAngleMax;
      if (pitch < ViewAngleMin) pitch = ViewAngleMin;
    } else {
      // This is about 89 degrees, which keeps the cosine above 0 for the divisions by cp below.
      if (pitch > kMaxFreePitch) pitch = kMaxFreePitch;
      if (pitch < 0.0f) pitch = 0.0f;
    }
    if (distance > zoomMax) distance = zoomMax;
    if (distance < ZoomMin) distance = ZoomMin;
    while (yaw > kFullTurn) yaw -= kFullTurn;
    while (yaw < 0.0f) yaw += kFullTurn;
  }

  camera.yaw = yaw;
  camera.yawRotation[0] = std::cos(yaw);
  camera.yawRotation[1] = std::sin(yaw);
  camera.yawRotation[2] = -camera.yawRotation[1];
  camera.yawRotation[3] = camera.yawRotation[0];
  camera.yawByte = i32(yaw * kAngleToByte) & 255;
  float p = pitch;
  float cp = 0.0f;
  float sp = 0.0f;
  SetPitchFields(camera, p, cp, sp);

  const float groundHeight = world ? CameraGroundHeight(ground, x, y) : 0.0f;
  camera.distance = distance;
  if (camera.snapHeight) {
    camera.height = groundHeight;
    camera.snapHeight = 0;
  }
  // When the eye would be less than ZoomMin above the ground at the target, the height jumps to
  // the ground instead of easing towards it.
  if (cp * distance + camera.height < groundHeight + ZoomMin) camera.height = groundHeight;
  const float d = groundHeight - camera.height;
  // Differences of up to 0.3 give no push, so small unevenness does not set the camera moving.
  const float push = d > 0.3f ? 1.0f : d < -0.3f ? -1.0f : 0.0f;
  // With ForceH 0.07 and FrictionH 0.2, a steady upward push from rest gives 0.07, then 0.056,
  // then 0.0588, and settles near 0.0583 a call.
  camera.heightVelocity = push * ForceH - FrictionH * camera.heightVelocity;
  if (std::fabs(camera.heightVelocity) < FrictionH * 0.01f) camera.heightVelocity = 0.0f;
  camera.height += camera.heightVelocity;
  if (camera.fixedHeight >= 0.0f) camera.height = camera.fixedHeight;
  camera.x = x;
  camera.y = y;
  // Height over cosine is the stretch of the view line from the target down to z = 0; the distance
  // adds the stretch from the eye to the target.
  camera.rayLength = camera.height / cp + distance;

  if (camera.world >= 0) {
    camera.requestedPitch = p;
    if (world) AvoidTerrain(camera, ground, p, cp, sp);
  }
  // This is the level distance from the target to where the view line meets z = 0, taken with the
  // pitch that terrain avoidance left. Both coordinates are stored negated.
  const float k = camera.height / cp * sp;
  camera.groundCrossingX = -(x + k * camera.yawRotation[1]);
  camera.groundCrossingY = -(y - k * camera.yawRotation[0]);
  currentWorld = previousWorld;
}

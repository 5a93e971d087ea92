// Scroll, zoom, turn and tilt input, the per-frame smoothing and scripted moves.
#include "mesh/camera_motion.h"

#include <cmath>

#include "core/trace_log.h"
#include "gamedata/worlds.h"
#include "mesh/camera.h"
#include "mesh/camera_settings.h"
#include "platform/clock.h"

namespace {

// Turns input, elapsed time and scripts into camera movement. PushView only changes scroll
// velocities, and SmoothAll later converts the time since its last call into ticks and glides the
// cameras by them; zoom, turn and tilt act at once. StartMove divides a scripted move into steps,
// and StepAll advances each running move by one. SetPosition applies the results, and both loops
// over the cameras put currentWorld back when they finish.
u64 previousSmoothingCount = 0;

CCamera* ResolvedViewCamera(i32 view) { return ViewCamera(view == -1 ? CurrentViewIndex : view); }

// Friction takes its share of the old velocity while the input adds to it: with Friction 0.1 and
// no input, 1.0 becomes 0.9. Below a hundredth of Friction the result is exactly 0, which the
// comparisons with 0.0f in PushView and SmoothCameras rely on.
float Decayed(float velocity, float input) {
  velocity = Force * input - Friction * velocity + velocity;
  return std::fabs(velocity) < Friction * 0.01f ? 0.0f : velocity;
}

float WrappedYaw(float yaw) {
  while (yaw >= kFullTurn) yaw -= kFullTurn;
  while (yaw < 0.0f) yaw += kFullTurn;
  return yaw;
}

// One value of a move: the target once a step would not bring it closer.
float StepTowards(float current, float step, float target) {
  // From 8 with step 1 and target 10 the result is 9; from 9.5 the next value 10.5 is no closer,
  // so it lands on 10. A step of 0 also gives the target.
  const float next = current + step;
  return std::fabs(next - target) >= std::fabs(current - target) ? target : next;
}

// The turn still to go is measured the way the step turns: a flight that crosses heading 0
// arrives there too instead of stepping past it until its steps run out.
float StepYaw(float yaw, float step, float target) {
  // With yaw 6.2, step 0.1 and target 0.05, left is -6.15 and becomes about 0.133 after a full
  // turn is added, so the yaw goes on to 6.3. The next call finds about 0.033 left and returns the
  // target.
  float left = target - yaw;
  if (step >= 0.0f) {
    while (left < 0.0f) left += kFullTurn;
    if (step >= left) return target;
  } else {
    while (left > 0.0f) left -= kFullTurn;
    if (step <= left) return target;
  }
  return yaw + step;
}

}  // namespace

float CameraFrameTicks(u64 elapsed, u64 frequency) {
  if (frequency == 0) return 0.0f;
  // Twenty ticks make a second, so 50 ms is one tick. The cap at 20 keeps a long stall from
  // throwing a gliding camera more than one second's way.
  const double ticks = double(elapsed) / double(frequency) * 20.0;
  return ticks > 20.0 ? 20.0f : float(ticks);
}

// With 0 stored, the next SmoothAll counts no elapsed time, so a pause before it moves nothing.
void ResetCameraSmoothingClock() { previousSmoothingCount = 0; }

void CCamera::PushView(i32 view, float a, float b) {
  CCamera* camera = ResolvedViewCamera(view);
  if (!camera) return;
  // Taken before the decay, so the log line is written once, on the push that brings both
  // velocities to 0.
  const bool gliding = camera->scrollVelocityRight != 0.0f || camera->scrollVelocityForward != 0.0f;
  camera->scrollVelocityRight = Decayed(camera->scrollVelocityRight, a);
  camera->scrollVelocityForward = Decayed(camera->scrollVelocityForward, b);
  // A scroll glides on after its push has gone: the log tells when the view stands still.
  if (gliding && camera->scrollVelocityRight == 0.0f && camera->scrollVelocityForward == 0.0f)
    WriteTraceLog("View %d came to rest at %.2f, %.2f\n", view == -1 ? CurrentViewIndex : view, camera->x, camera->y);
}

void CCamera::ZoomView(i32 view, float delta) {
  CCamera* camera = ResolvedViewCamera(view);
  if (!CamerasActive || !camera) return;
  SetPosition(*camera, -1.0f, -1.0f, camera->distance + delta, -1.0f, -1.0f, 1);
}

void CCamera::RotateView(i32 view, float delta) {
  CCamera* camera = ResolvedViewCamera(view);
  if (!CamerasActive || !camera) return;
  // The wrap below must leave the yaw at 0 or more, since a negative yaw would be read as "keep"
  // and the turn would be lost.
  float yaw = camera->yaw + 0.2f * 0.4f * delta;
  while (yaw < 0.0f) yaw += kFullTurn;
  while (yaw > kFullTurn) yaw -= kFullTurn;
  SetPosition(*camera, -1.0f, -1.0f, -1.0f, yaw, -1.0f, 1);
}

void CCamera::TiltView(i32 view, float delta) {
  CCamera* camera = ResolvedViewCamera(view);
  if (!CamerasActive || !camera) return;
  const float d = 0.2f * 0.1f * delta;
  // Starts from the requested pitch, so a change made by terrain avoidance does not build up in
  // the request.
  if (d != 0.0f) SetPosition(*camera, -1.0f, -1.0f, -1.0f, -1.0f, camera->requestedPitch + d, 1);
}

void SmoothCameras(float f) {
  if (!CamerasActive) return;
  CLevel* const previousWorld = currentWorld;
  for (CCamera& camera : CameraTable) {
    // A scripted move has priority over the glide. The velocities are left as they are, so the
    // glide can go on afterwards.
    if (camera.moving && camera.stepsLeft > 0) continue;
    if (camera.scrollVelocityRight == 0.0f && camera.scrollVelocityForward == 0.0f) continue;
    const float a = f * camera.scrollVelocityRight;
    CCamera::SetPosition(camera, camera.x + a * camera.yawRotation[0],
                         camera.y + a * camera.yawRotation[1], -1.0f, -1.0f, -1.0f, 1);
    const float b = f * camera.scrollVelocityForward;
    // Forward is the rightward direction turned a quarter: with yawRotation starting 1, 0, right
    // is +x and forward is +y. The position is read again here, so this adds to the rightward move
    // just made.
    CCamera::SetPosition(camera, camera.x - b * camera.yawRotation[1],
                         camera.y + b * camera.yawRotation[0], -1.0f, -1.0f, -1.0f, 1);
  }
  // Runs every camera through SetPosition once more with all values kept, so resting and scripted
  // cameras, skipped above, are updated each frame too.
  for (CCamera& camera : CameraTable) CCamera::SetPosition(camera, -1.0f, -1.0f, -1.0f, -1.0f, -1.0f, 1);
  currentWorld = previousWorld;
}

void CCamera::SmoothAll() {
  if (!CamerasActive) return;
  const u64 now = platform::ReadPerformanceCounter();
  const u64 elapsed = previousSmoothingCount ? now - previousSmoothingCount : 0;
  previousSmoothingCount = now;
  SmoothCameras(CameraFrameTicks(elapsed, platform::GetPerformanceFrequency()));
}

void CCamera::StepAll() {
  if (!CamerasActive) return;
  CLevel* const previousWorld = currentWorld;
  for (CCamera& camera : CameraTable) StepMove(camera);
  currentWorld = previousWorld;
}

void CCamera::MoveViewCamera(i32 steps, float x, float y, float distance, float yaw, float pitch,
                             i32 direction, i32 view) {
  CCamera* camera = ResolvedViewCamera(view);
  if (!camera) return;
  camera->moving = 1;
  StartMove(*camera, steps, x, y, distance, yaw, pitch, direction);
}

void CCamera::StartMove(CCamera& camera, i32 steps, float x, float y, float distance, float yaw,
                        float pitch, i32 direction) {
  if (x < 0.0f) x = camera.x;
  if (y < 0.0f) y = camera.y;
  if (distance < 0.0f) distance = camera.distance;
  if (yaw < 0.0f) yaw = camera.yaw;
  if (pitch < 0.0f) pitch = camera.pitch;
  // The turn below is corrected by at most one full turn, so the target has to lie within one turn
  // first.
  yaw = WrappedYaw(yaw);
  if (steps <= 0) {
    camera.moving = 0;
    camera.stepsLeft = 0;
    SetPosition(camera, x, y, distance, yaw, pitch, 1);
    return;
  }
  const float targets[5] = {x, y, distance, yaw, pitch};
  const float currents[5] = {camera.x, camera.y, camera.distance, camera.yaw, camera.pitch};
  for (i32 i = 0; i < 5; ++i) {
    camera.moveTarget[i] = targets[i];
    camera.moveStep[i] = (targets[i] - currents[i]) / float(steps);
  }
  // Replaces the plain yaw step from the loop with one in the wanted direction. From 6.0 to 0.5, a
  // non-zero direction turns about +0.783 across heading 0, and direction 0 turns -5.5; ten steps
  // make that 0.078 or -0.55 each.
  float turn = yaw - camera.yaw;
  if (direction && turn < 0.0f) turn += kFullTurn;
  if (!direction && turn > 0.0f) turn -= kFullTurn;
  camera.moveStep[3] = turn / float(steps);
  camera.stepsLeft = steps;
  camera.moving = 1;
}

void CCamera::StepMove(CCamera& camera) {
  if (!camera.moving || camera.stepsLeft <= 0) return;
  --camera.stepsLeft;
  // The fields are written directly, and pitch goes through requestedPitch because that is what a
  // kept pitch reuses in the SetPosition call below.
  float* values[5] = {&camera.x, &camera.y, &camera.distance, &camera.yaw, &camera.requestedPitch};
  bool arrived = true;
  for (i32 i = 0; i < 5; ++i) {
    float& value = *values[i];
    // The last step lands on the target: the summed steps may fall short by their rounding.
    if (camera.stepsLeft == 0)
      value = camera.moveTarget[i];
    else
      value = i == 3 ? StepYaw(value, camera.moveStep[i], camera.moveTarget[i])
                     : StepTowards(value, camera.moveStep[i], camera.moveTarget[i]);
    // One value still short of its target keeps the whole move running, while those already there
    // stay on it.
    if (std::fabs(value - camera.moveTarget[i]) >= 0.0001f) arrived = false;
  }
  if (arrived) camera.moving = 0;
  // Called once after all five values are in place, so the camera is updated for the complete pose
  // and not for a half-written one.
  SetPosition(camera, -1.0f, -1.0f, -1.0f, -1.0f, -1.0f, 1);
  // A scripted flight holds the view for its ticks: the log tells when the view is free again.
  if (arrived)
    WriteTraceLog("Camera flight ended at %.2f, %.2f, distance %.2f\n", camera.x, camera.y, camera.distance);
}

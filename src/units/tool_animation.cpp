// The tool's animations and aim as its unit drives them.
#include "units/tool_animation.h"

#include "units/pose_frames.h"

// Runs a tool's animations as a countdown on its pose track. Beginning one sets the first frame,
// the direction and the steps left, and each StepToolAnimation call then uses up one step.
i32 ToolValue(CTool& tool, i32 value) { return i32(RecordValue(tool, value)); }

CToolFrames ToolFramesOf(CTool& tool, EToolAnimation animation) {
  // The pairs start at word 27, so the return animation, number 2, reads words 31 and 32.
  const i32 at = kToolValueFrames + 2 * i32(animation);
  return {ToolValue(tool, at), ToolValue(tool, at + 1)};
}

void BeginToolAnimation(CTool& tool, EToolAnimation animation) {
  const CToolFrames frames = ToolFramesOf(tool, animation);
  SetPoseFrame(tool, frames.first);
  tool.frameStep = 1;
  // Frames 10 to 14 leave 4 steps, because frame 10 is already set.
  tool.framesLeft = frames.last - frames.first;
}

void BeginToolReturnAnimation(CTool& tool) {
  const CToolFrames frames = ToolFramesOf(tool, kToolReturn);
  SetPoseFrame(tool, frames.first);
  if (frames.first < frames.last) {
    tool.frameStep = 1;
    tool.framesLeft = frames.last - frames.first;
  } else {
    tool.frameStep = -1;
    tool.framesLeft = frames.first - frames.last;
  }
}

i32 StepToolAnimation(CTool& tool) {
  if (tool.framesLeft <= 0) return 0;
  --tool.framesLeft;
  SetPoseFrame(tool, i64(PoseFrame(tool)) + tool.frameStep);
  return 1;
}

i32 AimToolTowards(CTool& tool, u8 direction) {
  tool.toolFlags &= u8(~kToolTurningHome);
  const u8 current = tool.GetWorldDirectionSum();
  return tool.TurnTowards(&current, &direction);
}

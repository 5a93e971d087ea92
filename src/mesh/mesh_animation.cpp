/*
 * Reads one animation block of a mesh text and expands its sparse keys into one rotation,
 * translation and scale per frame on the node. The parser reads a key line, checks its frame
 * against the block's count and passes it to the function for its track, which fills the frames
 * since that track's previous key. The state that links one key to the next lives only for the
 * block. Translations and scales are appended, so an entry's index equals its frame only when a
 * track starts at frame 0 and its keys rise.
 */
#include "mesh/mesh_animation.h"

#include <cmath>

#include "mesh/mesh.h"
#include "mesh/mesh_number.h"
#include "mesh/mesh_slots.h"
#include "mesh/mesh_text.h"
#include "mesh/mesh_object_node.h"

namespace {

using Matrix = double[4][4];

void SetIdentity(Matrix& m) {
  for (i32 r = 0; r < 4; ++r)
    for (i32 c = 0; c < 4; ++c) m[r][c] = r == c ? 1.0 : 0.0;
}

// out = a x b (a applied first).
void Multiply(const Matrix& a, const Matrix& b, Matrix& out) {
  // The product is built apart from out, because callers pass the same matrix as an operand and as
  // the result.
  Matrix product = {};
  for (i32 r = 0; r < 4; ++r)
    for (i32 c = 0; c < 4; ++c) {
      double sum = 0;
      for (i32 k = 0; k < 4; ++k) sum += a[r][k] * b[k][c];
      product[r][c] = sum;
    }
  for (i32 r = 0; r < 4; ++r)
    for (i32 c = 0; c < 4; ++c) out[r][c] = product[r][c];
}

// axis 0, 1, 2: x, y, z.
void PreMultiplyRotation(Matrix& m, i32 axis, double angle) {
  Matrix rotation = {};
  SetIdentity(rotation);
  const double c = std::cos(angle);
  const double s = std::sin(angle);
  // The two axes that turn into each other follow cyclically: for axis 2 they are 0 and 1.
  const i32 i = (axis + 1) % 3;
  const i32 j = (axis + 2) % 3;
  rotation[i][i] = c;
  rotation[i][j] = s;
  rotation[j][i] = -s;
  rotation[j][j] = c;
  Multiply(rotation, m, m);
}

// Each call puts its rotation in front of the earlier ones, so they apply in reverse of the order
// written: the key's axis is swung onto x, a k-th of the angle is turned about x, and the axis is
// swung back. k must be at least 1. An angle of 1.6 radians over 8 frames turns 0.2 per frame.
void StepRotation(const float* axis, double angle, i32 k, Matrix& step) {
  const double x = axis[0];
  const double y = axis[1];
  const double z = axis[2];
  // An axis along z has no heading, and tiny remainders in x and y would give an arbitrary one.
  const double yaw = std::fabs(y) > 0.000001 || std::fabs(x) > 0.000001 ? std::atan2(y, x) : 0.0;
  const double pitch = std::atan2(-z, std::sqrt(x * x + y * y));
  SetIdentity(step);
  PreMultiplyRotation(step, 2, yaw);
  PreMultiplyRotation(step, 1, pitch);
  PreMultiplyRotation(step, 0, -angle / k);
  PreMultiplyRotation(step, 1, -pitch);
  PreMultiplyRotation(step, 2, -yaw);
}

// The file's y points the other way: row 1 and column 1 change sign.
void StoreMirrored(const Matrix& r, CMeshMatrix& out) {
  for (i32 row = 0; row < 4; ++row)
    for (i32 col = 0; col < 4; ++col) {
      // Entries in exactly one of row 1 and column 1 are negated; the one in both keeps its sign.
      const double sign = (row == 1) != (col == 1) ? -1.0 : 1.0;
      out.m[row][col] = float(r[row][col] * sign);
    }
}

struct CAnimationState {
  Matrix rotation = {};
  i32 lastRotationFrame = 0;
  CMeshVec3 lastTranslation{};
  i32 lastTranslationFrame = 0;
  CMeshVec3 lastScale{1, 1, 1};
  i32 lastScaleFrame = 0;
  // Numbers a line lacks keep the values of the previous line of its kind.
  i32 frame[3] = {};
  float values[3][4] = {};
};

// With a frame count of 0 no frame passes, so any key line fails the block.
bool FrameInRange(i32 frame, i32 frameCount) { return frame >= 0 && frame < frameCount; }

void AddRotationKey(CMeshNode& node, CAnimationState& state, i32 frameCount, i32 f,
                    const float* key) {
  // Rotations are written by frame index, so the array needs its full size first; the other two
  // tracks grow by appending.
  node.rotationKeys.SetSize(frameCount);
  // The axis and angle of a key at frame 0 are not used; the frame gets the rotation accumulated
  // so far, which is the identity for a first key.
  if (f == 0) {
    StoreMirrored(state.rotation, node.rotationKeys[0]);
    state.lastRotationFrame = 0;
    return;
  }
  if (f > state.lastRotationFrame) {
    const i32 k = f - state.lastRotationFrame;
    Matrix step;
    StepRotation(key, key[3], k, step);
    // A key's turn is relative to the previous key, so the steps accumulate in the state. From a
    // key at 4 to one at 8, k is 4 and frames 5 to 8 are filled, the last with the full turn.
    for (i32 i = 1; i <= k; ++i) {
      Multiply(state.rotation, step, state.rotation);
      StoreMirrored(state.rotation, node.rotationKeys[state.lastRotationFrame + i]);
    }
  }
  state.lastRotationFrame = f;
}

void AddTranslationKey(CMeshNode& node, CAnimationState& state, bool held, i32 f,
                       const float* key) {
  // y is negated to match the mirrored rotations.
  const CMeshVec3 v{key[0], -key[1], key[2]};
  const CMeshVec3 last = state.lastTranslation;
  if (f == 0) {
    node.translationKeys.Add(v);
  } else if (held) {
    // Held keys jump instead of gliding: after a key at 2, one at 5 repeats the old value for
    // frames 3 and 4 and sets the new one at 5. The other branch moves linearly through 3, 4 and
    // 5.
    for (i32 i = 1; i < f - state.lastTranslationFrame; ++i) node.translationKeys.Add(last);
    node.translationKeys.Add(v);
  } else {
    const i32 k = f - state.lastTranslationFrame;
    for (i32 i = 1; i <= k; ++i)
      node.translationKeys.Add({(v.x - last.x) * float(i) / float(k) + last.x,
                                (v.y - last.y) * float(i) / float(k) + last.y,
                                (v.z - last.z) * float(i) / float(k) + last.z});
  }
  state.lastTranslation = v;
  state.lastTranslationFrame = f;
}

// Geometric between keys; a component that starts at 0 has no ratio and moves linearly.
float ScaleBetween(float last, float next, float t) {
  if (last == 0) return next * t;
  // From 2 to 8, halfway gives 4, the same ratio to both ends, where a linear step would give 5.
  return float(std::pow(double(1.0f / last * next), double(t)) * double(last));
}

void AddScaleKey(CMeshNode& node, CAnimationState& state, i32 f, const float* key) {
  // Unlike a translation, y keeps its sign here, since mirroring an axis does not change a scale
  // along it.
  const CMeshVec3 s{key[0], key[1], key[2]};
  if (f == 0) {
    node.scaleKeys.Add(s);
  } else {
    const i32 k = f - state.lastScaleFrame;
    const CMeshVec3 last = state.lastScale;
    for (i32 i = 1; i <= k; ++i) {
      const float t = float(i) / float(k);
      node.scaleKeys.Add({ScaleBetween(last.x, s.x, t), ScaleBetween(last.y, s.y, t),
                          ScaleBetween(last.z, s.z, t)});
    }
  }
  state.lastScale = s;
  state.lastScaleFrame = f;
}

// frame, then up to count floats, each kept from the previous line when missing.
void ReadKey(const char* text, i32& frame, float* values, i32 count) {
  const char* after = ReadMeshInt(text, frame);
  if (after && *after == ',') ScanMeshFloats(after + 1, values, count);
}

}  // namespace

bool ParseAnimationBlock(CMesh& mesh, CMeshTextReader& reader, CMeshNode& node) {
  // Numbers missing from the header stay 0, giving channel 0 and no frames.
  i32 header[2] = {};
  ScanMeshInts(reader.ValueAt(10), header, 2);
  const i32 channel = header[0];
  if (channel < 0 || channel >= kMeshAnimationChannels)
    return reader.Fail("animation channel outside 0..3");
  node.animationChannel = channel;
  // The count belongs to the mesh's channel, so a later block for the same channel replaces it. It
  // is cut to 16 bits and read back, so keys are checked against the stored count: 65537 becomes
  // 1.
  mesh.frameCounts[channel] = u16(header[1]);
  const i32 frameCount = mesh.frameCounts[channel];
  if (!reader.NextIs("{")) return reader.Fail("\"{\" expected");
  CAnimationState state;
  SetIdentity(state.rotation);
  const bool held = mesh.formatVersion >= kCurrentSlotFormat;
  for (;;) {
    reader.Next();
    if (reader.Starts("TcbRotation")) {
      // The offset is the keyword's length plus one separator, here 11 + 1; the other two tracks
      // follow the same rule.
      ReadKey(reader.ValueAt(12), state.frame[0], state.values[0], 4);
      if (!FrameInRange(state.frame[0], frameCount)) return reader.Fail("key frame past the count");
      AddRotationKey(node, state, frameCount, state.frame[0], state.values[0]);
    } else if (reader.Starts("Translatio")) {
      ReadKey(reader.ValueAt(11), state.frame[1], state.values[1], 3);
      if (!FrameInRange(state.frame[1], frameCount)) return reader.Fail("key frame past the count");
      AddTranslationKey(node, state, held, state.frame[1], state.values[1]);
    } else if (reader.Starts("TcbScale")) {
      ReadKey(reader.ValueAt(9), state.frame[2], state.values[2], 3);
      if (!FrameInRange(state.frame[2], frameCount)) return reader.Fail("key frame past the count");
      AddScaleKey(node, state, state.frame[2], state.values[2]);
    } else if (!reader.Starts("Texture")) {
      // Texture lines are skipped; any other line ends the block and must be the closing brace.
      break;
    }
  }
  if (!reader.Is("}")) return reader.Fail("\"}\" expected");
  return true;
}

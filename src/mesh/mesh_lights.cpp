/*
 * Fills a mesh's light rows and the matching slots from its text. The mesh's format version
 * chooses between two line layouts, so it must be set before the block is read. Each line is first
 * unpacked into one neutral record, which the head or omni setter then turns into the stored
 * floats. Current lines are numbered by running counters, while old lines carry their own number.
 */
#include "mesh/mesh_lights.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "mesh/mesh.h"
#include "mesh/mesh_number.h"
#include "mesh/mesh_slots.h"
#include "mesh/mesh_text.h"

namespace {

struct CLightLine {
  float position[3] = {};
  float target[3] = {};
  float colour[3] = {};
  float angle = 0;
  float intensity = 0;
  float coneFactor = 0;  // old lines give it; current ones use the angle
  float radius = 0;
};

void SetSlot(CMesh& mesh, i32 slot, const float* position) {
  mesh.slots[slot].x = ToSlotFixed(position[0]);
  mesh.slots[slot].y = ToSlotFixed(-position[1]);
  mesh.slots[slot].z = ToSlotFixed(position[2]);
}

void SetHeadLight(CMesh& mesh, i32 j, const CLightLine& line, bool current) {
  float* light = mesh.headLights[j];
  const float* p = line.position;
  const float dx = line.target[0] - p[0];
  const float dy = line.target[1] - p[1];
  const float dz = line.target[2] - p[2];
  float sides[3] = {std::fabs(dx), std::fabs(dy), std::fabs(dz)};
  std::sort(sides, sides + 3);
  // Approximates the distance without a square root: the longest side, half the middle one and a
  // quarter of the shortest. Sides 3, 4 and 0 give 4 + 1.5 + 0 = 5.5, where the exact length is 5.
  const float length = sides[2] + sides[1] * 0.5f + sides[0] * 0.25f;
  const float h1 = std::max(std::fabs(dx), std::fabs(dy));
  const float h2 = std::min(std::fabs(dx), std::fabs(dy));
  // A light pointing straight up or down has no horizontal run to divide by.
  const float tilt = dx * dx + dy * dy >= 0.001f ? dz / (h1 + h2 * 0.5f) : dy * 10000.0f;
  const u32 direction = DirectionByte(dy, dx, 128.0 / 3.14159);
  light[0] = p[0];
  light[1] = -p[1];
  light[2] = p[2];
  std::memcpy(light + 3, line.colour, sizeof line.colour);
  light[6] = length;
  // Copies the integer's bits, not its value, into the float array; a reader must copy them back
  // out as a u32.
  std::memcpy(light + 7, &direction, sizeof direction);
  light[8] = std::tan(line.angle * 0.5f);
  // With length 10 and angle 0.4, a current line gives 10 * 0.4 * 0.5 = 2; an old line uses its
  // cone factor in place of the angle.
  light[9] = current ? length * line.angle * 0.5f : line.coneFactor * length * 0.5f;
  light[10] = tilt;
  light[11] = line.intensity;
  // Passes the position as read, because SetSlot negates y itself; light[1] is already negated.
  SetSlot(mesh, kFirstHeadLightSlot + j, p);
}

void SetOmniLight(CMesh& mesh, i32 j, const CLightLine& line) {
  float* light = mesh.omniLights[j];
  light[0] = line.position[0];
  light[1] = -line.position[1];
  light[2] = line.position[2];
  std::memcpy(light + 3, line.colour, sizeof line.colour);
  light[6] = line.radius;
  SetSlot(mesh, kFirstOmniLightSlot + j, line.position);
}

// The four characters and ", " that open a current-format light line; null when absent.
const char* SkipLightTag(const char* text) {
  // Stops at an early terminator, so text[4] is never read past the end of a short line.
  for (i32 i = 0; i < 4; ++i)
    if (text[i] == 0) return nullptr;
  return text[4] == ',' ? text + 5 : nullptr;
}

// Number of the light to fill, or -1 when the line is skipped; -2 rejects the mesh.
i32 ReadLightLine(const char* values, bool current, bool head, i32 nextIndex, CLightLine& line) {
  float v[12] = {};
  i32 read = 0;
  i32 index = nextIndex;
  if (current) {
    values = SkipLightTag(values);
    if (!values) return -1;
    // The tag counts as 4, so a head light needs 4 + 11 = 15 and an omni light 4 + 7 = 11; a
    // shorter line is skipped.
    read = 4 + ScanMeshFloats(values, v, head ? 11 : 7);
    if (read < (head ? 15 : 11)) return -1;
  } else {
    const char* after = ReadMeshInt(values, index);
    if (!after) return -1;
    read = 1;
    if (*after == ',') read += ScanMeshFloats(after + 1, v, head ? 12 : 7);
    if (read < (head ? 13 : 8)) return -1;
    // Old numbers start at 1, so 3 fills row 2. A 0 becomes -1 here and is turned into -2 below,
    // which rejects the mesh instead of skipping the line.
    --index;
  }
  if (index < 0 || index >= (head ? kMeshHeadLights : kMeshOmniLights)) return -2;
  std::memcpy(line.position, v, sizeof line.position);
  if (head) {
    std::memcpy(line.target, v + 3, sizeof line.target);
    // Old head lines put angle, cone factor and intensity at 6 to 8 and colour at 9 to 11; current
    // ones put colour at 6 to 8, then angle and intensity.
    const float* colour = current ? v + 6 : v + 9;
    std::memcpy(line.colour, colour, sizeof line.colour);
    line.angle = current ? v[9] : v[6];
    line.coneFactor = current ? 0 : v[7];
    line.intensity = current ? v[10] : v[8];
  } else {
    std::memcpy(line.colour, current ? v + 3 : v + 4, sizeof line.colour);
    line.radius = current ? v[6] : v[3];
  }
  return index;
}

}  // namespace

bool ParseMeshLights(CMesh& mesh, CMeshTextReader& reader) {
  i32 count = 0;
  ReadMeshInt(reader.ValueAt(7), count);
  if (!reader.NextIs("{")) return reader.Fail("\"{\" expected");
  const bool current = mesh.formatVersion >= kCurrentSlotFormat;
  i32 heads = 0;
  i32 omnis = 0;
  for (i32 i = 0; i < count; ++i) {
    reader.Next();
    const bool head = reader.Starts("Light");
    if (!head && !reader.Starts("Omni")) return reader.Fail("\"Light\" or \"Omni\" expected");
    CLightLine line;
    const i32 j = ReadLightLine(reader.ValueAt(head ? 6 : 5), current, head, head ? heads : omnis, line);
    if (j == -2) return reader.Fail("light outside the mesh's four of its kind");
    if (j < 0) continue;
    if (head) {
      SetHeadLight(mesh, j, line, current);
      // Adds 1 only in the current format. Skipped lines do not get here, so the rows fill without
      // gaps, and a fifth complete head light gets index 4 and is refused.
      heads += current;
    } else {
      SetOmniLight(mesh, j, line);
      omnis += current;
    }
  }
  if (!reader.NextIs("}")) return reader.Fail("\"}\" expected");
  return true;
}

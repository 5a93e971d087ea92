// Box lines are parsed with the mesh number reader, not the C library's locale: footprints
// decide occupancy and passability, which every peer must compute alike.
#include "mesh/footprint_boxes.h"

#include <cmath>
#include <cstring>

#include "mesh/mesh.h"
#include "mesh/mesh_number.h"
#include "mesh/mesh_text.h"

namespace {

inline constexpr u16 kNewerBoxLayoutVersion = 133;
inline constexpr i32 kMaxBoxIntegers = 9;

struct CBoxValues {
  float x = 0.0f;
  float y = 0.0f;
  float height = 0.0f;
  i32 integers[kMaxBoxIntegers] = {};
};

// Every value of the layout must be there, each right after its comma.
bool ParseBoxValues(const char* text, i32 integerCount, CBoxValues& box) {
  float* floats[] = {&box.x, &box.y, &box.height};
  for (i32 i = 0; i < 3; ++i) {
    if (i > 0 && *text++ != ',') return false;
    text = ReadMeshFloat(text, *floats[i]);
    if (!text) return false;
  }
  for (i32 i = 0; i < integerCount; ++i) {
    if (*text++ != ',') return false;
    text = ReadMeshInt(text, box.integers[i]);
    if (!text) return false;
  }
  return true;
}

u8 SideBits(const CBoxValues& box, bool newerLayout) {
  // Which integer carries side bit 1, 2, 4 and 8.
  static constexpr i32 kOlder[4] = {0, 1, 2, 3};
  static constexpr i32 kNewer[4] = {6, 0, 2, 8};
  const i32* source = newerLayout ? kNewer : kOlder;
  u8 sides = 0;
  for (i32 bit = 0; bit < 4; ++bit)
    if (box.integers[source[bit]] != 0) sides = u8(sides | (1u << bit));
  return sides;
}

}  // namespace

bool ReadFootprintBoxes(CMesh& mesh, CMeshTextReader& reader) {
  // The count starts one separator after the keyword; a bare "Boxes" announces none.
  i32 count = 0;
  if (std::strlen(reader.Line()) > 6) ReadMeshInt(reader.ValueAt(6), count);
  if (!reader.NextIs("{")) return false;
  const bool newerLayout = mesh.formatVersion >= kNewerBoxLayoutVersion;
  for (i32 box = 0; box < count; ++box) {
    reader.Next();
    if (!reader.Starts("Box") || reader.Line()[3] == '\0') return false;
    CBoxValues values;
    if (!ParseBoxValues(reader.ValueAt(4), newerLayout ? 9 : 4, values)) return false;
    const double cell = std::trunc(double(values.x)) - 4.0 * std::trunc(double(values.y));
    if (!(cell >= 0.0 && cell <= 15.0)) return false;
    const double height = std::trunc(double(values.height) * 256.0);
    if (!(height > -2147483648.0 && height < 2147483648.0)) return false;
    const i32 index = i32(cell);
    mesh.footprintMask |= 1u << (15 - index);
    mesh.cellHeights[index] = u16(i32(height));
    mesh.cellSides[index] = SideBits(values, newerLayout);
  }
  return reader.NextIs("}");
}

// The effect definition text: a "Dynamic" line, a block read past, one "Object" block of key
// lines (nested blocks become children) and an optional "Boxes" block.
#include <cstring>

#include "core/file_system.h"
#include "mesh/footprint_boxes.h"
#include "mesh/mesh_number.h"
#include "mesh/mesh_text.h"
#include "mesh/special_effect.h"

namespace {

// The names of the "Type" line by value; 0 has none.
constexpr const char* kTypeNames[kEffectTypeCount] = {
    nullptr,    "Explosion", "Track",   "ScaleableObject",  "MappedExplosion", "FlatExplosion", "Laser", "LaserWall",
    "Shockwave", "line",     "ElectricalCannon", "Lighting", "Smoke", "Kilwater", "Blood"};

// The index is the value: ApplyKey stores kEffectLightConst + index, so the order must follow the
// enumerators from kEffectLightConst on, and its loop bound of 4 must match this list.
constexpr const char* kLightTypeNames[] = {"Const", "Pyramid", "Trapezium", "Random"};

char FoldedAscii(char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; }

// Whole names compared without regard to the case of A to Z.
bool SameText(const char* a, const char* b) {
  // Stops at the end of the shorter text or at the first differing letter.
  for (; *a && *b; ++a, ++b)
    if (FoldedAscii(*a) != FoldedAscii(*b)) return false;
  // Equal only when both texts ended together: "Laser" against "LaserWall" leaves the loop with an
  // end facing a 'W', so a name never matches a longer one that begins with it.
  return *a == *b;
}

// The four numbers are the extents a, b, c, d that ProjectFacingQuad pairs into corners. A width
// of 1 gives -0.5, 0.5, 0.5, -0.5, a square about the centre.
void SetWidthQuad(float out[4], float width) {
  out[0] = -width / 2, out[1] = width / 2, out[2] = width / 2, out[3] = -width / 2;
}

// "%f,%f" and an optional ",%d": the count read.
i32 ScanAlpha(const char* text, float values[2], i32& third) {
  // "0.5,1" counts 2 and "0.5,1,1" counts 3. A third part that is no number still counts 2, so
  // third is only to be used when 3 comes back.
  const char* at = ReadMeshFloat(text, values[0]);
  if (!at) return 0;
  if (*at != ',' || !(at = ReadMeshFloat(at + 1, values[1]))) return 1;
  if (*at != ',') return 2;
  return ReadMeshInt(at + 1, third) ? 3 : 2;
}

// A model or texture name the effect may ask the file system for.
bool IsUsableName(const char* name) {
  return std::strlen(name) <= kMaxEffectNameLength && IsConfinedName(name);
}

// One key line of an "Object" block; false when the line breaks the text's rules.
bool ApplyKey(CSpecialEffect& e, CMeshTextReader& reader) {
  // Zeroed for each line, because the Position keys use the values without looking at how many
  // were read.
  float f[5] = {};
  i32 n[5] = {};
  // The number given to ValueAt is the key's length plus one, here 4 + 1, which steps over the key
  // and its separator. A renamed key needs its number changed too.
  if (reader.Starts("Type")) {
    const char* name = reader.ValueAt(5);
    // Starts at 1 because entry 0 is null and SameText reads through both pointers.
    for (u32 type = 1; type < kEffectTypeCount; ++type)
      if (SameText(name, kTypeNames[type])) {
        e.effectType = type;
        return true;
      }
    return reader.Fail("unknown effect type");
  }
  if (reader.Starts("Mesh")) {
    const char* name = reader.ValueAt(5);
    if (!IsUsableName(name)) return reader.Fail("bad mesh name");
    e.meshName.Assign(name);
    return true;
  }
  if (reader.Starts("Alpha")) {
    i32 third = 0;
    const i32 count = ScanAlpha(reader.ValueAt(6), f, third);
    if (count < 2) return reader.Fail("two alpha values expected");
    e.alphaStart = f[0], e.alphaEnd = f[1];
    // Without a third value alphaOverLife keeps what it had, which is 0 from SetParseDefaults
    // unless an earlier line set it.
    if (count == 3) e.alphaOverLife = u32(third);
    return true;
  }
  if (reader.Starts("Layer")) {
    if (!ReadMeshInt(reader.ValueAt(6), e.layer)) return reader.Fail("layer number expected");
    return true;
  }
  if (reader.Starts("Scale")) {
    if (ScanMeshFloats(reader.ValueAt(6), f, 2) < 2) return reader.Fail("two scales expected");
    e.scaleStart = f[0], e.scaleEnd = f[1];
    return true;
  }
  if (reader.Starts("LightType")) {
    const char* name = reader.ValueAt(10);
    // Unlike "Type", an unknown name is no error here: lightType stays as it was and the line is
    // accepted.
    for (u32 i = 0; i < 4; ++i)
      if (SameText(name, kLightTypeNames[i])) e.lightType = kEffectLightConst + i;
    return true;
  }
  if (reader.Starts("Frames")) {
    if (ScanMeshInts(reader.ValueAt(7), n, 5) < 5) return reader.Fail("five frame values expected");
    // Drawing divides by the grid and counts a loop's frames.
    if (n[3] < 1 || n[4] < 1) return reader.Fail("the frame grid needs a column and a row");
    // Only a nonzero tick count makes the animation loop, so only then must the last frame not lie
    // before the first.
    if (n[2] != 0 && n[1] - n[0] + 1 < 1) return reader.Fail("a looping animation needs a frame");
    e.firstFrame = n[0];
    // Both ends are included: "4,7,2,4,4" starts at frame 4 and has 7 - 4 + 1 = 4 frames of 2
    // ticks, on a grid whose steps are 0.25 each way.
    e.frameCount = n[1] - n[0] + 1;
    e.ticksPerFrame = n[2];
    e.frameColumns = n[3];
    e.frameRows = n[4];
    e.columnStep = 1.0f / float(n[3]);
    e.rowStep = 1.0f / float(n[4]);
    return true;
  }
  if (reader.Starts("Time")) {
    if (ScanMeshFloats(reader.ValueAt(5), f, 2) < 2) return reader.Fail("two times expected");
    // The second time is kept as its distance from 1: "0.25,0.75" gives a start of 250 and a tail
    // of 250. Fractions of a thousandth are cut off.
    e.startPermille = i32(f[0] * 1000.0f);
    e.tailPermille = i32((1.0f - f[1]) * 1000.0f);
    return true;
  }
  // Tested before "Width", since a test for the shorter key would take this line as well. "Size2",
  // "Position2" and "LightType" stand before their shorter keys for the same reason.
  if (reader.Starts("Width2")) {
    if (ScanMeshFloats(reader.ValueAt(7), f, 1) < 1) return reader.Fail("width expected");
    SetWidthQuad(e.size2, f[0]);
    return true;
  }
  if (reader.Starts("Width")) {
    if (ScanMeshFloats(reader.ValueAt(6), f, 1) < 1) return reader.Fail("width expected");
    SetWidthQuad(e.size, f[0]);
    // The plain key sets both quads, so an effect without "Width2" keeps its size. In the text
    // "Width2" has to come after "Width", or its values are overwritten here; "Size" and
    // "Position" work alike.
    SetWidthQuad(e.size2, f[0]);
    e.depthOffset = e.halfWidth = f[0] / 2;
    return true;
  }
  if (reader.Starts("Size2")) {
    if (ScanMeshFloats(reader.ValueAt(6), f, 4) < 4) return reader.Fail("four sizes expected");
    std::memcpy(e.size2, f, sizeof e.size2);
    return true;
  }
  if (reader.Starts("Size")) {
    if (ScanMeshFloats(reader.ValueAt(5), f, 5) < 5) return reader.Fail("five sizes expected");
    std::memcpy(e.size, f, sizeof e.size);
    std::memcpy(e.size2, f, sizeof e.size2);
    // The fifth value is not part of the quad. "-0.5,0.5,0.5,-0.5,0.2" gives a depth offset of 0.2
    // and a half width of (0.5 + 0.5) / 2 = 0.5.
    e.depthOffset = f[4];
    e.halfWidth = (f[2] - f[0]) / 2;
    return true;
  }
  if (reader.Starts("Light")) {
    if (ScanMeshFloats(reader.ValueAt(6), f, 4) < 4) return reader.Fail("four light values expected");
    // The fourth value is a strength multiplied in at once: "1,0.5,0,2" is stored as 2, 1, 0.
    for (i32 c = 0; c < 3; ++c) e.lightColor[c] = f[c] * f[3];
    return true;
  }
  if (reader.Starts("Color")) {
    if (ScanMeshFloats(reader.ValueAt(6), f, 4) < 4) return reader.Fail("four colour values expected");
    for (i32 c = 0; c < 3; ++c) e.color[c] = f[c];
    // Here the fourth value is kept apart and the colour is not multiplied by it, unlike the
    // "Light" line.
    e.ambientWeight = f[3];
    return true;
  }
  if (reader.Starts("Additive")) {
    i32 value = 0;
    e.additive = ReadMeshInt(reader.ValueAt(9), value) ? u32(value) : 0;
    return true;
  }
  // Missing coordinates count as 0.
  if (reader.Starts("Position2")) {
    ScanMeshFloats(reader.ValueAt(10), f, 3);
    // The sign of y is turned around on reading: "1,2,3" is stored as 1, -2, 3. Code that sets
    // positions without this text must do the same.
    e.position2[0] = f[0], e.position2[1] = -f[1], e.position2[2] = f[2];
    return true;
  }
  if (reader.Starts("Position")) {
    ScanMeshFloats(reader.ValueAt(9), f, 3);
    e.position[0] = e.position2[0] = f[0];
    e.position[1] = e.position2[1] = -f[1];
    e.position[2] = e.position2[2] = f[2];
    return true;
  }
  if (reader.Starts("Texture")) {
    const char* name = reader.ValueAt(8);
    if (!IsUsableName(name)) return reader.Fail("bad texture name");
    e.FindEffectTexture(name);
    return true;
  }
  return reader.Fail("unknown effect key");
}

}  // namespace

// Runs at the start of each "Object" block, nested ones included, so a child takes nothing over
// from its parent.
void CSpecialEffect::SetParseDefaults() {
  effectType = kEffectNone;
  lightType = kEffectLightNone;
  additive = 0;
  for (float* quad : {size, size2}) quad[0] = -0.25f, quad[1] = 0.25f, quad[2] = 0.25f, quad[3] = -0.25f;
  depthOffset = halfWidth = 0.25f;
  color[0] = color[1] = color[2] = 1.0f;
  ambientWeight = 1.0f;
  lightColor[0] = lightColor[1] = lightColor[2] = 0.0f;
  alphaOverLife = 0;
  alphaStart = alphaEnd = 1.0f;
  startPermille = tailPermille = 0;
  for (i32 c = 0; c < 3; ++c) position[c] = position2[c] = 0.0f;
  // Outside the range of layers on purpose: ParseObject replaces it with the type's default layer
  // when no "Layer" line gave one.
  layer = -1;
}

bool CSpecialEffect::ParseObject(CMeshTextReader& reader, i32 depth, bool* tooDeep) {
  SetParseDefaults();
  const bool parsed = ParseObjectLines(reader, depth, tooDeep);
  // A block that stopped at a bad line still draws in a layer that exists.
  if (layer < 0 || layer >= kEffectLayers) layer = DefaultEffectLayer(effectType);
  return parsed;
}

// The reader stands on the "Object" line at entry and on the closing "}" after success. The
// caller's own Next then steps past that brace, which is why a nested block does not end the loop
// of its parent.
bool CSpecialEffect::ParseObjectLines(CMeshTextReader& reader, i32 depth, bool* tooDeep) {
  if (reader.Starts("Object")) {
    if (!reader.NextIs("{")) return reader.Fail("\"{\" expected");
    for (reader.Next(); !reader.Is("}"); reader.Next()) {
      if (!reader.Starts("Object")) {
        if (!ApplyKey(*this, reader)) return false;
        continue;
      }
      // Deeper blocks than the binary form can hold fail the definition: a hostile text must
      // not recurse without end.
      if (depth + 1 > kMaxEffectNesting) {
        if (tooDeep) *tooDeep = true;
        return reader.Fail("effect blocks nested too deeply");
      }
      CSpecialEffect* child = new CSpecialEffect;
      // Added before it is parsed, so a child that stops at a bad line stays in the list with the
      // values read so far.
      children.Add(child);
      // A child that stopped at a bad line leaves the lines after it to this block.
      bool childTooDeep = false;
      if (!child->ParseObject(reader, depth + 1, &childTooDeep) && childTooDeep) {
        // Only the nesting error is handed up, level by level, until the whole definition fails.
        if (tooDeep) *tooDeep = true;
        return false;
      }
    }
  }
  return true;
}

bool CSpecialEffect::ParseDefinition(CMeshTextReader& reader) {
  if (!reader.Is("Dynamic")) return reader.Fail("\"Dynamic\" expected");
  if (!reader.NextIs("{")) return reader.Fail("\"{\" expected");
  // The block is passed over to the first line that is "}"; braces inside it are not counted.
  for (reader.Next(); !reader.Is("}"); reader.Next())
    if (reader.AtEnd()) return reader.Fail("the \"Dynamic\" block does not end");
  reader.Next();
  if (reader.Starts("Materials")) return reader.Fail("an effect has no materials");
  if (reader.Starts("Object") && !ParseObject(reader)) return false;
  // Steps off the closing "}" of the object to the line where "Boxes" may stand. Neither block has
  // to be present.
  reader.Next();
  if (reader.Starts("Boxes") && !ReadFootprintBoxes(*this, reader)) return reader.Fail("bad footprint boxes");
  return true;
}

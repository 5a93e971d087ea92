// The point tables' iteration and stream form, and the level's mark-point and
// production-point accessors.
#include "gamedata/mark_points.h"

#include <unordered_set>
#include <utility>
#include <vector>

#include "core/stream.h"
#include "gamedata/cell_maps.h"

// A position is an ordinal, not a node, so each call walks from the first node again and a table
// changed between calls shifts what the position means. With two points, -1 reports the first and
// leaves 2, then 2 reports the second and leaves 0.
bool CPointTable::Next(i32& position, u32& number, u32& packed) const {
  if (position == 0) return false;
  const i32 wanted = position < 0 ? 1 : position;
  const CMap::Node* node = map.First();
  for (i32 n = 1; node && n < wanted; ++n) node = map.Next(node);
  position = 0;
  if (!node) return false;
  number = node->key;
  packed = node->value;
  if (map.Next(node)) position = wanted + 1;
  return true;
}

// A new key heads its chain, so the pairs go in from the last: the chains, and with them the
// iteration order, come back as they were saved, and a later pair of a key still wins.
bool CPointTable::Load(CStream& stream) {
  u32 count = 0;
  stream.ReadU32(count);
  if (!stream.IsGood()) return false;
  // Each pair takes 8 bytes, so a count of 100 needs 800 left in the stream. The test stands
  // before the vector is sized from the count.
  if (count > kMaxLevelPoints || u64(count) * 8 > stream.BytesLeftBound()) {
    stream.SetState(kStreamFailed);
    return false;
  }
  // All pairs are read before the map is touched, so a stream that breaks off midway leaves the
  // table as it was.
  std::vector<std::pair<u32, u32>> pairs(count);
  for (auto& [key, value] : pairs) {
    stream.ReadU32(key).ReadU32(value);
    if (!stream.IsGood()) return false;
  }
  // Tracks only the keys of this stream: a key already in the table is still overwritten. For
  // saved pairs (5,a), (7,b), (5,c) the backward walk sets 5 to c and 7 to b, then skips a.
  std::unordered_set<u32> loaded;
  for (auto pair = pairs.rbegin(); pair != pairs.rend(); ++pair)
    if (loaded.insert(pair->first).second) map.SetAt(pair->first, pair->second);
  return true;
}

bool CPointTable::Save(CStream& stream) const {
  stream.WriteU32(u32(map.GetCount()));
  for (const CMap::Node* node = map.First(); node; node = map.Next(node))
    stream.WriteU32(node->key).WriteU32(node->value);
  return stream.IsGood();
}

namespace {

// Reverses PackLevelPoint. With rect.x0 64 and rect.y0 32, packed 0x1050A gives x 10 + 64 = 74, y
// 5 + 32 = 37 and layer 1. Eight bits per axis limit a point to 255 cells from the origin.
void Unpack(const CCellRect& rect, u32 packed, i32& x, i32& y, i32& layer) {
  x = i32(packed & 0xFF) + rect.x0;
  y = i32((packed >> 8) & 0xFF) + rect.y0;
  layer = i32((packed >> 16) & 1);
}

}  // namespace

i32 CLevelMaps::GetMarkPoint(u32 number, i32& x, i32& y, i32& layer, i32& value) const {
  u32 packed = 0;
  if (!markPoints.Get(number, packed)) return 0;
  Unpack(rect, packed, x, y, layer);
  value = i32((packed >> 17) & 0xFFF);
  return 1;
}

// The value keeps 12 bits, so 0 to 4095 come back unchanged.
void CLevelMaps::SetMarkPoint(u32 number, i32 x, i32 y, i32 layer, i32 value) {
  markPoints.Set(number, PackLevelPoint(x - rect.x0, y - rect.y0, layer, value));
}

i32 CLevelMaps::GetFirstMarkPoint() const { return markPoints.First(); }

// The last point comes back together with the answer 0, so a caller uses the outputs first and
// tests the answer afterwards, starting only from a non-zero first position.
i32 CLevelMaps::GetNextMarkPoint(i32 position, u32& number, i32& x, i32& y, i32& layer,
                                 i32& value) const {
  u32 packed = 0;
  if (!markPoints.Next(position, number, packed)) return 0;
  Unpack(rect, packed, x, y, layer);
  value = i32((packed >> 17) & 0xFFF);
  return position;
}

i32 CLevelMaps::GetProductionPoint(u32 number, i32& x, i32& y, i32& layer) const {
  u32 packed = 0;
  if (!productionPoints.Get(number, packed)) return 0;
  Unpack(rect, packed, x, y, layer);
  return 1;
}

void CLevelMaps::SetProductionPoint(u32 number, i32 x, i32 y, i32 layer) {
  productionPoints.Set(number, PackLevelPoint(x - rect.x0, y - rect.y0, layer, 0));
}

i32 CLevelMaps::GetFirstProductionPoint() const { return productionPoints.First(); }

i32 CLevelMaps::GetNextProductionPoint(i32 position, u32& number, i32& x, i32& y,
                                       i32& layer) const {
  u32 packed = 0;
  if (!productionPoints.Next(position, number, packed)) return 0;
  Unpack(rect, packed, x, y, layer);
  return position;
}

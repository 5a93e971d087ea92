// Callable strikes granted by the mission, and the warning of the players near a strike.
#include <algorithm>

#include "core/translation.h"
#include "gamedata/cell_maps.h"
#include "gamedata/level.h"
#include "players/cell_heights.h"
#include "players/hidden_blocks.h"
#include "players/player.h"
#include "players/slot_lookup.h"

namespace {

constexpr i32 kWarningEvents = 19;
// Used for every layer but 0, where the ground height of the cell is taken.
constexpr i32 kOtherLayerHeight = 2048;

}  // namespace

// Returns the id of the new supply, or -1 if there is no strike record or if a supply meant to
// vanish when used up would start without charges. Ids come from a counter instead of the list
// position, so they stay valid when other supplies are removed.
i32 CPlayer::AddStrike(i32 strike, i32 carrier, i32 count, i32 a, i32 b, i32 c,
                       i32 removeWhenUsedUp, const char* captionKey, i32 warning, i32 charges) {
  if (strike == -1 || (removeWhenUsedUp && charges <= 0)) return -1;
  CStrikeSupply entry;
  entry.id = strikeSupplyCounter++;
  entry.charges = charges;
  entry.projectileRecord = strike;
  entry.carrierRecord = carrier;
  // CallStrike unpacks these four words in the same order, so the two must change together.
  entry.values[0] = u32(count), entry.values[1] = u32(a), entry.values[2] = u32(b);
  entry.values[3] = u32(c);
  entry.removeWhenUsedUp = u32(removeWhenUsedUp);
  // The caption is translated once, when the strike is granted, and the text is stored.
  if (captionKey && *captionKey) entry.caption = Translate(captionKey);
  entry.warningEvent = warning;
  strikeSupplies.Add(entry);
  return entry.id;
}

// The index holds only until the list changes; callers that keep a strike for longer keep its id.
i32 CPlayer::FindStrike(i32 id) const {
  for (i32 n = 0; n < strikeSupplies.GetSize(); ++n)
    if (strikeSupplies[n].id == id) return n;
  return -1;
}

void CPlayer::AddStrikeCharges(i32 id, i32 n) {
  const i32 index = FindStrike(id);
  // Added as unsigned so that overflow wraps; a negative n takes charges away, 3 and -1 giving 2.
  if (index != -1) strikeSupplies[index].charges = i32(u32(strikeSupplies[index].charges) + u32(n));
}

// An unknown id and a supply without charges both give 0.
i32 CPlayer::GetStrikeCharges(i32 id) const {
  const i32 index = FindStrike(id);
  return index == -1 ? 0 : strikeSupplies[index].charges;
}

// Setting 0 leaves the entry in the list; the removal of used-up supplies happens in CallStrike.
void CPlayer::SetStrikeCharges(i32 id, i32 n) {
  const i32 index = FindStrike(id);
  if (index != -1) strikeSupplies[index].charges = n;
}

void CPlayer::RemoveStrike(i32 id) {
  const i32 index = FindStrike(id);
  if (index != -1) strikeSupplies.RemoveAt(index);
}

void CPlayer::CallStrike(i32 id, i32 x, i32 y, i32 layer) {
  const i32 index = FindStrike(id);
  if (index == -1 || layer != 0 || strikeSupplies[index].charges <= 0) return;
  // The launch may reach scripts and the list; work from a copy and find the entry again.
  const CStrikeSupply entry = strikeSupplies[index];
  const u32* v = entry.values;
  // The pay argument is 0: a granted strike costs a charge, not money.
  const i32 launched = LaunchStrike(x, y, entry.carrierRecord, entry.projectileRecord, i32(v[0]),
                                    i32(v[1]), i32(v[2]), i32(v[3]), 0, entry.warningEvent);
  const i32 now = FindStrike(id);
  if (now == -1) return;
  // A refused launch keeps its charge.
  if (launched == 1) --strikeSupplies[now].charges;
  if (strikeSupplies[now].charges == 0 && strikeSupplies[now].removeWhenUsedUp) RemoveStrike(id);
}

void CPlayer::WarnPlayersNearStrike(i32 event, i32 x, i32 y, i32 layer) {
  if (event < 0 || event >= kWarningEvents || layer < 0 || layer >= kHiddenBlockLayers || !world)
    return;
  const i32 height = layer == 0 ? CellGroundHeight(x, y) : kOtherLayerHeight;
  // The centre of the cell in 1/256 steps: cell 10 becomes 2688.
  const CMapPos at{u16(x * 256 + 128), u16(y * 256 + 128), u16(height)};
  const CCellRect& r = world->rect;
  // The target's block and its neighbours, cut to the world: x 10 lies in block 2, so blocks 1 to
  // 3 are looked at. The far edge is exclusive, hence the - 1.
  const i32 bx0 = std::max((x >> 2) - 1, r.x0 >> 2), bx1 = std::min((x >> 2) + 1, (r.x1 - 1) >> 2);
  const i32 by0 = std::max((y >> 2) - 1, r.y0 >> 2), by1 = std::min((y >> 2) + 1, (r.y1 - 1) >> 2);
  // Collects a bit per player, so someone present in several blocks is warned once. Players for
  // whom a block is hidden are masked out of that block.
  u16 warned = 0;
  for (i32 by = std::max(by0, 0); by <= by1 && by < kBlocksPerSide; ++by)
    for (i32 bx = std::max(bx0, 0); bx <= bx1 && bx < kBlocksPerSide; ++bx)
      warned |= u16(cellMaps.blockPlayerMask[BlockIndex(bx, by)] & ~hiddenBlockMap[layer][by][bx]);
  for (i32 p = 0; p < kLevelPlayerEntries; ++p) {
    // The player calling the strike gets no warning.
    if (!(warned & (1u << p)) || p == playerNumber) continue;
    if (CPlayer* other = GetSlotPlayerInWorldOf(*this, p)) other->PlayTalkEventAt(event, at, 0);
  }
}

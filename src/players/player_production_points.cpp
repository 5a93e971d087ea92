// The player's production points, its assembly point, its sight and uncovering its level.
#include "gamedata/cell_distance.h"
#include "gamedata/level.h"
#include "objects/generic.h"
#include "objects/level_objects.h"
#include "objects/object_services.h"
#include "players/global_player.h"
#include "players/assembly_layer.h"
#include "players/player.h"
#include "players/player_interface.h"
#include "players/player_object_queries.h"

namespace {

constexpr i32 kTalkProductionPointCaptured = 17;
constexpr i32 kTalkProductionPointLost = 18;
// Added to the distance rather than ruling the point out: 10 cells away on the other layer counts
// 110 and loses to 109 on the same layer, but wins against 111.
constexpr i32 kOtherLayerPenalty = 100;

// Adding, removing and selecting a point all build their cell here, so their coordinates are
// narrowed alike and compare equal.
CMapPos PointCell(i32 x, i32 y, i32 layer) { return CMapPos{u16(x), u16(y), u16(layer)}; }

// Scales a cell to the finer units that PlayTalkEventAt is given: cell 10, 20 on layer 1 becomes
// 2560, 5120, 8192. The 16-bit fields hold the result for cell coordinates up to 255 and layers up
// to 7.
CMapPos CellCentre(const CMapPos& cell) {
  return CMapPos{u16(cell.x << 8), u16(cell.y << 8), u16(cell.z << 13)};
}

i32 IndexOfPoint(const CMapPosArray& points, const CMapPos& cell) {
  for (i32 i = 0; i < points.GetSize(); ++i)
    if (points[i] == cell) return i;
  return -1;
}

// The first of the nearest, a point on another layer counting as far.
i32 NearestPoint(const CMapPosArray& points, const CMapPos& from) {
  i32 best = -1;
  i32 bestDistance = 0;
  for (i32 i = 0; i < points.GetSize(); ++i) {
    const CMapPos& p = points[i];
    const i32 distance = OctagonalDistance(i32(p.x) - i32(from.x), i32(p.y) - i32(from.y)) +
                         (p.z != from.z ? kOtherLayerPenalty : 0);
    // The test for -1 lets the first point in, since no distance is below the initial 0. The
    // strict comparison keeps the earlier point on a tie.
    if (best == -1 || distance < bestDistance) {
      best = i;
      bestDistance = distance;
    }
  }
  return best;
}

}  // namespace

// A cell already listed is ignored, without a talk event. If no point is active, the added one
// becomes active and the panels are redrawn; otherwise the choice stays as it is.
void CPlayer::AddProductionPoint(i32 x, i32 y, i32 layer, i32 talk) {
  const CMapPos cell = PointCell(x, y, layer);
  if (IndexOfPoint(productionPoints, cell) != -1) return;
  if (talk) PlayTalkEventAt(kTalkProductionPointCaptured, CellCentre(cell), 0);
  productionPoints.Add(cell);
  if (activeProductionPoint != -1) return;
  activeProductionPoint = 0;
  if (gameInterface) gameInterface->MarkPanelsDirty();
}

void CPlayer::RemoveProductionPoint(i32 x, i32 y, i32 layer, i32 talk) {
  const CMapPos cell = PointCell(x, y, layer);
  const i32 index = IndexOfPoint(productionPoints, cell);
  if (index == -1) return;
  if (talk) PlayTalkEventAt(kTalkProductionPointLost, CellCentre(cell), 0);
  productionPoints.RemoveAt(index);
  if (activeProductionPoint > index) --activeProductionPoint;
  if (activeProductionPoint == index) {
    // The removed cell is already out of the list, so the search cannot return it. An empty list
    // gives -1, on which ShowActiveLook returns without doing anything.
    activeProductionPoint = NearestPoint(productionPoints, cell);
    ShowActiveLook(1);
    if (gameInterface) gameInterface->MarkPanelsDirty();
  }
}

// Works on whichever point is active at the time of the call, so a caller changing the index must
// call it on both sides of the change. Nothing happens if no object is found at the cell or it is
// not a CGeneric.
void CPlayer::ShowActiveLook(i32 active) {
  if (activeProductionPoint < 0 || activeProductionPoint >= productionPoints.GetSize()) return;
  const CMapPos& cell = productionPoints[activeProductionPoint];
  CObjectRef<> found;
  if (!FindProductionPointObject(cell.x, cell.y, cell.z, found, 0)) return;
  if (auto* point = dynamic_cast<CGeneric*>(found.Get())) playerObjectQueries->ShowPointLook(*point, *this, active);
}

void CPlayer::SetActiveProductionPoint(i32 x, i32 y, i32 layer) {
  const i32 index = IndexOfPoint(productionPoints, PointCell(x, y, layer));
  if (index == -1 || index == activeProductionPoint) return;
  // Must come before the index changes, or the old point would keep its active look.
  ShowActiveLook(0);
  activeProductionPoint = index;
  ShowActiveLook(1);
  if (gameInterface) gameInterface->MarkPanelsDirty();
}

// On false the three outputs are left untouched, so a caller must test the result before using
// them.
bool CPlayer::GetActiveProductionPoint(i32& x, i32& y, i32& layer) const {
  if (activeProductionPoint < 0 || activeProductionPoint >= productionPoints.GetSize()) return false;
  const CMapPos& cell = productionPoints[activeProductionPoint];
  x = cell.x;
  y = cell.y;
  layer = cell.z;
  return true;
}

bool CPlayer::ActiveProductionCell(CMapPos& cell) const {
  if (activeProductionPoint < 0 || activeProductionPoint >= productionPoints.GetSize()) return false;
  cell = productionPoints[activeProductionPoint];
  return true;
}

// Walks the level's production points until one carries the number, then hands its object to
// CapturePoint. Position 0 ends the walk, and an unknown number changes nothing.
void CPlayer::CaptureProductionPoint(i32 number) {
  if (!world) return;
  for (i32 position = world->GetFirstProductionPoint(); position != 0;) {
    // A walk that reads nothing leaves a number that cannot match.
    u32 pointNumber = u32(number) + 1;
    i32 x = 0, y = 0, layer = 0;
    position = world->GetNextProductionPoint(position, pointNumber, x, y, layer);
    if (pointNumber != u32(number)) continue;
    CObjectRef<> found;
    // The number has matched, so a missing object ends the search instead of moving on to another
    // point.
    if (!FindProductionPointObject(x, y, layer, found, 0)) return;
    if (CGeneric* point = AsGenericOrNull(found.Get())) playerObjectQueries->CapturePoint(*point, *this);
    return;
  }
}

bool CPlayer::GetAssemblyPoint(i32& x, i32& y, i32& layer) const {
  // The layer field doubles as the marker for having no assembly point; x and y mean nothing then.
  if (assemblyPoint.z == kNoAssemblyLayer) return false;
  x = assemblyPoint.x;
  y = assemblyPoint.y;
  layer = assemblyPoint.z;
  return true;
}

// A bit set in either mask is set in the result.
u16 CPlayer::GetVisionMask() const { return u16(friendMask | spiedByMask); }

void CPlayer::RevealLevel(i32 layer) {
  if (globalPlayer && world) globalPlayer->RevealWorld(world, layer);
}

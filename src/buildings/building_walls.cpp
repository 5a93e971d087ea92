// Joins of a wall building with its neighbours of the same player and group, shown by two
// animation tracks, and the corner and edge pieces a building's footprint clears.
#include "buildings/building.h"

#include "buildings/passives/passive.h"
#include "core/object_ref_array.h"
#include "objects/cell_occupancy.h"
#include "objects/footprints.h"
#include "objects/top_objects.h"

namespace {

// Each join owns two bits of animationFlags, one for playing forwards and one for backwards. The
// front pair lies in the low half of the byte and the back pair in the high half, so one join can
// change without touching the other.
constexpr u8 kFrontForwards = 0x1, kFrontBackwards = 0x2;
constexpr u8 kBackForwards = 0x10, kBackBackwards = 0x20;

// Track 1 shows the front join, track 2 the back join. The frames are the building's own
// frame counters, which its save carries: a mesh may be shared by many walls.
i32 TrackOf(i32 front) { return front ? 1 : 2; }
// Both direction bits of one join, for clearing them together: 0x3 for the front, 0x30 for the
// back.
u8 TrackBits(i32 front) {
  return front ? kFrontForwards | kFrontBackwards : kBackForwards | kBackBackwards;
}

// A track without frames gives 0, the same as a track with one frame. SetJoin then finds nothing
// to play, and the subtraction never yields -1.
i32 LastFrame(const CObjectMesh& mesh, i32 track) {
  const i32 count = mesh.GetTrackFrameCount(track);
  return count == 0 ? 0 : count - 1;
}

// Only the high 16 bits of the record id and the group are compared, so 0x00120003 belongs to
// group 0x00120000. A group of -1 stands for none and matches no piece.
bool IsConnectingPieceOf(CMapObject& object, i32 group) {
  CPassive* piece = AsPassive(&object);
  return piece && (piece->GetPassiveFlags() & kPassiveConnecting) && group != -1 &&
         (piece->recordId & ~0xFFFF) == (group & ~0xFFFF);
}

// The low end cell first, then the high one, beyond the ends of the building's axis.
void GetEndCells(CBuilding& building, i32 cells[2][2]) {
  const CCellRect rect = building.GetFootprintRect();
  // The top two bits of the angle byte are the quarter, and an odd quarter lies along y. Angle 64
  // is quarter 1, so its ends differ in y. The rectangle's x1 and y1 are exclusive and therefore
  // already name the cell beyond the high end.
  if (((building.angles.values[0] >> 6) & 1) == 0) {
    cells[0][0] = rect.x0 - 1, cells[0][1] = rect.y0;
    cells[1][0] = rect.x1, cells[1][1] = rect.y0;
  } else {
    cells[0][0] = rect.x0, cells[0][1] = rect.y0 - 1;
    cells[1][0] = rect.x0, cells[1][1] = rect.y1;
  }
}

// The cells a gate opens never continue a line.
bool IsGateCell(CBuilding& gate, i32 x, i32 y, i32 layer) {
  CMapPos cells[kMaxGateCells];
  const i32 count = gate.GetGateCells(cells, 1);
  for (i32 i = 0; i < count; ++i)
    if (cells[i].x == x && cells[i].y == y && cells[i].z == layer) return true;
  return false;
}

}  // namespace

// Looks at both end cells, tells matching neighbours about the join and then sets this building's
// own two joins. It also serves a building that is no longer in the block grid: the neighbours are
// then told to open up, and its own frames stay as they are.
void CBuilding::UpdateConnections(i32 immediate) {
  const u32 mask = RecordValue(*this, kValueConnectionMask);
  if (mask == 0) return;
  const bool placed = IsInBlockGrid();
  const i32 quarter = angles.values[0] >> 6;
  const i32 layer = position.Layer();
  const i32 group = i32(RecordValue(*this, kValueJoinGroup));
  i32 joined[2] = {0, 0};  // low end, high end
  i32 ends[2][2] = {};
  GetEndCells(*this, ends);
  for (i32 end = 0; end < 2; ++end) {
    CObjectRef<CMapObject> found;
    CMapObject* other = FindObjectAtCell(2, ends[end][0], ends[end][1], layer, found, this);
    if (!other) continue;
    // Quarters 0 and 1 have their front at the low end.
    const bool isFront = (end == 0) == (quarter < 2);
    CBuilding* wall = AsBuilding(other);
    // Walls join only when their connection masks share a bit and both face the same quarter.
    // Walls turned by half a circle against each other therefore do not join.
    if (wall && wall->GetPlayer() == GetPlayer() && (RecordValue(*wall, kValueConnectionMask) & mask) &&
        (wall->angles.values[0] >> 6) == quarter) {
      joined[end] = 1;
      // The neighbour is joined at its opposite end. In quarter 0 the low end is this wall's
      // front, so the wall standing there gets its back join set.
      wall->SetJoin(isFront ? 0 : 1, placed ? 1 : 0, immediate);
    } else if (placed && IsConnectingPieceOf(*other, group)) {
      joined[end] = 1;
      AsPassive(other)->UpdateConnectedPiece();
    }
  }
  if (!placed) return;
  // Maps the low and high ends back to front and back. In quarter 2 the front is end 1, so
  // joined[1] drives the front track and joined[0] the back track.
  const i32 frontEnd = quarter < 2 ? 0 : 1;
  SetJoin(1, joined[frontEnd], immediate);
  SetJoin(0, joined[1 - frontEnd], immediate);
}

// Chooses the way a track has to play, or jumps straight to its end frame when immediate is set. A
// track already at the wanted end gets no bit, so repeated calls with the same state start
// nothing.
void CBuilding::SetJoin(i32 front, i32 joined, i32 immediate) {
  CObjectMesh* mesh = GetMesh(0);
  if (!mesh) return;
  const i32 track = TrackOf(front);
  u16& frame = TrackFrame(track);
  const i32 last = LastFrame(*mesh, track);
  const u8 bits = TrackBits(front);
  const u8 forwards = front ? kFrontForwards : kBackForwards;
  const u8 backwards = front ? kFrontBackwards : kBackBackwards;
  // Both bits go first, so a join that changes halfway never holds two directions. The frame is
  // kept, and the track turns round from where it stands.
  animationFlags = u8(animationFlags & ~bits);
  if (joined && frame < last) {
    if (immediate)
      frame = u16(last);
    else
      animationFlags = u8(animationFlags | forwards);
  } else if (!joined && frame > 0) {
    if (immediate)
      frame = 0;
    else
      animationFlags = u8(animationFlags | backwards);
  }
}

// Advances one join by one frame per call. The first set bit in the list ends the call, so the
// back track waits until the front one has finished. With a last frame of 3 and a start at 0,
// three calls move the frame and the fourth clears the bits.
void CBuilding::StepJoinAnimations() {
  CObjectMesh* mesh = GetMesh(0);
  if (!mesh) return;
  for (u8 bit : {kFrontForwards, kFrontBackwards, kBackForwards, kBackBackwards}) {
    if (!(animationFlags & bit)) continue;
    const i32 front = bit < kBackForwards ? 1 : 0;
    const i32 track = TrackOf(front);
    u16& frame = TrackFrame(track);
    const bool forwards = bit == kFrontForwards || bit == kBackForwards;
    if (forwards && frame < LastFrame(*mesh, track))
      ++frame;
    else if (!forwards && frame > 0)
      --frame;
    else
      animationFlags = u8(animationFlags & ~TrackBits(front));
    return;
  }
}

// Refreshes only the connecting pieces at the two ends. Neighbouring walls are left to
// UpdateConnections.
void CBuilding::UpdateEdgePassives() {
  const i32 group = i32(RecordValue(*this, kValueJoinGroup));
  if (group == -1) return;
  i32 ends[2][2] = {};
  GetEndCells(*this, ends);
  for (const auto& cell : ends) {
    CObjectRef<CMapObject> found;
    CMapObject* other = FindObjectAtCell(2, cell[0], cell[1], position.Layer(), found, this);
    if (other && IsConnectingPieceOf(*other, group)) AsPassive(other)->UpdateConnectedPiece();
  }
}

bool CBuilding::IsEndCell(i32 x, i32 y, i32 layer) {
  if (layer != position.Layer()) return false;
  // A gate's opening cells are ruled out before the geometric test, so a line is not continued
  // into the opening.
  if (GetBuildingKind() == kBuildingGate && IsGateCell(*this, x, y, layer)) return false;
  const CCellRect rect = GetFootprintRect();
  if (((angles.values[0] >> 6) & 1) == 0)
    return (x == rect.x0 - 1 || x == rect.x1) && y >= rect.y0 && y < rect.y1;
  return (y == rect.y0 - 1 || y == rect.y1) && x >= rect.x0 && x < rect.x1;
}

void CBuilding::ClearEdgesUnderFootprint(i32 x, i32 y, i32 layer, u8 direction) {
  const CCellRect rect = GetFootprintRectAt(GetFootprintCode(direction), x, y);
  if (rect.IsEmpty()) return;
  // Per call: a removal may place or remove other objects, which must not see this list.
  CObjectRefArray covered;
  // Blocks are 4 x 4 cells and the rectangle's upper bounds are exclusive, hence the -1. For x0 =
  // 3 and x1 = 5 the cells 3 and 4 give blocks 0 and 1.
  for (i32 by = rect.y0 >> 2; by <= (rect.y1 - 1) >> 2; ++by)
    for (i32 bx = rect.x0 >> 2; bx <= (rect.x1 - 1) >> 2; ++bx) {
      if (!IsBlockOnMap(bx, by)) continue;
      WalkTopObjects(BlockIndex(bx, by), [&](CMapObject& object) {
        CPassive* piece = AsPassive(&object);
        if (!piece) return false;
        const u32 flags = piece->GetPassiveFlags();
        // The corner bit is tested first, so a piece with both bits is judged as a corner only.
        const bool all = (flags & kPassiveCorner) ? piece->IsCornerCoveredBy(*this, x, y, layer, direction, 0)
                         : (flags & kPassiveEdge) ? piece->IsEdgeCoveredBy(*this, x, y, layer, direction, 0)
                                                  : false;
        // The walk only collects. Removing a piece here would change the object list while it is
        // being walked.
        if (all) covered.Add(CObjectRef<>(piece));
        return false;
      });
      // One removal can take other collected pieces with it, so each reference is tested again for
      // an object that is still active.
      for (i32 i = 0; i < covered.GetSize(); ++i)
        if (auto* piece = static_cast<CGeneric*>(covered[i].Get()); piece && piece->IsActive())
          piece->Remove(0, nullptr);
      covered.RemoveAll();
    }
}

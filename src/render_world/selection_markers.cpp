// Marker rules and the sprites of the selection frame and the owner badge.
#include "render_world/selection_markers.h"

#include <algorithm>
#include <cmath>

#include "gamedata/parameter_database.h"
#include "gamedata/record_values.h"
#include "gamedata/session_state.h"
#include "mesh/camera.h"
#include "mesh/drawing_state.h"
#include "mesh/drawn_object.h"
#include "mesh/mesh.h"
#include "objects/owned_object.h"
#include "players/player.h"
#include "players/player_object_queries.h"
#include "render/render_device.h"
#include "render/render_driver.h"
#include "render/render_state.h"
#include "render_world/engine_resources.h"
#include "render_world/engine_switches.h"
#include "render_world/frame_interface.h"
#include "render_world/viewed_side.h"
#include "render_world/visible_objects.h"

namespace {

// Picks a marker for each visible object and draws it as flat sprites at a point projected from
// the object. DrawSelectionMarkers gathers the viewer's state once, ChooseMarker turns an object's
// record flags, side and recent ticks into a choice, and the choice leads to DrawSelectionFrame or
// DrawOwnUnitBadge. Both place the object's world matrix before ProjectAnchor, which reads it, and
// size their sprites by its distance. The parts of a frame share one CFrameBox, and they rely on
// the selection atlas staying bound until the unit type icon, drawn last, binds its own texture.
constexpr u32 kAnchorSlot = 59;
constexpr u32 kNoiseMarkerSlot = 55;
constexpr float kDepth = 0.001f;
constexpr float kAtlas = 256.0f;
constexpr float kDistanceToScale = 0.071428575f;  // 1 / 14 cells
constexpr float kAnchorBehindEye = -9999.0f;            // projected points behind the eye lie at -10000
constexpr u32 kOpaque = 0xFFFFFFFF;
// The top byte is the alpha: 0x80 is 128 of 255, about half.
constexpr u32 kTranslucent = 0x80FFFFFF;
constexpr u32 kOpaqueInjury = 0xFF8080FF;
constexpr u32 kTranslucentInjury = 0x808080FF;
constexpr u16 kStatusIconBits = 0x202;
constexpr u8 kMarkedHuman = 1u << 1;
constexpr i32 kHumanRecordHitPoints = 51;
constexpr i32 kUnitTypeIcons = 24;
constexpr i32 kSeatSlots = 9;

// Pips by race 1..3: empty, normal and marked u ranges.
struct CRacePips {
  float empty, normal, marked;
};
// Left edges in atlas texels; a pip is kPipWidth wide, so race 1's normal pip runs from 131 to
// 143, where its empty one starts.
constexpr CRacePips kRacePips[3] = {{143, 131, 155}, {179, 167, 191}, {215, 203, 227}};
constexpr float kPipWidth = 12.0f;
// Owner badges by race 1..3: u0, u1, v0, v1.
constexpr float kRaceBadges[3][4] = {{137, 171, 91, 125}, {178, 211, 91, 124}, {218, 251, 91, 124}};

// Races without their own atlas entries draw race 1's.
i32 AtlasRace(i32 race) { return race >= 1 && race <= 3 ? race : 1; }

// Takes atlas texels and scales them to texture coordinates: 128 becomes 0.5.
void Sprite(float x0, float x1, float y0, float y1, float u0, float u1, float v0, float v1, u32 colour) {
  RenderDriver.RenderDrawSprite(x0, x1, y0, y1, u0 / kAtlas, u1 / kAtlas, v0 / kAtlas, v1 / kAtlas, colour, kDepth);
}

void BindAtlas(CTexture* texture) {
  if (texture) texture->Bind(0, 0x1000, 0);
}

u32 MarkerFlags(CGeneric& object) { return RecordValue(object, kValueRecordFlags); }

// By its type, not its class id: a class id is what the object says of itself.
COwnedObject* AsOwned(CGeneric& object) { return dynamic_cast<COwnedObject*>(&object); }

// The upper 16 bits of a record id are its group: 0x00030005 lies in group 3. A negative id or a
// group past the table gives 0, which AtlasRace later turns into race 1.
i32 RecordGroupRace(i32 recordId) {
  const CRecordGroupTable& groups = GetRecordGroups();
  const i32 group = recordId >> 16;
  return recordId >= 0 && group < groups.GetSize() ? i32(groups[group].race) : 0;
}

// The anchor on the screen and the eye distance of the object placed by CurrentWorldMatrix;
// false when it is not to be drawn.
struct CAnchor {
  float px = 0.0f, py = 0.0f, distance = 0.0f;
  // Both halves are 256, which reads as 1.0 after the division by 256: the size used when the mesh
  // has no slot 59.
  u32 sizeWord = 0x01000100;
};

// The anchor comes from slot 59, else slot 55, else the object's origin. Just slot 59 also brings
// a size. CurrentWorldMatrix must already hold this object's placement.
bool ProjectAnchor(CGeneric& object, CAnchor& anchor) {
  float p[3] = {};
  CMesh* first = DrawnMesh(object, 0);
  if (first && first->slots[kAnchorSlot].x != kUndefinedSlot) {
    const CMeshSlot& slot = first->slots[kAnchorSlot];
    // Slot positions are in 256ths: 384 is 1.5.
    p[0] = float(slot.x) / 256.0f, p[1] = float(slot.y) / 256.0f, p[2] = float(slot.z) / 256.0f;
    anchor.sizeWord = slot.offsetPair;
  } else if (first && first->slots[kNoiseMarkerSlot].x != kUndefinedSlot) {
    const CMeshSlot& slot = first->slots[kNoiseMarkerSlot];
    p[0] = float(slot.x) / 256.0f, p[1] = float(slot.y) / 256.0f, p[2] = float(slot.z) / 256.0f;
  }
  for (i32 r = 0; r < 4; ++r)
    for (i32 c = 0; c < 4; ++c) cameraMatrices.world.m[r][c] = CurrentWorldMatrix.m[r][c];
  // Must follow the matrix copy and precede ProjectPoint, or the point would be projected with the
  // object placed before. ProjectPoint overwrites p with the screen position.
  CCamera::BuildWorldViewProjection();
  CCamera::ProjectPoint(p[0], p[1], p[2]);
  const float reach = kMarkerScreenReach;
  // The margin lets a marker whose anchor lies just off the screen still show the part that
  // reaches into it.
  if (p[0] <= kAnchorBehindEye || p[0] < -reach || p[1] < -reach || p[0] > float(deviceScreen.width) + reach ||
      p[1] > float(deviceScreen.height) + reach)
    return false;
  anchor.px = p[0], anchor.py = p[1];
  float eye[3];
  CCamera::GetEyePosition(eye[0], eye[1], eye[2]);
  float d[3];
  for (i32 c = 0; c < 3; ++c) d[c] = std::fabs(eye[c] - CurrentWorldMatrix.m[3][c]);
  std::sort(d, d + 3);
  // An estimate of the length without a square root: the largest offset, half the middle one and a
  // quarter of the smallest. Offsets 4, 3 and 0 give 5.5 where the true length is 5. The lower
  // limit bounds how large a marker grows near the eye.
  anchor.distance = std::max(d[2] + d[1] / 2.0f + d[0] / 4.0f, kMarkerNearestDistance);
  return true;
}

struct CFrameBox {
  // In screen pixels, with y growing downwards: y0 is the lower edge and y1 the upper one. W is
  // the width, a the length of a corner bar, t its thickness, b the height of a health or stock
  // bar, and s the unit the icons are sized by.
  float x0 = 0, x1 = 0, y0 = 0, y1 = 0, W = 0, a = 0, t = 0, b = 0, s = 0;
};

void DrawCornerBars(const CFrameBox& box, float x0, float W, float y0, float y1, u32 sideColour, u32 colour) {
  // The bars' colour is a single atlas texel, in column sideColour of row 126. The added half aims
  // at its centre, so linear filtering does not mix in the neighbours.
  const float u = (float(sideColour) + 0.5f) / kAtlas, v = 126.5f / kAtlas;
  const float a = box.a, t = box.t;
  const float bars[8][4] = {{x0, x0 + a, y0 - t, y0},         {x0 - t, x0, y0 - a, y0},
                            {x0, x0 + a, y1, y1 + t},         {x0 - t, x0, y1, y1 + a},
                            {x0 + W - a, x0 + W, y0 - t, y0}, {x0 + W, x0 + W + t, y0 - a, y0},
                            {x0 + W - a, x0 + W, y1, y1 + t}, {x0 + W, x0 + W + t, y1, y1 + a}};
  for (const auto& bar : bars) RenderDriver.RenderDrawSprite(bar[0], bar[1], bar[2], bar[3], u, u, v, v, colour, kDepth);
}

void DrawAmmunition(CGeneric& object, const CFrameBox& box, i32 foe, u32 colour) {
  const u32 m = object.GetMaxAmmo();
  if (m == 0) return;
  const u32 n = std::min(m, 4u);
  // Rounds up, so the last shot still shows a full icon: with a maximum of 10 there are 4 icons,
  // and 1 shot gives (4 + 9) / 10 = 1, 5 shots give 2, none gives 0. The return above keeps m from
  // being a zero divisor.
  const u32 full = (n * object.GetAmmo() + m - 1) / m;
  for (u32 i = 0; i < n; ++i) {
    const float u0 = i < full ? 103.0f : 115.0f;
    Sprite(box.x0 + float(i) * box.s / 3.0f, box.x0 + float(i + 1) * box.s / 3.0f, box.y1, box.y1 + box.s, u0,
           u0 + 11.0f, 93, 120, colour);
  }
  const COwnedObject* owned = AsOwned(object);
  // The foe test matters because a disguised foe also gets the ammunition row; its status icon
  // stays hidden.
  if (owned && foe == 0 && (object.GetScreamFlags() & kStatusIconBits))
    Sprite(box.x0, box.x0 + box.s, box.y1 + box.s, box.y1 + 2.0f * box.s, 0, 32, 201, 237, colour);
}

void DrawExperience(CGeneric& object, const CFrameBox& box, u32 colour) {
  const i32 level = object.GetExperienceLevel();
  if (object.GetMaxExperienceLevel() == 0 || level == 0) return;
  const i32 i = level - 1;
  // Four icons to a row, two rows: level 6 has i 5, so column 1 of the second row. Levels above 8
  // repeat the second row.
  const float u0 = float(32 * (i % 4));
  const float v0 = i < 4 ? 129.0f : 165.0f;
  Sprite(box.x0, box.x0 + box.s, box.y0 - box.s, box.y0, u0, u0 + 32.0f, v0, v0 + 36.0f, colour);
}

void DrawGroupNumber(COwnedObject& owned, const CFrameBox& box, u32 colour) {
  // Read as a signed byte, so 255 becomes -1 and means no number to draw.
  i32 g = i8(owned.groupNumber);
  if (g < 0) return;
  const float dw = std::trunc(box.s * 2.0f / 3.0f);
  float right = box.x1 - box.s / 4.0f;
  // Digits go from the units leftwards: 12 draws the 2, then the 1 beside it. The test comes last
  // so that group 0 still draws its digit.
  do {
    const float e = float(g % 10);
    Sprite(right - dw, right, box.y0 - 1.25f * box.s, box.y0 - 0.25f * box.s, 12.0f * e + 0.5f, 12.0f * e + 12.5f, 71,
           88, colour);
    right -= dw;
    g /= 10;
  } while (g > 0);
}

// The bars from the frame's top upwards; the row the crew pips take.
float DrawBars(CGeneric& object, const CFrameBox& box, u32 colour) {
  // yb is the lower edge of the next bar. With y1 100, b 4 and t 2 it starts at 94, and each bar
  // drawn lifts it by 6; a bar that is off or has a maximum of 0 takes no row.
  float yb = box.y1 - box.b - box.t;
  if (ShowHealthBars && object.GetMaxHitPoints() != 0) {
    const float f = float(object.GetHitPoints()) / float(object.GetMaxHitPoints());
    Sprite(box.x0, box.x0 + box.W, yb, yb - box.b, 2, 81, 114, 121, colour);
    // Drawn over the empty bar. The texture is cut with the bar, so 30 of 120 hit points show a
    // quarter of both and the image is not squeezed.
    Sprite(box.x0, box.x0 + f * box.W, yb, yb - box.b, 2, 2 + 79.0f * f, 94, 101, colour);
    yb -= box.b + box.t;
  }
  if (ShowStockBars && object.GetMaxExtraValue() != 0) {
    const float f = float(object.GetExtraValue()) / float(object.GetMaxExtraValue());
    Sprite(box.x0, box.x0 + box.W, yb, yb - box.b, 82, 97, 104, 111, colour);
    Sprite(box.x0, box.x0 + f * box.W, yb, yb - box.b, 82, 97, 94, 101, colour);
    yb -= box.b + box.t;
  }
  return yb;
}

struct CPipRow {
  // Borrowed: the box must outlive the row.
  const CFrameBox* box = nullptr;
  float yb = 0.0f;
  float p = 0.0f;
  float gap = 0.0f;
  // The next free place; Empty and Human each move it on by one, so the order of calls is the
  // order on the screen.
  i32 slot = 0;
  u32 colour = 0, injury = 0;

  void Pip(float u0, float v0, float v1, u32 c, float top, float bottom) const {
    const float x = box->x0 + float(slot) * p;
    Sprite(x, x + p - gap, top, bottom, u0, u0 + kPipWidth, v0, v1, c);
  }
  void Empty(i32 race) {
    Pip(kRacePips[AtlasRace(race) - 1].empty, 57, 84, colour, yb - box->s, yb);
    ++slot;
  }
  // A human's pip: full at its maximum health, else its missing fraction on top in C2.
  void Human(CGeneric& human, i32 race) {
    const CRacePips& pips = kRacePips[AtlasRace(race) - 1];
    const auto* marked = dynamic_cast<CObjectHuman*>(&human);
    const float u0 = marked && (marked->markerByte & kMarkedHuman) ? pips.marked : pips.normal;
    const u32 maximum = RecordValue(human, kHumanRecordHitPoints) & 0xFFFF;
    const u32 health = human.GetCrewHitPoints();
    // A maximum of 0 counts as healthy, which avoids dividing by it; health above the maximum must
    // not reach the unsigned subtraction below.
    if (maximum == 0 || health >= maximum) {
      Pip(u0, 57, 84, colour, yb - box->s, yb);
    } else {
      const float f = float(maximum - health) / float(maximum);
      // With 75 of 100 left f is 0.25: the top quarter takes the injury colour. The texture is
      // split at the same fraction, 57 + 6.75 = 63.75, so the two pieces join into one figure.
      const float split = yb - box->s + f * box->s;
      Pip(u0, 57, 57 + 27.0f * f, injury, yb - box->s, split);
      Pip(u0, 57 + 27.0f * f, 84, colour, split, yb);
    }
    ++slot;
  }
};

// Under a disguise the pips take the race of the disguise; a negative altRace means there is none
// to show, and the human's own record decides.
i32 HumanRace(CGeneric& human, i32 disguised, i32 altRace) {
  if (disguised && altRace >= 0) return altRace;
  return RecordGroupRace(human.recordId);
}

void DrawCrewPips(CGeneric& object, const CFrameBox& box, float yb, i32 disguised, i32 altRace, u32 colour,
                  u32 injury) {
  const u32 capacity = object.GetCrewCapacity();
  if (capacity == 0) return;
  CPipRow row;
  // With s 35 the pips stand 16 pixels apart and the gap is 2, so a pip is 14 wide.
  row.box = &box, row.yb = yb, row.p = (16.0f / 35.0f) * box.s, row.gap = std::trunc(box.s / 15.0f);
  row.colour = colour, row.injury = injury;
  const CObjectOwner* owner = object.GetPlayer();
  const i32 race = disguised && altRace >= 0 ? altRace : owner ? owner->GetRace() : RecordGroupRace(object.recordId);
  const u32 id = object.GetClassId();
  const bool squad = HasClass(id, kClassHumanSquad);
  COwnedObject* owned = AsOwned(object);
  for (i32 seat = 0; owned && seat < kSeatSlots; ++seat) {
    if (owned->GetSeatEntry(seat) == 0) continue;
    if (CObjectHuman* human = owned->GetCrewHuman(seat)) {
      // A seat with an entry but no human gives an empty pip here. Squads skip that, because their
      // vacant places are counted from the capacity after the loop.
      row.Human(*human, HumanRace(*human, disguised, altRace));
    } else if (!squad) {
      row.Empty(race);
    }
  }
  // Taken before the next line skips a place, so the blank that sets off the following pips does
  // not count as crew. A squad of capacity 8 with 5 humans fills places 0 to 4, leaves 5 blank and
  // puts 3 empty pips at 6 to 8.
  const i32 seated = row.slot;
  ++row.slot;
  if (squad)
    for (i32 left = i32(capacity) - seated; left > 0; --left) row.Empty(race);
  if (HasClass(id, kClassTransport))
    for (i32 i = 0; CGeneric* carried = playerObjectQueries->GetCargoObject(object, i); ++i)
      row.Human(*carried, RecordGroupRace(carried->recordId));
}

// Leaves UnitTypeTexture bound, so a sprite from the selection atlas drawn afterwards would need
// BindAtlas again.
void DrawUnitTypeIcon(COwnedObject& owned, float x0, float x1, float y0, float y1) {
  const i32 icon = owned.GetIconIndex();
  if (icon < 0 || icon >= kUnitTypeIcons) return;
  BindAtlas(UnitTypeTexture.Get());
  // The texture is a grid of 4 columns and 6 rows: icon 13 is column 1, row 3, at u 0.25 and v
  // 0.5.
  const float u0 = float(icon % 4) / 4.0f, v0 = float(icon / 4) / 6.0f;
  RenderDriver.RenderDrawSprite(x0, x1, y0, y1, u0, u0 + 0.25f, v0, v0 + 1.0f / 6.0f, kOpaque, kDepth);
}

void SetLinearFiltering() {
  if (RenderDriver.RenderSetFiltering) RenderDriver.RenderSetFiltering(1);
}

}  // namespace

// The rules are tried in order and the first that fits wins: selected, under the cursor, hit or
// serviced, enemy, owner badge. Moving one changes what an object shows when several fit. The side
// is stored before the rules, so a choice without a marker carries it too.
CMarkerChoice ChooseMarker(CGeneric& object, CGeneric* picked, const CMarkerViewer& viewer) {
  CMarkerChoice choice;
  const CViewedSide side = ResolveViewedSide(object, viewer.friends);
  choice.foe = side.foe, choice.disguised = side.disguised;
  choice.altColour = side.altColour, choice.altRace = side.altRace;
  const u32 f = MarkerFlags(object);
  // Writes to the choice outside it and also returns a copy. The show fields receive the masked
  // bit itself, so test them for nonzero, not for 1.
  const auto frame = [&](EMarkerRule rule, i32 opaque, u32 frameBit, u32 infoBit) {
    choice.rule = rule, choice.opaque = opaque, choice.framed = 1;
    choice.showFrame = f & frameBit, choice.showInfo = f & infoBit;
    return choice;
  };
  const u32 selectedBits = kMarkerSelectedFrame | kMarkerSelectedInfo;
  if ((object.flags & kFlagSelected) && (f & selectedBits))
    return frame(EMarkerRule::kSelected, 1, kMarkerSelectedFrame, kMarkerSelectedInfo);
  if ((&object == picked || &object == viewer.hovered) && DynamicSelection && (f & selectedBits))
    return frame(EMarkerRule::kHovered, 0, kMarkerSelectedFrame, kMarkerSelectedInfo);
  COwnedObject* owned = AsOwned(object);
  if (f & (kMarkerHitFrame | kMarkerHitInfo)) {
    const u32 hit = owned ? owned->GetAttackedTick() : 0;
    const u32 service = owned ? owned->GetWorkTick() : 0;
    // A hit at tick 1000 with HitMarkerTicks at 50 shows up to tick 1049.
    const bool hitShows = ShowHitMarkers && viewer.tick < hit + u32(HitMarkerTicks);
    const bool serviceShows = !side.foe && ShowServiceMarkers && viewer.tick < service + u32(ServiceMarkerTicks);
    if (hitShows || serviceShows) return frame(EMarkerRule::kHitOrServiced, 0, kMarkerHitFrame, kMarkerHitInfo);
  }
  if ((f & (kMarkerEnemyFrame | kMarkerEnemyInfo)) && side.foe && !side.disguised && ShowEnemySelection) {
    frame(EMarkerRule::kEnemy, 1, kMarkerEnemyFrame, kMarkerEnemyInfo);
    // With framed 0 the foe value alone gets this choice past the first test of
    // DrawSelectionFrame.
    choice.foe = 1, choice.disguised = 0, choice.framed = 0;
    return choice;
  }
  const CObjectOwner* owner = object.GetPlayer();
  // Without a local player ownBit is 0; the test for that keeps an owner whose bit is 0 from
  // counting as the viewer's. In the editor an object with any owner counts as own.
  const bool own = owner && ((viewer.ownBit != 0 && owner->GetPlayerBit() == viewer.ownBit) || viewer.editor);
  if (owned && own && ((f & kMarkerOwnerBadge) || owned->FindMarkedHuman())) choice.rule = EMarkerRule::kOwnerBadge;
  return choice;
}

// The viewer is filled once before the loop, so the objects of a frame are judged by the same
// tick, hover and side.
void DrawSelectionMarkers(CGeneric* picked) {
  const CPlayer* local = frameInterface->GetLocalPlayer();
  CMarkerViewer viewer;
  viewer.ownBit = local ? local->GetPlayerBit() : 0;
  viewer.friends = local ? local->friendMask : 0;
  viewer.hovered = frameInterface->GetHoveredObject();
  viewer.tick = sessionState->GameTick();
  viewer.editor = sessionState->GameMode() == kGameModeEditor;
  // The interface keeps no switch to the crew badge: an own unit shows its race's icon.
  constexpr i32 badgeMode = 0;
  for (i32 i = 0; i < VisibleObjects.GetSize(); ++i) {
    CGeneric& object = *VisibleObjects[i];
    const CMarkerChoice c = ChooseMarker(object, picked, viewer);
    if (c.rule == EMarkerRule::kOwnerBadge) {
      DrawOwnUnitBadge(object, badgeMode);
    } else if (c.rule != EMarkerRule::kNone) {
      DrawSelectionFrame(object, c.opaque, c.foe, c.disguised, c.framed, c.showFrame, c.showInfo, c.altColour,
                         c.altRace);
    }
  }
}

void DrawSelectionFrame(CGeneric& object, i32 opaque, i32 foe, i32 disguised, i32 framed, u32 showFrame,
                        u32 showInfo, i32 altColour, i32 altRace) {
  if (!framed && !foe) return;
  const u32 colour = opaque ? kOpaque : kTranslucent;
  const u32 injury = opaque ? kOpaqueInjury : kTranslucentInjury;
  BindAtlas(SelectionTexture.Get());
  SetLinearFiltering();
  SetObjectWorldMatrix(object);
  CAnchor anchor;
  if (!ProjectAnchor(object, anchor)) return;
  const float bw = float(deviceScreen.width);
  // The size falls with distance: on a screen 1024 wide S is 512 * 0.1 = 51.2 at 14 cells and 25.6
  // at 28.
  const float S = (bw / 2.0f) * (1.0f / (anchor.distance * kDistanceToScale)) * 0.1f;
  CFrameBox box;
  box.s = 0.4f * S;
  const float w = float(anchor.sizeWord & 0xFFFF) / 256.0f * S;
  const float h = float(anchor.sizeWord >> 16) / 256.0f * S;
  // Whole pixels keep the bars sharp. With S 51.2, a size of 1.0 and px 400 the edges are 349 and
  // 451, so W is 102, a 13, b 7 and, on that screen of 1024, t 2.
  box.x0 = std::ceil(anchor.px - w), box.x1 = std::floor(anchor.px + w);
  box.y0 = std::ceil(anchor.py + h), box.y1 = std::floor(anchor.py - h);
  box.W = std::ceil(box.x1 - box.x0);
  box.a = std::ceil(box.W / 8.0f);
  box.t = std::ceil(bw / 800.0f);
  box.b = std::ceil(box.a / 2.0f);
  const u32 sideColour = disguised && altColour >= 0 ? u32(altColour) : u32(object.GetSideColor());
  if (showFrame) {
    DrawCornerBars(box, box.x0, box.W, box.y0, box.y1, sideColour, colour);
    // For an object that is no foe a second set of corners in the other colour goes just outside
    // the first: with a 13 it lies 4 pixels further out at the sides and 3 above and below.
    if (foe == 0 && altColour >= 0) {
      const float wide = std::ceil(box.a / 4.0f), tall = std::floor(box.a / 4.0f);
      DrawCornerBars(box, box.x0 - wide, box.W + 2.0f * wide, box.y0 + tall, box.y1 - tall, u32(altColour), colour);
    }
  }
  if (!showInfo) return;
  COwnedObject* owned = AsOwned(object);
  // A disguised foe is treated as a friend here, so it gets the rows a friend would show; a plain
  // foe is left with the bars and the crew pips.
  const bool friendly = foe == 0 || disguised;
  if (friendly) {
    if (ShowAmmoAndTypeIcons) DrawAmmunition(object, box, foe, colour);
    if (ShowExperience) DrawExperience(object, box, colour);
    if (owned) DrawGroupNumber(*owned, box, colour);
  }
  // The bars come first because they decide the row the pips stand on.
  const float yb = DrawBars(object, box, colour);
  if (ShowCrewPips) DrawCrewPips(object, box, yb, disguised, altRace, colour, injury);
  if (ShowAmmoAndTypeIcons && friendly && owned)
    DrawUnitTypeIcon(*owned, box.x0 + box.W - 1.7f * box.s, box.x0 + box.W, box.y1, box.y1 + 1.1333333f * box.s);
}

void DrawOwnUnitBadge(CGeneric& object, i32 badgeMode) {
  SetLinearFiltering();
  BindAtlas(SelectionTexture.Get());
  SetObjectWorldMatrix(object);
  CAnchor anchor;
  if (!ProjectAnchor(object, anchor)) return;
  // The scale is capped at 1, so from 14 cells outwards the badge keeps one size and nearer it
  // grows: at 7 cells k is 2, and on a screen 1024 wide bw goes from 20.48 to 40.96.
  const float k = 1.0f / std::min(anchor.distance * kDistanceToScale, 1.0f);
  const float bw = (float(deviceScreen.width) / 2.0f) * k * 0.04f;
  const float top = anchor.py - 1.5f * bw, bottom = anchor.py - 0.5f * bw;
  if (badgeMode == 0) {
    const CObjectOwner* owner = object.GetPlayer();
    // An object without an owner passes race 0 and so gets race 1's badge.
    const float* badge = kRaceBadges[AtlasRace(owner ? owner->GetRace() : 0) - 1];
    Sprite(anchor.px - bw, anchor.px, top, bottom, badge[0], badge[1], badge[2], badge[3], kOpaque);
    return;
  }
  // One digit fits, so a crew of 12 shows 2. It stands left of the anchor and the type icon right
  // of it.
  const float e = float(object.GetCrewCount() % 10);
  Sprite(anchor.px - 2.0f / 3.0f * bw, anchor.px, top, bottom, 12.0f * e + 0.5f, 12.0f * e + 12.5f, 71, 88, kOpaque);
  COwnedObject* owned = AsOwned(object);
  if (ShowAmmoAndTypeIcons && owned) DrawUnitTypeIcon(*owned, anchor.px, anchor.px + 1.5f * bw, top, bottom);
}

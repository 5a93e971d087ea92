// The world map's scene, panel, procedure and animation, and the per-frame entry that opens it.
#include "frontend_screens/world_map.h"

#include <cstdio>

#include "core/console_variables.h"
#include "core/base_objects.h"
#include "core/trace_log.h"
#include "core/translation.h"
#include "frontend_screens/description_wrap.h"
#include "frontend_screens/mission_button.h"
#include "frontend_screens/world_map_campaign.h"
#include "gamedata/session_state.h"
#include "hud/interface_manager.h"
#include "mesh/mesh.h"
#include "ui/anim_button.h"
#include "ui/button.h"
#include "ui/combo_box.h"
#include "ui/control.h"
#include "ui/input_system.h"
#include "ui/list_box.h"
#include "ui/rich_text_measure.h"
#include "ui/skin.h"
#include "ui/skin_set.h"

// Runs the campaign's world map: a turning globe with mission markers above a panel for picking a
// mission and its difficulty. UpdateMissionScenes opens the window while the map is wanted, and
// WorldMapProc builds the scene and routes its messages. A selection only raises a flag; the next
// timer message turns it into targets and steps, which AnimateWorldMap then follows until each
// arrives. The bits of MissionSceneFlags tie these stages together, and the campaign hears of the
// chosen mission when the window is destroyed.
u32 MissionSceneFlags = 0;
// An index into the campaign's mission table, not a row of the mission list; -1 means no mission.
i32 ChosenMission = -1;
i32 PreviousMission = -1;
i32 MeshFrameCounter = 0;
u16 InterfaceMeshFrames[4] = {};
// Camera angles in radians: drags and moves keep the yaw within one turn and the pitch between
// -pi/4 and pi/4.
float WorldMapYaw = 0.0f;
float WorldMapPitch = 0.0f;
// The world map's console variables, in their registration order: type, name, default, what
// each does and the values it takes.
#define WORLD_MAP_VARIABLES(VARIABLE)                                                        \
  VARIABLE(float, WorldMapGlobeDistance, 2.8f, "the camera's distance from the globe", 0.0f, \
           50.0f)                                                                            \
  VARIABLE(float, WorldMapSpaceDistance, 2.8f, "the camera's distance from the space scene", \
           0.0f, 50.0f)                                                                      \
  VARIABLE(i32, WorldMapShowAll, 0, "1 offers every mission of the campaign", 0, 1)

// The one list of variables is expanded here into their storage and at the end into the
// registration rows, so the two can't drift apart.
WORLD_MAP_VARIABLES(ORVANTA_CONSOLE_STORAGE)
CWorldMapMotion WorldMapMotion;

namespace {

constexpr float kPi = 3.14159265f;
constexpr float kTwoPi = 2.0f * kPi;
// Radians to either side of the target. The window is 0.5 wide, so a camera step of 0.2 can't jump
// across it.
constexpr float kArrivalDistance = 0.25f;
constexpr float kCameraStep = 0.2f;
constexpr float kGlobeTurn = 0.005f;
// A drag of 600 pixels turns the camera by half a turn; 150 pixels take the pitch from level to
// its limit.
constexpr float kDragRadiansPerPixel = kPi / 600.0f;
constexpr i32 kLastMeshFrame = 12;
constexpr u32 kKeyEscape = 0x1B;

constexpr u32 kWorldMapStyle = 0x10400801;
constexpr u32 kSceneStyle = 0x90004000;
constexpr u32 kGlowStyle = 0x90006000;
constexpr u32 kFrameStyle = 0x90000000;
constexpr u32 kDescriptionStyle = 0x90004C44;
constexpr u32 kMissionListStyle = 0x90000400;
constexpr u32 kDifficultyStyle = 0x90000003;
constexpr u32 kPanelButtonStyle = 0x90000000;
constexpr i32 kWorldMapSkin = 2, kFrameSkin = 0, kRowSkin = 3, kMarginSkin = 10;
constexpr i32 kDescriptionFontSkin = 2;
constexpr i32 kDifficultyRows = 3;

// Not counted: the window stack holds the open world map, the map its panel's frame.
CDialog* openWorldMap = nullptr;
CUIElement* panelFrame = nullptr;

bool Entry(i32 index, CWorldMapEntry& entry) { return worldMapCampaign->GetMission(index, entry); }

// The index in the table of the v-th offered mission; -1 when there is none.
i32 OfferedMission(i32 v) {
  if (v < 0) return -1;
  CWorldMapEntry entry;
  for (i32 i = 0; i < worldMapCampaign->MissionCount(); ++i) {
    // The list rows in BuildWorldMapPanel and the count in PickMarker use this same filter and
    // order. With entries 0, 2 and 5 offered, v = 1 gives 2.
    if (!Entry(i, entry) || !IsMissionOffered(entry.state)) continue;
    if (v-- == 0) return i;
  }
  return -1;
}

// Longitude runs against the angle: 90 degrees gives 3 pi/2, and 0 gives a full turn, which
// IntoTurn brings to 0.
float MarkerLongitude(i32 degrees) { return kTwoPi - float(degrees) * kPi / 180.0f; }
float MarkerLatitude(i32 degrees) { return float(degrees) * kPi / 180.0f; }
// Corrects by a single turn, so the angle may lie at most one turn outside the range 0 to 2 pi.
float IntoTurn(float a) {
  if (a >= kTwoPi) a -= kTwoPi;
  else if (a < 0.0f) a += kTwoPi;
  return a;
}
// Turns a difference of angles into the shorter way round: 3 pi/2 becomes -pi/2.
float IntoHalfTurns(float d) {
  if (d > kPi) d -= kTwoPi;
  else if (d < -kPi) d += kTwoPi;
  return d;
}
float LimitPitch(float p) { return p < -kPi / 4 ? -kPi / 4 : p > kPi / 4 ? kPi / 4 : p; }

template <class T>
T* Item(CDialog* dialog, i32 id) {
  return dialog != nullptr ? dynamic_cast<T*>(dialog->GetItem(id)) : nullptr;
}

// The scene's meshes are held by the buttons; the name's own reference goes after the attach.
void AttachMarker(CAnimButton* globe, u32 key, const char* meshName, float longitude, float latitude) {
  CMesh* mesh = CMesh::GetByName(meshName, -1);
  const float p[kInterfaceAnimationParameters] = {longitude, latitude, 0.0f, 0.0f, 0.0f, 0.0f};
  // Mission markers use their table index as the key and the ring has its own, so each can be
  // replaced, moved or asked for its hit later.
  globe->AddAnimation(key, mesh, p);
  if (mesh != nullptr) mesh->Release();
}

void ApplyMeshFrames(CDialog* dialog) {
  // Two 16-bit frame numbers go into each word, the first in the low half: frame 1 everywhere
  // gives 0x00010001 twice.
  const u32 low = u32(InterfaceMeshFrames[0]) | u32(InterfaceMeshFrames[1]) << 16;
  const u32 high = u32(InterfaceMeshFrames[2]) | u32(InterfaceMeshFrames[3]) << 16;
  for (i32 id : {kWorldMapSpace, kWorldMapGlobe, kWorldMapGlow})
    if (CAnimButton* button = Item<CAnimButton>(dialog, id)) button->SetMeshContext(low, high);
}

// The glow is left out and keeps the view it was built with. A level pitch of 0 is passed on as
// pi/2.
void UpdateCameraViews(CDialog* dialog) {
  if (CAnimButton* space = Item<CAnimButton>(dialog, kWorldMapSpace))
    space->SetAnimation(0, WorldMapSpaceDistance, 0.0f, -0.3f, WorldMapYaw, kPi / 2 - WorldMapPitch);
  if (CAnimButton* globe = Item<CAnimButton>(dialog, kWorldMapGlobe))
    globe->SetAnimation(0, WorldMapGlobeDistance, 0.0f, 0.0f, WorldMapYaw, kPi / 2 - WorldMapPitch);
}

i32 MeasureWidth(CUIFont* font, const char16_t* text, i32 length) {
  return MeasureRichTextCore(text, length, 0, font, nullptr, nullptr, nullptr).width;
}

// The difficulty box's rectangle holds its drop-down list, which opens upwards over the
// description and whose frame the box draws even while it is closed: closed, the box lies just
// above the panel's frame, beneath the description; open, above every item.
void LowerDifficultyBox(CDialog* dialog, CComboBox* box) {
  // The order of the two moves counts: the frame goes last, so it ends up before the box in the
  // child list and the box lies directly above it.
  dialog->MoveChildToFront(box);
  if (panelFrame != nullptr) dialog->MoveChildToFront(panelFrame);
}

void PlaceDifficultyBox(CDialog* dialog) {
  CComboBox* box = Item<CComboBox>(dialog, kWorldMapDifficulty);
  const i32 count = dialog->GetChildCount();
  if (box == nullptr || count == 0) return;
  // The last child is the topmost one. Children are moved only when the box's place and its list's
  // state disagree, not on every timer message.
  const bool onTop = dialog->GetChild(count - 1) == box;
  if (box->IsListOpen() && !onTop) {
    // Removing the box may drop the dialog's reference, so this one keeps it alive until it is
    // added again.
    const CRefPtr<CComboBox> held(box);
    dialog->RemoveChild(box);
    dialog->AddChild(box);
  } else if (!box->IsListOpen() && onTop) {
    LowerDifficultyBox(dialog, box);
  }
}

void BuildWorldMapPanel(CDialog* dialog, const UIRect& panel) {
  // The row number is the difficulty number handed to and read from the campaign, so the order is
  // fixed.
  const CWideString difficulties[kDifficultyRows] = {Translate("translateAIPLayerEasy"),
                                                     Translate("translateAIPlayerMedium"),
                                                     Translate("translateAIPlayerHard")};
  UIRect p = panel;
  auto* frame = new CStatic;  // the dialog holds it
  panelFrame = frame;
  if (!frame->CreateAligned(CWideString(), kFrameStyle, p, dialog, 0, GetSkin(kFrameSkin))) {
    frame->Release();
    panelFrame = nullptr;
  }
  // Shrinks the area by the frame's border pieces, so that the items lie inside the drawn border.
  if (const CSkin* skin = GetSkin(kFrameSkin)) {
    if (const CSkinPart* part = skin->GetPart(0)) {
      p.left += part->destination[kPieceLeft].Width();
      p.right -= part->destination[kPieceRight].Width();
      p.top += part->destination[kPieceTop].Height();
      p.bottom -= part->destination[kPieceBottom].Height();
    }
  }
  const CSkin* rowSkin = GetSkin(kRowSkin);
  i32 h = rowSkin != nullptr ? rowSkin->fixedHeight : 0;
  // A negative fixed height means the text's height plus that much padding: -6 with text 14 high
  // gives 20.
  if (h < 0) {
    CUIFont* font = rowSkin->GetPartFont(0);
    h = MeasureRichText(difficulties[2], 0, font, 0, nullptr).height - h;
  }
  const i32 mid = p.right - (p.right - p.left) / 2;
  // A third of the right half sets the bottom row. With 600 pixels from 0, t is 100: difficulty
  // spans 100 to 200, choose 203 to 397 and cancel 400 to 500.
  const i32 t = (p.right - mid) / 3;
  auto* description = new CListBox;
  if (!description->Create(kDescriptionStyle, {p.left, p.top, mid - 3, p.bottom - 3 - h}, dialog,
                           kWorldMapDescription, nullptr))
    description->Release();
  auto* missions = new CListBox;
  if (!missions->Create(kMissionListStyle, {mid, p.top, p.right, p.bottom - 3 - h}, dialog, kWorldMapMissionList,
                        nullptr)) {
    missions->Release();
    missions = nullptr;
  }
  auto* difficulty = new CComboBox;
  // Four rows high: one for the closed box and three for the difficulties in its list.
  if (!difficulty->Create(kDifficultyStyle, {p.left + t, p.bottom - h, p.left + 2 * t, p.bottom + 3 * h}, dialog,
                          kWorldMapDifficulty, nullptr)) {
    difficulty->Release();
    difficulty = nullptr;
  }
  if (difficulty != nullptr && difficulty->GetList() != nullptr) {
    for (const CWideString& row : difficulties) difficulty->GetList()->AddString(row, 0);
    const i32 chosen = worldMapCampaign->Difficulty();
    // A negative difficulty leaves nothing selected; one above 2 selects the hardest.
    difficulty->SetCurSel(chosen < 0 ? -1 : chosen > 2 ? 2 : chosen);
  }
  auto* choose = new CButton;
  if (!choose->CreateSimple(Translate("translateChooseMission"), kPanelButtonStyle,
                            {p.left + 2 * t + 3, p.bottom - h, p.right - 2 * t - 3, p.bottom}, dialog, kWorldMapChoose,
                            nullptr))
    choose->Release();
  auto* cancel = new CButton;
  if (!cancel->CreateSimple(Translate("translateDialogButtonCancel"), kPanelButtonStyle,
                            {p.right - 2 * t, p.bottom - h, p.right - t, p.bottom}, dialog, kWorldMapCancel, nullptr))
    cancel->Release();
  if (missions != nullptr) {
    CWorldMapEntry entry;
    for (i32 i = 0; i < worldMapCampaign->MissionCount(); ++i) {
      if (!Entry(i, entry) || !IsMissionOffered(entry.state)) continue;
      // A mission without a title still gets its row, because skipping it would shift the rows
      // that OfferedMission counts.
      missions->AddString(entry.titleKey.IsEmpty() ? CWideString() : Translate(entry.titleKey.Text()), 0);
    }
  }
  // Done after the other items exist, so that the description and the buttons lie above the closed
  // box.
  if (difficulty != nullptr) LowerDifficultyBox(dialog, difficulty);
  // Drops any movement left from an earlier map, whose targets no longer apply.
  MissionSceneFlags &= ~u32(kSceneRingLongitude | kSceneRingLatitude | kSceneCameraYaw | kSceneCameraPitch);
}

void BuildWorldMapScene(CDialog* dialog) {
  UIRect client{};
  dialog->GetClientRect(&client);
  const i32 x0 = client.left, y0 = client.top, W = client.Width(), H = client.Height();
  // The panel takes 600/640 of the width and 120/480 of the height, and its side margin serves
  // below it too. At 1280 x 960 that is A = 1200, B = 240, M = 40 and T = 680.
  const i32 A = W * 600 / 640, B = H * 120 / 480;
  const i32 M = (W - A) / 2, T = H - B - M;
  const CWorldMapMeshNames names = WorldMapMeshNames(worldMapCampaign->PictureNumber());
  CAnimButton* space = MakeSceneButton(dialog, kSceneStyle, {x0, y0, x0 + W, y0 + H}, kWorldMapSpace,
                                       names.space.Text(), WorldMapSpaceDistance, -0.3f, WorldMapYaw,
                                       kPi / 2 - WorldMapPitch);
  if (space != nullptr) space->SetRotationRaw(0.0f, 0.0f, 0.0f);
  const i32 S = T, C = i32(1.2f * float(A));
  // The terms in C cancel out apart from rounding, leaving the square centred: at 1280 x 960 it is
  // 680 wide and starts at 300.
  const i32 left = x0 + (W - C) / 2 + (C - S) / 2;
  const UIRect globeRect{left, y0, left + S, y0 + S};
  CAnimButton* globe = MakeSceneButton(dialog, kSceneStyle, globeRect, kWorldMapGlobe, names.globe.Text(),
                                       WorldMapGlobeDistance, 0.0f, WorldMapYaw, kPi / 2 - WorldMapPitch);
  if (globe != nullptr) globe->SetRotationRaw(0.0f, 0.0f, 0.0f);
  // The glow covers the globe's rectangle exactly, so a click on the globe arrives as the glow's
  // command and PickMarker then asks the globe.
  MakeSceneButton(dialog, kGlowStyle, globeRect, kWorldMapGlow, names.glow.Text(), WorldMapGlobeDistance - 0.2f,
                  0.0f, 0.0f, kPi / 2);
  if (globe != nullptr) {
    CWorldMapEntry entry;
    for (i32 i = 0; i < worldMapCampaign->MissionCount(); ++i) {
      // Missions not on offer can have markers too, and the key stays the table index even when
      // entries are skipped.
      if (!Entry(i, entry)) continue;
      if (const char* marker = MissionMarkerMesh(entry.state))
        AttachMarker(globe, u32(i), marker, MarkerLongitude(entry.longitude), MarkerLatitude(entry.latitude));
    }
  }
  BuildWorldMapPanel(dialog, {x0 + M, y0 + T, x0 + M + A, y0 + T + B});
}

// Takes a list row; one that matches no offered mission clears the description and the choice.
void SelectWorldMapMission(CDialog* dialog, i32 v) {
  const i32 i = OfferedMission(v);
  // Selecting the same mission again must not restart the ring and camera movement.
  if (i == ChosenMission) return;
  CListBox* description = Item<CListBox>(dialog, kWorldMapDescription);
  if (description != nullptr) {
    description->ResetContent();
    CWorldMapEntry entry;
    if (i >= 0 && Entry(i, entry)) {
      const CSkin* margin = GetSkin(kMarginSkin);
      const CSkin* fontSkin = GetSkin(kDescriptionFontSkin);
      CUIFont* font = fontSkin != nullptr ? fontSkin->GetPartFont(0) : nullptr;
      // The list's margin is taken off on both sides, so wrapped rows fit between them.
      const i32 width = description->rect.Width() - 2 * (margin != nullptr ? margin->fixedWidth : 0);
      const TextMeasure measure = [font](const char16_t* text, i32 length) { return MeasureWidth(font, text, length); };
      for (const CWideString& row : WrapDescription(entry.description, width, measure)) description->AddString(row, 0);
    }
  }
  // Only the request is recorded here; the timer starts the movement, and the previous mission is
  // kept so that its marker can be changed back.
  MissionSceneFlags |= kSceneNewSelection;
  PreviousMission = ChosenMission;
  ChosenMission = i;
}

void StartWorldMapMove(CDialog* dialog) {
  CWorldMapMotion& m = WorldMapMotion;
  CWorldMapEntry entry;
  CAnimButton* globe = Item<CAnimButton>(dialog, kWorldMapGlobe);
  // Cleared before the checks, so a selection without a globe or entry isn't tried again on every
  // timer message.
  MissionSceneFlags &= ~u32(kSceneNewSelection);
  if (globe == nullptr || !Entry(ChosenMission, entry)) return;
  const float lonT = IntoTurn(MarkerLongitude(entry.longitude));
  const float latT = MarkerLatitude(entry.latitude);
  m.ringLongitudeTarget = lonT, m.ringLatitudeTarget = latT;
  // The chosen mission's marker is swapped under the same key, which keeps PickMarker working on
  // it.
  globe->RemoveAnimation(u32(ChosenMission));
  AttachMarker(globe, u32(ChosenMission), "NEXMISSION2", lonT, latT);
  CWorldMapEntry previous;
  if (PreviousMission == -1 || !Entry(PreviousMission, previous)) {
    // With no mission before it, the ring appears straight on the marker and its mesh frames start
    // at once. Otherwise it glides there first, and the frames wait for its arrival.
    AttachMarker(globe, kWorldMapRingKey, "NEXMISSIONS", lonT, latT);
    m.ringLongitude = lonT, m.ringLatitude = latT;
    MissionSceneFlags |= kSceneMeshFrames;
  } else {
    globe->RemoveAnimation(u32(PreviousMission));
    AttachMarker(globe, u32(PreviousMission), "NEXMISSION1", MarkerLongitude(previous.longitude),
                 MarkerLatitude(previous.latitude));
    // A tenth of the shorter way per step: from 6.0 to 0.2 the difference of -5.8 becomes about
    // 0.48, so the ring moves forward by 0.048.
    m.ringLongitudeStep = 0.1f * IntoHalfTurns(lonT - m.ringLongitude);
    m.ringLatitudeStep = 0.1f * (latT - m.ringLatitude);
    MissionSceneFlags &= ~u32(kSceneMeshFrames);
    MissionSceneFlags |= kSceneRingLongitude | kSceneRingLatitude;
  }
  SetInterfaceMeshFrames(1);
  float r0 = 0.0f, r1 = 0.0f, r2 = 0.0f;
  globe->GetRotation(&r0, &r1, &r2);
  // The marker's longitude plus the globe's present rotation, then half a turn for the camera.
  // Longitude 5 and rotation 2 give 7, wrapped to 0.72, and a target of 3.86.
  float yawTarget = lonT + r0;
  if (yawTarget > kTwoPi) yawTarget -= kTwoPi;
  else if (yawTarget < 0.0f) yawTarget += kTwoPi;
  yawTarget += kPi;
  const float pitchTarget = LimitPitch(latT + r1);
  const float yawDifference = IntoHalfTurns(yawTarget - WorldMapYaw);
  const float pitchDifference = pitchTarget - WorldMapPitch;
  m.yawStep = 0.0f, m.pitchStep = 0.0f;
  // The camera turns only when the marker is more than 45 degrees off in yaw, or 22.5 degrees in
  // pitch below; nearer markers leave it still.
  if (yawDifference > kPi / 4 || yawDifference < -kPi / 4) {
    m.yawStep = yawDifference > 0.0f ? kCameraStep : -kCameraStep;
    MissionSceneFlags |= kSceneCameraYaw;
    m.yawTarget = yawTarget > kTwoPi ? yawTarget - kTwoPi : yawTarget < -kTwoPi ? yawTarget + kTwoPi : yawTarget;
  } else {
    // With a step of 0 and the present yaw as target, a turn still running from the last selection
    // counts as arrived on the next step and stops.
    m.yawTarget = WorldMapYaw;
  }
  if (pitchDifference > kPi / 8 || pitchDifference < -kPi / 8) {
    m.pitchStep = pitchDifference > 0.0f ? kCameraStep : -kCameraStep;
    MissionSceneFlags |= kSceneCameraPitch;
    m.pitchTarget = pitchTarget;
  } else {
    m.pitchTarget = WorldMapPitch;
  }
}

// One step of a value towards its target; true when it arrived (and stands on it).
bool StepTowards(float& value, float step, float target, bool wrap) {
  // The test follows the step, and arrival sets the exact target. With wrapping, 6.2 plus 0.2
  // becomes 0.117, which arrives at a target of 0.1.
  value += step;
  if (wrap) value = IntoTurn(value);
  const float d = value - target;
  if (d < kArrivalDistance && d > -kArrivalDistance) {
    value = target;
    return true;
  }
  return false;
}

void AnimateWorldMap(CDialog* dialog) {
  CWorldMapMotion& m = WorldMapMotion;
  CAnimButton* globe = Item<CAnimButton>(dialog, kWorldMapGlobe);
  if (globe != nullptr) {
    float r0 = 0.0f, r1 = 0.0f, r2 = 0.0f;
    globe->GetRotation(&r0, &r1, &r2);
    // The globe turns a little on each timer message, a full turn taking about 1,257 of them.
    r0 -= kGlobeTurn;
    if (r0 < 0.0f) r0 += kTwoPi;
    globe->SetRotationRaw(r0, r1, r2);
  }
  const i32 x = CInputSystem::GetCursorX(), y = CInputSystem::GetCursorY();
  // Dragging with the right button turns the camera, then puts the cursor back where it was, so
  // the pointer stays put. The stored cursor position is eight times the pixel position.
  if ((InputKeyState & kInputRightButton) && globe != nullptr && globe->rect.Contains(x, y)) {
    WorldMapYaw = IntoTurn(WorldMapYaw + float(x - m.lastCursorX) * kDragRadiansPerPixel);
    WorldMapPitch = LimitPitch(WorldMapPitch + float(y - m.lastCursorY) * kDragRadiansPerPixel);
    UpdateCameraViews(dialog);
    InputCursorPos.x = m.lastCursorX * 8;
    InputCursorPos.y = m.lastCursorY * 8;
  }
  const auto moveRing = [&] {
    if (globe != nullptr) globe->SetAnimationParams(kWorldMapRingKey, m.ringLongitude, m.ringLatitude, 0.0f);
    // The two ring directions can arrive at different steps; the mesh frames start only when
    // neither is moving, so the caller clears its flag before calling this.
    if (!(MissionSceneFlags & (kSceneRingLongitude | kSceneRingLatitude))) MissionSceneFlags |= kSceneMeshFrames;
  };
  if (MissionSceneFlags & kSceneRingLongitude) {
    if (StepTowards(m.ringLongitude, m.ringLongitudeStep, m.ringLongitudeTarget, true))
      MissionSceneFlags &= ~u32(kSceneRingLongitude);
    moveRing();
  }
  if (MissionSceneFlags & kSceneRingLatitude) {
    if (StepTowards(m.ringLatitude, m.ringLatitudeStep, m.ringLatitudeTarget, false))
      MissionSceneFlags &= ~u32(kSceneRingLatitude);
    moveRing();
  }
  if (MissionSceneFlags & kSceneCameraYaw) {
    if (StepTowards(WorldMapYaw, m.yawStep, m.yawTarget, true)) MissionSceneFlags &= ~u32(kSceneCameraYaw);
    UpdateCameraViews(dialog);
  }
  if (MissionSceneFlags & kSceneCameraPitch) {
    if (StepTowards(WorldMapPitch, m.pitchStep, m.pitchTarget, false)) MissionSceneFlags &= ~u32(kSceneCameraPitch);
    UpdateCameraViews(dialog);
  }
  // Read again at the end, after a drag may have moved the cursor back, as the base for the next
  // step's movement.
  m.lastCursorX = CInputSystem::GetCursorX();
  m.lastCursorY = CInputSystem::GetCursorY();
}

void ChooseSelected(CDialog* dialog) {
  CListBox* missions = Item<CListBox>(dialog, kWorldMapMissionList);
  // The list's selected row decides, and with none selected the map stays open.
  const i32 v = missions != nullptr ? missions->GetCurSel() : -1;
  if (v < 0) return;
  const i32 i = OfferedMission(v);
  CComboBox* difficulty = Item<CComboBox>(dialog, kWorldMapDifficulty);
  worldMapCampaign->SetDifficulty(difficulty != nullptr && difficulty->GetList() != nullptr
                                      ? difficulty->GetList()->GetCurSel()
                                      : -1);
  // Set before the dialog ends, because the destroy message passes this value to the campaign.
  ChosenMission = i;
  WriteTraceLog("World map mission chosen: %d\n", i);
  dialog->EndDialog(-1);
}

// A click on the glow: the first marker under the cursor when the globe was last drawn.
void PickMarker(CDialog* dialog) {
  CAnimButton* globe = Item<CAnimButton>(dialog, kWorldMapGlobe);
  if (globe == nullptr) return;
  CWorldMapEntry entry;
  // Counts the offered missions before entry i, which is that mission's row in the list.
  i32 v = 0;
  for (i32 i = 0; i < worldMapCampaign->MissionCount(); ++i) {
    const bool known = Entry(i, entry);
    const bool offered = known && IsMissionOffered(entry.state);
    if (globe->GetAnimationResult(u32(i)) != 0) {
      // The first marker hit settles the click, so one that isn't offered selects nothing, even
      // with an offered one behind it.
      if (!offered) return;
      if (CListBox* missions = Item<CListBox>(dialog, kWorldMapMissionList)) missions->SetCurSel(v);
      SelectWorldMapMission(dialog, v);
      return;
    }
    if (offered) ++v;
  }
}

}  // namespace

// Returns a pointer the dialog holds, or null when the button can't be created. Only the first
// mesh slot is filled, and the mesh's own reference is released once the button has been given it.
CAnimButton* MakeSceneButton(CDialog* dialog, u32 style, const UIRect& r, i32 id, const char* meshName,
                             float distance, float height, float yaw, float pitch) {
  auto* button = new CAnimButton;  // the dialog holds it
  if (!button->Create(style, r, dialog, id, GetSkin(kMissionSceneSkin))) {
    button->Release();
    return nullptr;
  }
  CRefCounted* meshes[kInterfaceMeshSlots] = {};
  CMesh* mesh = CMesh::GetByName(meshName, -1);
  meshes[0] = mesh;
  button->SetFrames(meshes, 0, distance, 0.0f, height, yaw, pitch);
  if (mesh != nullptr) mesh->Release();
  return button;
}

CWorldMapMeshNames WorldMapMeshNames(u32 picture) {
  // Picture 8 switches to the second set of space and button meshes: 3 gives NEXEARTH3 with
  // NEXSPACE1, 8 gives NEXEARTH8 with NEXSPACE2. Picture 0 falls back to globe 1.
  const bool second = picture >= 8;
  const u32 n = picture >= 1 && picture <= 8 ? picture : 1;
  char globe[32], glow[32];
  std::snprintf(globe, sizeof globe, "NEXEARTH%u", n);
  std::snprintf(glow, sizeof glow, "NEXGLOW%u", n);
  CWorldMapMeshNames names;
  names.globe = CNarrowString(globe);
  names.glow = CNarrowString(glow);
  names.space = CNarrowString(second ? "NEXSPACE2" : "NEXSPACE1");
  names.buttonBackground = CNarrowString(second ? "NEXSTART8" : "NEXSTART");
  names.chooseFace = CNarrowString(second ? "NEXSTARTG8" : "NEXSTARTG");
  names.endFace = CNarrowString(second ? "NEXEND8" : "NEXEND");
  return names;
}

// Needs both switches set and the state bits at 0, unless the console variable offers everything.
bool IsMissionOffered(u32 state) {
  if (WorldMapShowAll) return true;
  const u32 both = kWorldMapSwitchA | kWorldMapSwitchB;
  return (state & kWorldMapStateMask) == 0 && (state & both) == both;
}

const char* MissionMarkerMesh(u32 state) {
  // Tested first, so showing all missions gives them all the offered marker. A state of 0 with a
  // switch missing falls through to null and gets no marker.
  if (IsMissionOffered(state)) return "NEXMISSION1";
  switch (state & kWorldMapStateMask) {
    case 1: return "NEXMISSION5";
    case 2: return "NEXMISSION3";
    case 3: return "NEXMISSION4";
    default: return nullptr;
  }
}

// Sets the counter and all four numbers together, and passes them to the scene's buttons only
// while a map is open.
void SetInterfaceMeshFrames(i32 frame) {
  MeshFrameCounter = frame;
  for (u16& number : InterfaceMeshFrames) number = u16(frame);
  if (openWorldMap != nullptr) ApplyMeshFrames(openWorldMap);
}

CDialog* WorldMapWindow() { return openWorldMap; }

// Returns 1 while the world map is wanted and 0 otherwise; the mission buttons' requests are
// polled only in a campaign with no map wanted.
i32 UpdateMissionScenes() {
  if (sessionState->GameMode() != kGameModeCampaign) return 0;
  if (!(MissionSceneFlags & kSceneWorldMapWanted)) {
    PollMissionButtonRequests();
    return 0;
  }
  if (!(MissionSceneFlags & kSceneWorldMapWindow)) {
    CRefPtr<CDialog> window;
    window.Attach(new CDialog);
    window->templateName = kWorldMapName;
    // The window flag is set only when both calls succeed, so a failed opening is tried again on
    // the next call.
    if (window->Create(kWorldMapStyle, {0, 0, UIScreenWidth(), UIScreenHeight()}, GetSkin(kWorldMapSkin)) &&
        window->Run(&WorldMapProc, 0, 1, 1) == 1)
      MissionSceneFlags |= kSceneWorldMapWindow;
  }
  if (MissionSceneFlags & kSceneMeshFrames) {
    // Counts on to frame 12, then returns to 0 and stops; StartWorldMapMove starts it from 1.
    i32 next = MeshFrameCounter + 1;
    if (next > kLastMeshFrame) {
      next = 0;
      MissionSceneFlags &= ~u32(kSceneMeshFrames);
    }
    SetInterfaceMeshFrames(next);
  }
  return 1;
}

i32 WorldMapProc(CDialog* dialog, u32 message, u32 wParam, u32 lParam) {
  switch (message) {
    case kDialogCreate:
      openWorldMap = dialog;
      BuildWorldMapScene(dialog);
      if (CListBox* missions = Item<CListBox>(dialog, kWorldMapMissionList))
        WriteTraceLog("World map shown, missions offered: %d\n", missions->GetCount());
      // The flag remembers that the map itself paused the game, so closing it doesn't lift a pause
      // that was there before.
      if (!sessionState->IsGamePaused()) {
        MissionSceneFlags |= kScenePausedGame;
        PauseGame(1);
      }
      MissionSceneFlags |= kSceneWorldMapWanted;
      break;
    case kDialogCommand:
      if (wParam == u32(kWorldMapChoose)) {
        ChooseSelected(dialog);
      } else if (wParam == u32(kWorldMapCancel)) {
        // Clearing the choice first means the destroy message has no mission to hand to the
        // campaign.
        ChosenMission = -1;
        dialog->EndDialog(-1);
      } else if (wParam == u32(kWorldMapGlow)) {
        PickMarker(dialog);
      }
      break;
    case kDialogKeyDown:
      if (wParam == 0 && (lParam & 0xFF) == kKeyEscape) {
        ChosenMission = -1;
        dialog->EndDialog(-1);
      }
      break;
    case kListMessageChosen:
      if (wParam == u32(kWorldMapMissionList)) SelectWorldMapMission(dialog, i32(lParam));
      break;
    case kDialogTimer:
      // Clearing the wanted flag from elsewhere closes the map at the next timer message. A new
      // selection is started before animating, so its first step falls in the same message.
      if (MissionSceneFlags & kSceneWorldMapWanted) {
        if (MissionSceneFlags & kSceneNewSelection) StartWorldMapMove(dialog);
        AnimateWorldMap(dialog);
        PlaceDifficultyBox(dialog);
      } else {
        dialog->EndDialog(-1);
      }
      break;
    case kDialogDestroy:
      // Both flags go, or the next UpdateMissionScenes would open the map again or take it as
      // still open.
      MissionSceneFlags &= ~u32(kSceneWorldMapWindow | kSceneWorldMapWanted);
      if (ChosenMission >= 0) worldMapCampaign->ChooseMission(ChosenMission);
      if ((MissionSceneFlags & kScenePausedGame) && sessionState->IsGamePaused()) PauseGame(0);
      MissionSceneFlags &= ~u32(kScenePausedGame);
      // The next map thus starts without a previous mission, and its first selection places the
      // ring directly.
      ChosenMission = -1;
      // These pointers hold no reference, so they must not outlive the window they belong to.
      if (openWorldMap == dialog) openWorldMap = nullptr, panelFrame = nullptr;
      break;
    default:
      break;
  }
  return CDialog::DefaultProc(dialog, message, wParam, lParam);
}

namespace {

constexpr CConsoleVariableRow kWorldMapVariables[] = {WORLD_MAP_VARIABLES(ORVANTA_CONSOLE_ROW)};

}  // namespace
#undef WORLD_MAP_VARIABLES

i32 RegisterWorldMapConsoleEntries() { return RegisterConsoleVariables(kWorldMapVariables); }

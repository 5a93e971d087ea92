// The world map: a full-screen scene of the campaign's missions as markers on a turning globe
// in space, with a panel of the offered missions, the selected one's description, a difficulty
// box and the choose and cancel buttons. The camera turns to a selected mission and a ring
// moves over the globe to its marker. The choice and the difficulty go to the campaign.
// Also the state the mission button shares with it. Main thread, inside the frame.
//
// - A mission is offered when the show-all switch is set, or in state 0 with both switches.
// - The world map pauses a running game while it is open and resumes only what it paused.
#pragma once

#include "core/strings.h"
#include "platform/types.h"

class CAnimButton;
class CDialog;
struct UIRect;

// Bits of MissionSceneFlags.
enum MissionSceneBit : u32 {
  kSceneWorldMapWindow = 0x001,
  kSceneChooseMission = 0x002,
  kSceneEndMission = 0x004,
  kSceneWorldMapWanted = 0x008,
  kSceneRingLongitude = 0x010,
  kSceneRingLatitude = 0x020,
  kSceneCameraYaw = 0x040,
  kSceneCameraPitch = 0x080,
  kScenePausedGame = 0x100,
  kSceneNewSelection = 0x200,
  kSceneMeshFrames = 0x400,
};
extern u32 MissionSceneFlags;

// Item ids of the two scenes.
inline constexpr i32 kMissionButtonFace = 0x55E;
inline constexpr i32 kWorldMapSpace = 0x55F;
inline constexpr i32 kWorldMapDescription = 0x560;
inline constexpr i32 kWorldMapMissionList = 0x561;
inline constexpr i32 kWorldMapDifficulty = 0x562;
inline constexpr i32 kWorldMapChoose = 0x563;
inline constexpr i32 kWorldMapCancel = 0x564;
inline constexpr i32 kWorldMapGlobe = 0x565;
inline constexpr i32 kWorldMapGlow = 0x566;
// The world map window's name, as scripts address its controls.
inline constexpr char kWorldMapName[] = "WorldMap";
// The key of the selection ring among the globe's markers (the missions use their index).
inline constexpr u32 kWorldMapRingKey = 0x1000;

// The selected mission's index in the campaign's table and the one before it; -1 none.
extern i32 ChosenMission;
extern i32 PreviousMission;
// 0..12; the frame every mesh of an interface window plays (all four frame numbers).
extern i32 MeshFrameCounter;
extern u16 InterfaceMeshFrames[4];
// The camera about the globe, radians; kept for the whole run. Pitch within -pi/4..pi/4.
extern float WorldMapYaw;
extern float WorldMapPitch;
// Console values (0..50) and the switch that offers every mission.
extern float WorldMapGlobeDistance;
extern float WorldMapSpaceDistance;
extern i32 WorldMapShowAll;

// The moves of the camera and of the ring, radians.
struct CWorldMapMotion {
  float yawStep = 0.0f, yawTarget = 0.0f, pitchStep = 0.0f, pitchTarget = 0.0f;
  float ringLongitude = 0.0f, ringLatitude = 0.0f;
  float ringLongitudeStep = 0.0f, ringLatitudeStep = 0.0f;
  float ringLongitudeTarget = 0.0f, ringLatitudeTarget = 0.0f;
  i32 lastCursorX = 0, lastCursorY = 0;
};
extern CWorldMapMotion WorldMapMotion;

// The skin of both scenes' windows and buttons.
inline constexpr i32 kMissionSceneSkin = 62;
// A button of either scene in dialog showing the named mesh, seen from distance and height,
// turned by yaw and pitch (radians); null when it cannot be made. The dialog holds it.
CAnimButton* MakeSceneButton(CDialog* dialog, u32 style, const UIRect& r, i32 id, const char* meshName,
                             float distance, float height, float yaw, float pitch);

// The meshes of both scenes for a campaign picture number.
struct CWorldMapMeshNames {
  CNarrowString globe{}, glow{}, space{};
  CNarrowString buttonBackground{}, chooseFace{}, endFace{};
};
CWorldMapMeshNames WorldMapMeshNames(u32 picture);
bool IsMissionOffered(u32 state);
// The marker mesh of a mission in that state; null for none.
const char* MissionMarkerMesh(u32 state);

// Once per frame: 1 while the world map is wanted or open in a campaign game (the caller then
// leaves the game views' own input alone); else the mission button's requests, and 0.
i32 UpdateMissionScenes();
// The open world map, or null.
CDialog* WorldMapWindow();
i32 WorldMapProc(CDialog* dialog, u32 message, u32 wParam, u32 lParam);
// The mesh frame number of every interface mesh (and the counter) becomes frame.
void SetInterfaceMeshFrames(i32 frame);
// The console entries of the two distances and of the show-all switch; the count registered.
i32 RegisterWorldMapConsoleEntries();

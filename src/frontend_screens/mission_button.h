// The mission button: a small turning three-dimensional button at the top right of the main game
// view in a campaign game, below the compass when that is shown. It offers to choose a mission
// while the campaign asks for the world map, or to end the mission while the mission's script
// allows it; choosing opens the world map, ending asks first and on Yes tells the campaign.
//
// - At most one button window exists; it shows one action until it closes, so an end-mission
//   button wanted together with the world map shows the end first and the choice after.
// - It is made only while game view 0 is the current view and no full-screen screen is open.
#pragma once

#include "core/base_objects.h"
#include "platform/types.h"

#include "ui/dialog.h"

// The button window's name, as scripts address its face.
inline constexpr char kMissionButtonName[] = "MissionButton";
extern CRefPtr<CDialog> MissionButtonWindow;
// The end question's answer variable; -1 no answer.
extern i32 EndMissionAnswer;

// Each frame outside the world map: takes up a wanted action by opening the button.
void PollMissionButtonRequests();
i32 MissionButtonProc(CDialog* dialog, u32 message, u32 wParam, u32 lParam);
// A relayout of the interface: the button goes when the view is not the main one or shows the
// wrong world for its action, is rebuilt when its square changed its width, else follows it.
void UpdateMissionButtonOverlay(i32 isMainView, i32 worldIndex);
// The in-game interface goes: the requests are forgotten and the button ends.
void CloseMissionButton();
// The in-game interface is built: the actions are wanted anew.
void ResetMissionButtonRequests();

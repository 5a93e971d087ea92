// The interface's options that its panels will read once they arrive: two further switches,
// the mini-map's turn switch, the request for the local net voice, and the command panel's
// tooltip and panel switches. Plain integers on the main thread.
#pragma once

#include "platform/types.h"

i32 GetInterfaceOptionA();
void SetInterfaceOptionA(i32 value);
i32 GetInterfaceOptionB();
void SetInterfaceOptionB(i32 value);
// The mini-map turns with the camera while set; setting it turns the mini-map at once.
i32 GetTurnMap();
void SetTurnMap(i32 value);
// In a network session asks the session to switch the local net voice; nothing answers until
// the session's voice exists.
void RequestNetVoice(i32 on);

// The command panel's switches (start 1, OnlyRequiredTooltips 0).
extern i32 ShowCommandTooltips;
extern i32 OnlyRequiredTooltips;
extern i32 ShowDescriptionsAsTooltips;
extern i32 ShowHPProgress;
extern i32 ShowBuildBuildingTooltipsEx;
extern i32 ShowGroupsDialog;

// The shown player's race for the profile's interface scheme, from the local interface.
class CGameInterface;
void RegisterShownPlayerRace(CGameInterface* const& localInterface);

// The interface bar: the strip across the top or the bottom of the screen with, from the left,
// the Map and Panel buttons, the world label, the two mode switches, Alliance, Give money,
// Objectives and Assembly point, and from the right the money field. The campaign mission's
// interface mask removes any of them; bit 16 and 17 hand the label and the money field to the
// scripts' toolbar slots. Made whole on every build of the game windows; main thread only.
#pragma once

#include "core/strings.h"
#include "hud/campaign_interface_mask.h"
#include "platform/types.h"

class CDialog;

// Controls of the bar.
enum InterfaceBarControl : i32 {
  kBarMapButton = 8448,
  kBarPanelButton = 8449,
  kCycleWorldCommand = 8451,  // no button: the current view moves on to the next world
  kBarWorldLabel = 8452,
  kBarModeSwitch = 8456,
  kBarAllianceButton = 8457,
  kBarGiveMoneyButton = 8458,
  kBarObjectivesButton = 8459,
  kBarMoneyField = 8482,
  kBarAssemblyButton = 8491,
  kBarTooltipSwitch = 8492,
};

// What the bar answers to IsFromTemplate, no template making it: scripts address its controls
// by this name.
inline constexpr char kInterfaceBarName[] = "InterfaceBar";

// Skins of the bar.
inline constexpr i32 kBarSkin = 23;
inline constexpr i32 kBarFieldSkin = 24;

// The interface's tooltips are made while it is on (the console's "TooltipsEnabled").
extern i32 TooltipsEnabled;

// Makes InterfaceBarWindow for the state word and the mask; 1, also when the mask removes it.
i32 CreateInterfaceBar();
// The width of the world label and the money field: ten of their font's nominal characters
// inside their skin's frame (0 without the skin's font).
i32 InterfaceBarFieldWidth();
// The world label shows the current view's world, with its full name as a tooltip when cut.
void RefreshWorldLabel();
// The interface's menu strip the bar shows, taken off the screen with the bar.
void HideBarMenuStrip();
// A bar button was pressed; false for an id that is not the bar's.
bool HandleInterfaceBarCommand(i32 id);

// Tooltips of the bar's controls: a rich-text element attached to the control, which shows it
// while the pointer rests there; setting an empty text removes it.
void SetBarTooltip(i32 id, const CWideString& text);
// A bar tooltip: the translated key and, when the interface command (-1 none) has a key, a line
// with the key's text.
CWideString BarTooltipText(const char* key, i32 command);
CWideString GetBarTooltip(i32 id);

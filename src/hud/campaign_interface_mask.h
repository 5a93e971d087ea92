// The running campaign mission's interface mask: the elements it removes are not created, and
// the commands that would show them are refused. The session holds the word; 0 outside campaigns.
#pragma once

#include "platform/types.h"

enum CampaignInterfaceBit : u32 {
  kMaskNoAlliancesCommand = 0x1,
  kMaskNoGiveMoneyCommand = 0x2,
  kMaskNoGiveUnitsCommand = 0x4,
  // Bits 4 to 15 take elements off the interface bar; the bar itself goes with bit 4.
  kMaskNoBar = 0x10,
  kMaskNoMapButton = 0x20,
  kMaskNoPanelButton = 0x40,
  kMaskNoTooltipSwitch = 0x80,
  kMaskNoWorldLabel = 0x100,
  kMaskNoModeSwitch = 0x200,
  kMaskNoAlliance = 0x400,
  kMaskNoGiveMoney = 0x800,
  kMaskNoObjectives = 0x1000,
  kMaskNoAssembly = 0x2000,
  kMaskNoMenuStrip = 0x4000,
  kMaskNoMoneyField = 0x8000,
  // The world label and the money field become the scripts' toolbar slots 0 and 1.
  kMaskLabelByScripts = 0x10000,
  kMaskMoneyByScripts = 0x20000,
  kMaskNoMainPanel = 0x80000,
  kMaskNoObjectPanel = 0x100000,
  kMaskNoMiniMap = 0x200000,
};

// The mission's mask, read from the session.
u32 CurrentInterfaceMask();

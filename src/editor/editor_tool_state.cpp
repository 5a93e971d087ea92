// What the tool panel reads of the editor, and the object panel's messages handed to it.
#include "core/translation.h"
#include "editor/editor_globals.h"
#include "editor/editor_interface.h"
#include "editor/editor_menu.h"
#include "terrain_analysis/surface_painting.h"
#include "ui/dialog.h"

CEditorToolState CEditorInterface::GetToolState() const {
  CEditorToolState s;
  s.editorFlags = editorGlobals.flags;
  s.textureKind = textureKind;
  s.textureSize = textureSize;
  for (i32 i = 0; i < 8; ++i)
    if (surfaceLayerSwitches.on[i] == 0) s.heldTextureMask |= 1u << i;
  s.heightShape = heightShape;
  s.heightSize = heightSize;
  s.heightForce = heightForce;
  s.resourceSize = resourceSize;
  s.resourceAmount = resourceAmount;
  s.tunnelKind = tunnelKind;
  s.tunnelVariantMask = tunnelVariantMask;
  s.tunnelSize = tunnelSize;
  s.palette = &palette;
  s.paletteRace = paletteRace;
  s.paletteGroup = paletteGroup;
  s.paletteEntry = paletteEntry;
  s.hitPoints = objectHitPoints;
  s.crewPercent = objectCrewPercent;
  s.moneyPercent = objectMoneyPercent;
  return s;
}

i32 CEditorInterface::OnObjectPanelMessage(u32 message, u32 wParam, u32 lParam) {
  // The panel's creation builds the pages; the dialog's own set-up still follows. A panel built
  // again before a tick came (the start builds it twice; on a loaded machine the logic thread
  // may not run between) finds what the one it replaces asked carried out first, as a tick
  // between them would have: its pages show the editor's state with those choices made, and its
  // own requests are not turned away by a queue the old ones fill. The creation holds the frame,
  // so no tick runs meanwhile.
  if (message == kDialogCreate) {
    if (panelBuiltSinceTick) CarryOutWaitingCommands();
    panelBuiltSinceTick = true;
    toolPanel.Refresh(GetToolState());
    return 0;
  }
  return toolPanel.HandleMessage(message, i32(wParam), i32(lParam));
}

i32 CEditorInterface::OnMainPanelMessage(CDialog* window, u32 message, u32 wParam, u32 lParam) {
  return toolPanel.HistoryBarMessage(window, message, wParam, lParam);
}

i32 CEditorInterface::OnMenuStripCommand(CDialog*, u32 message, u32 id, u32) {
  constexpr u32 kMenuCommandMessage = 0x111;
  // End that the menu handler lets go on (no unsaved changes to ask about) is asked about here,
  // as the game's own menu asks before it ends a game; Yes ends the editor at the next tick.
  constexpr i32 kYesNoButtons = 4;
  if (message == kMenuCommandMessage && OnMenuCommand(id) == 1 && id == kMenuEditorEnd) {
    endAnswer = -1;
    editorDialogs->ShowMessage(Translate("translateMenuEndEditorQuestion"), kYesNoButtons, &endAnswer);
  }
  return 1;
}

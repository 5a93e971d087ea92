// The free screen area the in-game dialogs are centred in.
#include "hud/dialog_placement.h"

#include "hud/view_layout.h"
#include "ui/dialog.h"
#include "ui/skin_set.h"

void CenterInDialogArea(CDialog& dialog) {
  CScreenRect area = GetGameViewRect(0);
  if (area.right <= area.left || area.bottom <= area.top) area = {0, 0, UIScreenWidth(), UIScreenHeight()};
  const i32 x = area.left + (area.right - area.left - dialog.rect.Width()) / 2;
  const i32 y = area.top + (area.bottom - area.top - dialog.rect.Height()) / 2;
  dialog.SetPosition(x, y, -1);
}

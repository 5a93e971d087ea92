// The players dialog's layout, its reading on OK and the command it posts on closing.
#include "editor/players_dialog.h"

#include <algorithm>
#include <cstdlib>

#include "core/translation.h"
#include "editor/editor_command_record.h"
#include "editor/editor_globals.h"
#include "editor/tool_panel_layout.h"
#include "gamedata/race_table.h"
#include "hud/side_panels.h"
#include "players/global_player.h"
#include "players/player_slots.h"
#include "ui/button.h"
#include "ui/control.h"
#include "ui/dialog.h"
#include "ui/rich_text_measure.h"
#include "ui/skin.h"
#include "ui/skin_set.h"
#include "ui/ui_font.h"

namespace {

constexpr u32 kPlayersDialogStyle = 0x10400801;
constexpr u32 kTitleStyle = 0x90000000, kLabelStyle = 0x90000001;
constexpr u32 kRadioStyle = 0x90000009, kGroupStart = 0x20000, kRemovalStyle = 0x90001003;
constexpr u32 kPushStyle = 0x90000000;
constexpr i32 kTextSkin = 2, kRowSkin = 3, kRadioSkin = 5;

// Filled on OK and owned here until the destroy message posts or releases it.
CEditorCommand* pendingPlayers = nullptr;

CUIFont* PlayersTextFont() {
  CSkin* skin = GetSkin(kTextSkin);
  return skin ? skin->GetPartFont(0) : nullptr;
}

i32 PlayersTextWidth(const CWideString& text) { return MeasureRichText(text, 0, PlayersTextFont(), 0, nullptr).width; }

// The race-table indices of the race columns.
i32 RaceColumns(i32 races[], i32 capacity) {
  i32 count = 0;
  // Table indices without a record are passed over, so a column number can differ from the race's
  // index; races[] translates between them. Building, reading and sizing all use this same order.
  for (i32 race = 0; race < GetRaceTableSize() && count < capacity; ++race)
    if (GetRaceRecord(race)) races[count++] = race;
  return count;
}

void AddPlayersStatic(CDialog* dialog, const CWideString& text, u32 style, const UIRect& rect) {
  CStatic* item = new CStatic;
  // The dialog takes the new text's reference as its child; a refused one is ours to free.
  if (!item->CreateAligned(text, style, rect, dialog, 0, GetSkin(kTextSkin))) item->Release();
}

CButton* AddPlayersButton(CDialog* dialog, const CWideString& text, u32 style, const UIRect& rect, i32 id) {
  CButton* button = new CButton;
  // The dialog takes the new button's reference as its child.
  return button->Create(&text, style, 0, rect, dialog, id, GetSkin(kTextSkin)) ? button : nullptr;
}

CButton* PlayersButton(CDialog* dialog, i32 id) { return dynamic_cast<CButton*>(dialog->GetItem(id)); }

// Lays out a heading row, one row per used slot with a radio per race and a removal box, then the
// two buttons. ReadResult finds the controls again by the ids given here, so the two must number
// them alike.
void BuildItems(CDialog* dialog) {
  constexpr i32 kMaxRaces = 64;
  i32 races[kMaxRaces];
  const i32 columns = RaceColumns(races, kMaxRaces);
  UIRect client{};
  dialog->GetClientRect(&client);
  // One row's height, used as the margin and the gap between columns as well.
  const i32 m = SkinFixedHeight(kRowSkin);
  i32 left[kMaxRaces + 1], right[kMaxRaces + 1];
  // Index 0 is the player column and j + 1 is race column j. With a client left of 0, m = 20 and a
  // player heading 50 wide, column 0 spans 20 to 70 and the first race starts at 90.
  left[0] = client.left + m;
  right[0] = left[0] + PlayersTextWidth(Translate("translateEditorPlayer"));
  for (i32 j = 0; j < columns; ++j) {
    left[j + 1] = right[j] + m;
    right[j + 1] = left[j + 1] + PlayersTextWidth(GetRaceDisplayName(races[j]));
  }
  i32 y = client.top + m;
  AddPlayersStatic(dialog, Translate("translateEditorPlayer"), kTitleStyle, UIRect{left[0], y, right[0], y + m});
  for (i32 j = 0; j < columns; ++j)
    AddPlayersStatic(dialog, GetRaceDisplayName(races[j]), kTitleStyle, UIRect{left[j + 1], y, right[j + 1], y + m});
  const CWideString removeText = Translate("translateEditorDelete");
  const i32 radioHalf = SkinFixedWidth(kRadioSkin) / 2;
  // Counts used slots only and numbers the radio rows, while removal boxes are numbered by slot.
  // With 4 columns and slots 0 and 2 in use, slot 2 has radios kFirstPlayerRadio + 4 to + 7 and
  // box kFirstRemovalBox + 2.
  i32 n = 0;
  for (i32 p = 0; p < kPlayerSlotCount; ++p) {
    if (!globalPlayers[p]) continue;
    y += m;
    CWideString label;
    FormatString(label, u"%d", p);
    AddPlayersStatic(dialog, label, kLabelStyle, UIRect{left[0], y, right[0], y + m});
    const i32 firstId = kFirstPlayerRadio + n * columns;
    for (i32 j = 0; j < columns; ++j) {
      const i32 centre = (left[j + 1] + right[j + 1]) / 2;
      // The first radio of a row starts a new group, so that the rows are separate choices. Its
      // left edge is half a radio's width before the column's centre, which puts the mark under
      // the heading's middle.
      CButton* radio = AddPlayersButton(dialog, CWideString(), kRadioStyle | (j == 0 ? kGroupStart : 0),
                                 UIRect{centre - radioHalf, y, right[j + 1], y + m}, firstId + j);
      // The column of the player's race when the races fill slots 1, 2, 3 ... in order.
      if (radio && j == i32(globalPlayers[p]->race) - 1) radio->SetCheck(1);
    }
    const i32 boxLeft = right[columns] + m;
    AddPlayersButton(dialog, removeText, kRemovalStyle,
              UIRect{boxLeft, y, boxLeft + PlayersTextWidth(removeText) + SkinFixedWidth(kRowSkin), y + m},
              kFirstRemovalBox + p);
    ++n;
  }
  // y is still the last row's top, so two rows down leaves one blank row above the buttons.
  y += 2 * m;
  const CWideString ok = Translate("translateDialogButtonOK"), cancel = Translate("translateDialogButtonCancel");
  const i32 w = 2 * std::max(PlayersTextWidth(ok), PlayersTextWidth(cancel));
  // Centres both buttons and the gap between them. For a client from 0 to 400 with w = 80 and m =
  // 20, okLeft is (240 - 20) / 2 = 110 and the Cancel button ends at 290, leaving 110 on the
  // right.
  const i32 okLeft = client.left + ((client.right - 2 * w) - client.left - m) / 2;
  AddPlayersButton(dialog, ok, kPushStyle, UIRect{okLeft, y, okLeft + w, y + m}, 1);
  AddPlayersButton(dialog, cancel, kPushStyle, UIRect{okLeft + w + m, y, okLeft + 2 * w + m, y + m}, 2);
}

// Turns the controls into a command: one entry per slot for its race, plus a removal mask. The
// caller owns the result.
CEditorCommand* ReadResult(CDialog* dialog) {
  CEditorCommand* command = new CEditorCommand(kEditorCmdPlayers);
  if (!command) return nullptr;
  constexpr i32 kMaxRaces = 64;
  i32 races[kMaxRaces];
  const i32 columns = RaceColumns(races, kMaxRaces);
  u32 mask = 0;
  i32 n = 0;
  for (i32 p = 0; p < kPlayerSlotCount; ++p) {
    if (!globalPlayers[p]) {
      // Marks an unused slot. n is not advanced, because BuildItems made no row for it.
      command->playerBlock[p] = 0xFFFFFFFFu;
      continue;
    }
    // Stays 0 if no radio in the row is checked.
    u32 race = 0;
    for (i32 j = 0; j < columns; ++j)
      if (CButton* radio = PlayersButton(dialog, kFirstPlayerRadio + n * columns + j); radio && radio->GetCheck())
        race = u32(races[j]);
    command->playerBlock[p] = race;
    // Removal is one bit per slot, so slots 2 and 5 give 0x24. The slot's race entry is filled in
    // all the same.
    if (CButton* box = PlayersButton(dialog, kFirstRemovalBox + p); box && box->GetCheck()) mask |= 1u << p;
    ++n;
  }
  command->playerBlock[16] = mask;
  return command;
}

void DropPending() {
  if (pendingPlayers) pendingPlayers->Release();
  pendingPlayers = nullptr;
}

}  // namespace

i32 CountRaceColumns() {
  i32 races[64];
  return RaceColumns(races, 64);
}

// Sizes the dialog before it exists, in line heights that stand for BuildItems' rows and gaps. The
// height is top margin, heading, slot rows, blank row, buttons and bottom margin: 3 slots need 8
// lines. The frame's insets are added when the skin has them.
void PlayersDialogSize(i32 slotsInUse, i32* width, i32* height) {
  CUIFont* font = GetFont(0);
  // The line height may be negative, so its size is taken; without a font it counts as 0.
  const i32 h = font ? std::abs(font->lineHeight) : 0;
  i32 races[64];
  const i32 columns = RaceColumns(races, 64);
  i32 w = (columns + 4) * h + PlayersTextWidth(Translate("translateEditorPlayer")) + PlayersTextWidth(Translate("translateEditorDelete"));
  for (i32 j = 0; j < columns; ++j) w += PlayersTextWidth(GetRaceDisplayName(races[j]));
  i32 frameWidth = 0, frameHeight = 0;
  if (CSkin* skin = GetSkin(0); skin && skin->GetPart(0)) {
    const UIRect insets = SkinPartInsets(*skin->GetPart(0));
    frameWidth = insets.left + insets.right;
    frameHeight = insets.top + insets.bottom;
  }
  *width = w + frameWidth;
  *height = (slotsInUse + 5) * h + frameHeight;
}

i32 RunEditorPlayersDialog(i32 slotsInUse) {
  i32 width = 0, height = 0;
  PlayersDialogSize(slotsInUse, &width, &height);
  CDialog* dialog = new CDialog;
  // Run is tried only if Create succeeded, and the result is 1 only if Run returned 1. The Release
  // after it gives back this function's reference in either case.
  const i32 running = dialog->Create(kPlayersDialogStyle, UIRect{0, 0, width, height}, nullptr) != 0 &&
                      dialog->Run(&EditorPlayersDialogProc, u32(slotsInUse), 1, 0) == 1;
  dialog->Release();
  return running ? 1 : 0;
}

i32 EditorPlayersDialogProc(CDialog* dialog, u32 message, u32 wParam, u32 lParam) {
  switch (message) {
    case kDialogCreate:
      // A command left from an earlier run must not be posted when this dialog closes.
      DropPending();
      BuildItems(dialog);
      break;
    case kDialogCommand:
      if (wParam == 1) {
        DropPending();
        // Read before EndDialog, while the radios and boxes can still be asked for their state.
        pendingPlayers = ReadResult(dialog);
        dialog->EndDialog(-1);
      } else if (wParam == 2) {
        // With nothing pending, the destroy message posts no command, which is what makes this a
        // cancel.
        DropPending();
        dialog->EndDialog(-1);
      }
      break;
    case kDialogDestroy:
      if (pendingPlayers && !PostEditorCommand(pendingPlayers)) pendingPlayers->Release();
      pendingPlayers = nullptr;
      // The main panel comes back whether the dialog was confirmed or cancelled.
      ShowMainPanel(1);
      break;
    default: break;
  }
  return CDialog::DefaultProc(dialog, message, wParam, lParam);
}

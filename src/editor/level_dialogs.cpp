// The new-level, level properties and save-as dialogs, and the routine that opens every
// dialog of the editor menu.
#include "editor/level_dialogs.h"

#include <algorithm>
#include <cstdio>

#include "core/file_system.h"
#include "core/translation.h"
#include "editor/editor_command_record.h"
#include "editor/editor_globals.h"
#include "editor/editor_menu.h"
#include "editor/height_brushes.h"
#include "editor/level_list_dialog.h"
#include "editor/players_dialog.h"
#include "gamedata/level.h"
#include "gamedata/terrain_set.h"
#include "gamedata/worlds.h"
#include "ui/button.h"
#include "ui/control.h"
#include "ui/dialog.h"
#include "ui/edit.h"
#include "ui/scroll_bar.h"

namespace {

constexpr i32 kTerrainRadios = 1137, kTerrainSets = 8;
constexpr i32 kSeaSlider = 1170;
// Ids need to be unique only within a template: 1132 is the file field of the properties dialog
// and the name field of save-as.
constexpr i32 kNameEdit = 1131, kNewFileEdit = 1150, kPropertiesFileEdit = 1132, kSaveAsEdit = 1132;
constexpr i32 kSmall = 1133, kMedium = 1048, kExtraLarge = 1135;
// Both ranges go past 6719, so positions pass through ClampedSeaLevel before they are used.
constexpr i32 kNewLevelSliderMax = 12800, kPropertiesSliderMax = 8190;

// Each pointer owns one reference, from the dialog's OK (for save-as, from its creation) until
// PostPending or Drop clears it.
CEditorCommand* pendingNewLevel = nullptr;
CEditorCommand* pendingProperties = nullptr;
CEditorCommand* pendingSaveAs = nullptr;
// The properties dialog's parameter between OpenEditorDialog and its create message.
CEditorCommand* propertiesParameter = nullptr;

void Drop(CEditorCommand*& command) {
  if (command) command->Release();
  command = nullptr;
}

// A posted command's reference goes to the queue; a refused command is released here. The pointer
// is cleared either way, so the next dialog cannot post the same command again.
void PostPending(CEditorCommand*& command) {
  if (command && !PostEditorCommand(command)) command->Release();
  command = nullptr;
}

CButton* LevelDialogButton(CDialog* dialog, i32 id) { return dynamic_cast<CButton*>(dialog->GetItem(id)); }
CTrackBar* SliderOf(CDialog* dialog) { return dynamic_cast<CTrackBar*>(dialog->GetItem(kSeaSlider)); }
bool IsChecked(CDialog* dialog, i32 id) {
  CButton* button = LevelDialogButton(dialog, id);
  return button && button->GetCheck();
}

CWideString DialogTextOf(CDialog* dialog, i32 id) {
  CControl* item = dynamic_cast<CControl*>(dialog->GetItem(id));
  return item ? item->GetTextChars() : CWideString();
}

void SetTextOf(CDialog* dialog, i32 id, const CWideString& text) {
  if (CControl* item = dynamic_cast<CControl*>(dialog->GetItem(id))) item->SetText(text);
}

// The digit before the "." of the terrain set's file name: 1..8, 0 without one.
i32 CurrentTerrainSetNumber() {
  // "TEREN3.dat" gives 3. The scan stops at the first dot or at the end, so a name without a dot
  // is judged by its last character, and an empty name gives 0.
  const char* name = terrainSet.name.Text();
  const char* dot = name;
  while (*dot && *dot != '.') ++dot;
  if (dot == name || dot[-1] < '1' || dot[-1] > '8') return 0;
  return dot[-1] - '0';
}

// Radios of absent terrain sets are hidden; the level's set is checked.
void SetUpTerrainRadios(CDialog* dialog) {
  const i32 current = CurrentTerrainSetNumber();
  for (i32 n = 1; n <= kTerrainSets; ++n) {
    // 1136 + n equals kTerrainRadios + n - 1, as n counts from 1: set 3 has radio 1139.
    CButton* radio = LevelDialogButton(dialog, 1136 + n);
    if (!radio) continue;
    char name[32];
    std::snprintf(name, sizeof name, "Terrains\\TEREN%d.dat", n);
    CFileEntry entry;
    // A file that is found but has no GUID counts as absent too.
    const bool exists = FileSystem().Lookup(name, &entry) && entry.hasGuid;
    radio->Show(exists ? 1 : 0);
    radio->SetCheck(n == current ? 1 : 0);
  }
}

// Counts from 0, unlike the set numbers in the file names: TEREN3 answers 2. With nothing checked
// the answer is 0, the first set.
i32 CheckedTerrainIndex(CDialog* dialog) {
  for (i32 i = 0; i < kTerrainSets; ++i)
    if (IsChecked(dialog, kTerrainRadios + i)) return i;
  return 0;
}

void SetUpSlider(CDialog* dialog, i32 maximum, i32 position) {
  if (CTrackBar* slider = SliderOf(dialog)) {
    slider->SetRange(0, maximum, 1);
    slider->SetPos(position);
  }
}

i32 SliderPosition(CDialog* dialog) {
  CTrackBar* slider = SliderOf(dialog);
  return slider ? slider->GetPos() : 0;
}

// The final 96 covers the case of no size button being checked, so the result is a usable size
// even then.
i32 SizeOfChecked(CDialog* dialog) {
  if (IsChecked(dialog, kSmall)) return 96;
  if (IsChecked(dialog, kMedium)) return 160;
  if (IsChecked(dialog, kExtraLarge)) return 256;
  return 96;
}

// Run is tried only when the template has loaded. The reference from new is given up on both
// outcomes, so callers have nothing to release.
i32 RunTemplate(const char* name, DialogProc procedure, u32 parameter) {
  CDialog* dialog = new CDialog;
  const i32 running = dialog->LoadFromResource(name, nullptr) != 0 && dialog->Run(procedure, parameter, 1, 0) == 1;
  dialog->Release();
  return running ? 1 : 0;
}

}  // namespace

// 12800 becomes 6719 and -5 becomes 0. The lower bound is 0 rather than kLowestEditorAltitude, so
// the water may lie below the lowest ground the brushes write.
i32 ClampedSeaLevel(i32 position) { return std::clamp(position, 0, kHighestEditorAltitude); }

// For the properties dialog and for unknown ids the caller's reference to record is taken over
// here, so the caller must not release it afterwards.
i32 OpenEditorDialog(u32 id, u32 parameter, COrder* record) {
  switch (id) {
    case kMenuEditorNew: return RunTemplate("#128", &NewLevelDialogProc, parameter);
    case kMenuEditorOpen: return RunTemplate("#127", &LevelListDialogProc, parameter);
    case kMenuEditorProperties: {
      Drop(propertiesParameter);
      // A record of another type fails the cast and is released at once; the dialog then opens
      // without its names filled in.
      propertiesParameter = dynamic_cast<CEditorCommand*>(record);
      if (!propertiesParameter && record) record->Release();
      const i32 running = RunTemplate("#129", &LevelPropertiesDialogProc, 0);
      // The create message has normally dropped the parameter already; this covers a dialog that
      // failed to load.
      Drop(propertiesParameter);
      return running;
    }
    case kMenuEditorSaveAs: return RunTemplate("#15517", &SaveAsDialogProc, parameter);
    case kEditorPlayersDialog: return RunEditorPlayersDialog(i32(parameter));
    default:
      if (record) record->Release();
      return 0;
  }
}

i32 NewLevelDialogProc(CDialog* dialog, u32 message, u32 wParam, u32 lParam) {
  switch (message) {
    case kDialogCreate:
      Drop(pendingNewLevel);
      SetUpSlider(dialog, kNewLevelSliderMax, kEmptyGroundHeight);
      SetUpTerrainRadios(dialog);
      // SetUpTerrainRadios has checked the loaded terrain set; a new level starts with none
      // checked, which CheckedTerrainIndex reads as the first set.
      for (i32 i = 0; i < kTerrainSets; ++i)
        if (CButton* radio = LevelDialogButton(dialog, kTerrainRadios + i)) radio->SetCheck(0);
      if (CButton* small = LevelDialogButton(dialog, kSmall)) small->SetCheck(1);
      SetTextOf(dialog, kNameEdit, Translate("translateEditorNoname"));
      break;
    case kDialogCommand:
      if (wParam == 1) {
        // OK gathers the answers while the controls still exist, and the command waits for the
        // destroy message. Cancel drops it, so nothing is posted.
        Drop(pendingNewLevel);
        pendingNewLevel = new CEditorCommand(kEditorCmdNewLevel);
        if (pendingNewLevel) {
          pendingNewLevel->values[0] = CheckedTerrainIndex(dialog);
          pendingNewLevel->values[1] = 1;
          pendingNewLevel->values[2] = ClampedSeaLevel(SliderPosition(dialog));
          pendingNewLevel->values[3] = pendingNewLevel->values[4] = SizeOfChecked(dialog);
          pendingNewLevel->text = DialogTextOf(dialog, kNewFileEdit).ToNarrow();
          const CWideString name = DialogTextOf(dialog, kNameEdit);
          // An empty level name falls back to the file name.
          pendingNewLevel->title = name.IsEmpty() ? pendingNewLevel->text.ToWide() : name;
        }
        dialog->EndDialog(1);
      } else if (wParam == 2) {
        Drop(pendingNewLevel);
        dialog->EndDialog(2);
      }
      break;
    case kDialogDestroy: PostPending(pendingNewLevel); break;
    default: break;
  }
  return CDialog::DefaultProc(dialog, message, wParam, lParam);
}

i32 LevelPropertiesDialogProc(CDialog* dialog, u32 message, u32 wParam, u32 lParam) {
  switch (message) {
    case kDialogCreate:
      Drop(pendingProperties);
      SetUpSlider(dialog, kPropertiesSliderMax, currentWorld ? currentWorld->seaLevel : kEmptyGroundHeight);
      SetUpTerrainRadios(dialog);
      if (propertiesParameter) {
        SetTextOf(dialog, kNameEdit, propertiesParameter->title);
        SetTextOf(dialog, kPropertiesFileEdit, propertiesParameter->text.ToWide());
      }
      Drop(propertiesParameter);
      break;
    case kMessageScrolling:
    case kMessageScrolled:
      // The water follows the slider while it is dragged.
      if (wParam == u32(kSeaSlider) && currentWorld) currentWorld->SetSeaLevel(u16(ClampedSeaLevel(i32(lParam))));
      break;
    case kDialogCommand:
      if (wParam == 1) {
        Drop(pendingProperties);
        pendingProperties = new CEditorCommand(kEditorCmdProperties);
        if (pendingProperties) {
          pendingProperties->values[0] = CheckedTerrainIndex(dialog);
          pendingProperties->values[1] = 1;
          pendingProperties->values[2] = ClampedSeaLevel(SliderPosition(dialog));
          pendingProperties->title = DialogTextOf(dialog, kNameEdit);
          pendingProperties->text = DialogTextOf(dialog, kPropertiesFileEdit).ToNarrow();
        }
        dialog->EndDialog(1);
      } else if (wParam == 2) {
        Drop(pendingProperties);
        dialog->EndDialog(2);
      }
      break;
    case kDialogDestroy: PostPending(pendingProperties); break;
    default: break;
  }
  return CDialog::DefaultProc(dialog, message, wParam, lParam);
}

i32 SaveAsDialogProc(CDialog* dialog, u32 message, u32 wParam, u32 lParam) {
  switch (message) {
    case kDialogCreate:
      Drop(pendingSaveAs);
      // Created at once rather than on OK, and posted on destroy after a cancel as well; hasName
      // is then left unset here, since only a confirmed, non-empty name sets it.
      pendingSaveAs = new CEditorCommand(kEditorCmdSave);
      // The name is what the dialog asks for: typing goes into its field at once.
      if (CControl* edit = dynamic_cast<CControl*>(dialog->GetItem(kSaveAsEdit))) edit->SetFocus(0);
      break;
    case kEditEnter:
      // Enter counts as OK only from the name field with lParam 1; other Enter messages just go to
      // the default procedure.
      if (wParam != u32(kSaveAsEdit) || lParam != 1) break;
      [[fallthrough]];
    case kDialogCommand:
      // The message is tested too, because after the fall-through wParam is the field's id 1132,
      // not 1.
      if (message == kEditEnter || wParam == 1) {
        CNarrowString name = DialogTextOf(dialog, kSaveAsEdit).ToNarrow();
        // Unless hidden levels are shown, a name starting with "!" is replaced by "!" and the
        // translated invalid-name text, and that text goes into the command.
        if (!editorGlobals.showHiddenLevels && name.Text()[0] == '!') {
          FormatString(name, "!%s", Translate("translateEditorInvalidName").ToNarrow().Text());
          SetTextOf(dialog, kSaveAsEdit, name.ToWide());
        }
        if (pendingSaveAs && !name.IsEmpty()) {
          pendingSaveAs->text = name;
          pendingSaveAs->hasName = 1;
        }
        dialog->EndDialog(1);
      } else if (wParam == 2) {
        dialog->EndDialog(2);
      }
      break;
    case kDialogDestroy: PostPending(pendingSaveAs); break;
    default: break;
  }
  return CDialog::DefaultProc(dialog, message, wParam, lParam);
}

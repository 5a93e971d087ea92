// The commands the current selection offers: built from the selected objects' own commands
// and the interface's formation, rotation and give-units entries, and refreshed when objects
// say that their commands or their states changed.
#include "hud/panel/command_popup.h"
#include "hud/game_interface_command_list.h"

#include "core/translation.h"
#include "hud/game_interface_command_start.h"
#include "hud/game_interface.h"
#include "hud/panel/main_command_panel.h"
#include "hud/game_interface_selection.h"
#include "objects/generic.h"
#include "objects/owned_object.h"
#include "players/player.h"

namespace {

constexpr u32 kChangeMarks = 0x380;  // bits 7, 8 and 9 of an object's flag word
// Makes RefreshCommandList renew the texts and pictures of the existing entries without building
// the list again.
constexpr u32 kCommandsChanged = 0x80;
// Makes RefreshCommandList build the whole list again, as entries may have come or gone.
constexpr u32 kCommandSetChanged = 0x100;
// Alone, this mark leads only to a new cursor; the list and the panel stay as they are.
constexpr u32 kDisplayChanged = 0x200;

struct CFormationTexts {
  const char* name;
  const char* description;
  i32 picture;
};

// Indexed by the formation setting, so the order of the rows must match the settings 0 to 3.
constexpr CFormationTexts kFormations[4] = {
    {"translateCommandFormationNone", "translateCommandFormationNoneDescription", 120},
    {"translateCommandFormationKeepFormation", "translateCommandFormationKeepFormationDescription", 120},
    {"translateCommandFormationSquare", "translateCommandFormationSquareDescription", 122},
    {"translateCommandFormationLine", "translateCommandFormationLineDescription", 121}};

// Makes an entry that no object supplies. Title and option start with the same picture and texts,
// and the entry is marked available.
CCommandEntry InterfaceEntry(u32 id, u32 hasOptions, u32 hidden, u32 parameter, i32 sortKey, i32 picture,
                             const char* nameKey, const char* descriptionKey) {
  CCommandEntry entry;
  entry.command = id;
  entry.hasOptions = hasOptions;
  entry.hidden = hidden;
  entry.available = 1;
  entry.parameter = i32(parameter);
  entry.sortKey = sortKey;
  entry.optionSkin = entry.titleSkin = picture;
  entry.optionText = entry.title = Translate(nameKey);
  entry.optionDescription = entry.titleDescription = Translate(descriptionKey);
  return entry;
}

}  // namespace

CCommandEntry FormationEntry(u32 setting) {
  // A setting above 3 falls back to row 0, which keeps the index inside the table: setting 7 is
  // shown as no formation.
  const CFormationTexts& texts = kFormations[setting <= 3 ? setting : 0];
  return InterfaceEntry(kCommandFormation, 1, 0, setting, 255, texts.picture, texts.name, texts.description);
}

// Collects the commands of each live owned object, adds the interface's group entries, sorts, and
// drops what the player may not use. The list is emptied first, so nothing from an earlier
// selection survives.
void CGameInterface::BuildCommandList(CCommandEntryList& list, CObjectRefArray** selection, u32 clearFlags) {
  list.RemoveAll();
  CObjectRefArray* dummy = nullptr;
  // The reference must bind to something, so a missing selection is replaced by a local null
  // pointer.
  CObjectRefArray*& held = selection ? *selection : dummy;
  i32 live = 0;
  bool firstOwnUnit = false;
  for (i32 i = -1; NextLive(held, i);) {
    CGeneric* object = AsGeneric((*held)[i].Get());
    if (IsOfClass(object->GetClassId(), kClassOwnedObject)) AsOwnedObject(object)->CollectCommands(&list);
    // Clearing tells the objects' changes apart from later ones; a caller that passes 0 leaves the
    // marks to be handled by RefreshCommandList.
    if (clearFlags) object->flags &= ~kChangeMarks;
    if (live == 0) firstOwnUnit = IsOwn(object) && IsOfClass(object->GetClassId(), kClassUnit);
    ++live;
  }
  // Formation and rotation make sense only for a group, so a single live object gets none of these
  // entries.
  if (live > 1) {
    list.Update(FormationEntry(formationSetting));
    bool ownRotation = false;
    for (i32 i = 0; i < list.GetSize(); ++i) {
      // An object may already offer this command for itself. Its entry is then replaced by one
      // whose text covers both formation and building, so the command does not need a second
      // entry.
      if (list[i].command != kCommandRotateFormation) continue;
      list.At(i) = InterfaceEntry(kCommandRotateFormation, 0, 0, formationSetting, 256, 137,
                                  "translateCommandRotateFormationOrBuilding",
                                  "translateCommandRotateFormationOrBuildingDescription");
      ownRotation = true;
    }
    if (!ownRotation)
      list.Update(InterfaceEntry(kCommandRotateFormation, 0, 0, formationSetting, 256, 137,
                                 "translateCommandRotateFormation", "translateCommandRotateFormationDescription"));
    // Turning back is in the list but marked hidden.
    list.Update(InterfaceEntry(kCommandRotateFormationBack, 0, 1, formationSetting, 257, 137,
                               "translateCommandRotateFormation", "translateCommandRotateFormationDescription"));
  }
  // Giving units needs an active computer ally in the world, which the players do not report
  // yet; the entry comes with that answer.
  (void)firstOwnUnit;
  list.Sort();
  if (!player) return;
  // Runs from the end because a removal moves the later entries down: after removing entry 2, the
  // former entry 3 sits at 2 and a forward loop would skip it.
  for (i32 i = list.GetSize() - 1; i >= 0; --i)
    if (player->IsCommandDisabled(i32(list[i].command))) list.RemoveAt(i);
}

// Reads the change marks of the selection and does the least that answers them: a new cursor, new
// texts in the existing entries, or a full rebuild. An empty selection or a foreign object leaves
// the command list untouched.
void CGameInterface::RefreshCommandList() {
  CObjectRefArray*& selection = GetCurrentSelection();
  if (!FirstSelected()) return;
  bool foreign = false, display = false, state = false, rebuild = false;
  for (i32 i = -1; NextLive(selection, i);) {
    CGeneric* object = AsGeneric((*selection)[i].Get());
    if (!IsOwn(object)) {
      foreign = true;
      break;
    }
    if (!(object->flags & kChangeMarks)) continue;
    if (object->flags & kDisplayChanged) {
      display = true;
      object->flags &= ~kDisplayChanged;
    }
    // The first object with a command mark decides between rebuild and refresh, and the loop stops
    // there. Marks on later objects stay until BuildCommandList clears them or a later call finds
    // them.
    if (object->flags & (kCommandsChanged | kCommandSetChanged)) {
      state = true;
      rebuild = (object->flags & kCommandSetChanged) != 0;
      object->flags &= ~(kCommandsChanged | kCommandSetChanged);
      break;
    }
  }
  if (foreign || (!state && !panelsDirty)) {
    if (display) UpdateCursor();
    return;
  }
  if (rebuild || panelsDirty) {
    // The old size is kept for comparison: if only panelsDirty asked for the rebuild and the size
    // is the same, making the buttons anew is enough.
    const i32 count = commands.GetSize();
    BuildCommandList(commands, &selection, 1);
    if (CMainCommandPanel* panel = ObjectCommandPanel()) {
      if (rebuild || commands.GetSize() != count) panel->Update(1);
      else panel->BuildCommandButtons();
    }
    UpdateCommandPopup(1);
    panelsDirty = 0;
    if (display) UpdateCursor();
    return;
  }
  for (i32 e = 0; e < commands.GetSize(); ++e) {
    CCommandEntry& entry = commands.At(e);
    if (entry.reserved == 0 && entry.advancedOnly == 0) continue;
    bool answered = false, mixed = false;
    CNarrowString name, description;
    i32 value = 0;
    for (i32 i = -1; NextLive(selection, i);) {
      CGeneric* object = AsGeneric((*selection)[i].Get());
      if (!IsOfClass(object->GetClassId(), kClassOwnedObject)) continue;
      CNarrowString otherName, otherDescription;
      i32 otherValue = 0;
      if (!AsOwnedObject(object)->GetCommandTexts(i32(entry.command), &otherName, &otherDescription, &otherValue))
        continue;
      // The first object that answers sets the name and value the others are measured against.
      // Values 1, 1, 2 make the entry mixed at the third object. Descriptions are not compared.
      if (!answered) {
        answered = true;
        name = otherName;
        description = otherDescription;
        value = otherValue;
      } else if (!(otherName == name) || otherValue != value) {
        mixed = true;
        break;
      }
    }
    // When no object answers for the command, the entry keeps its present texts and picture.
    if (!answered) continue;
    entry.mixed = mixed ? 1 : 0;
    const CWideString caption = name.ToWide();
    if (!(caption == entry.optionText)) {
      entry.optionText = caption;
      entry.optionDescription = description.ToWide();
    }
    if (value != entry.optionSkin) entry.optionSkin = value;
  }
  panelsDirty = 0;
  if (display) UpdateCursor();
}

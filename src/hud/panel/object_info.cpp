// The description page of the command panel's info area: the name, or the rich info tooltip on
// the portrait with the object's description; a building's base number; the hit-point bar; the
// portrait's model; and the tooltips built again after the panel's page or options changed.

#include "buildings/building.h"
#include "core/translation.h"
#include "gamedata/class_ids.h"
#include "gamedata/parameter_database.h"
#include "gamedata/record_entry.h"
#include "hud/game_interface.h"
#include "hud/interface_options.h"
#include "hud/panel/child_controls.h"
#include "hud/panel/command_panel.h"
#include "hud/panel/kept_text.h"
#include "hud/panel/object_names.h"
#include "hud/panel/panel_settings.h"
#include "hud/panel/portrait_button.h"
#include "hud/panel/portrait_meshes.h"
#include "hud/panel/rich_tooltips.h"
#include "hud/panel/text_wrap.h"
#include "objects/generic.h"
#include "objects/owned_object.h"
#include "players/player.h"
#include "ui/button.h"
#include "ui/control.h"
#include "ui/dialog.h"
#include "ui/progress_bar.h"

namespace {

constexpr i32 kTitleWrapSkin = 19;
constexpr u32 kInfoTooltipFlags = 0x800000;

// The key is a fixed prefix plus the record's name: a record named Tank is looked up as
// translateDescriptionTank. The test for a translation keeps a missing one empty, which lets the
// callers fall back.
CWideString DescriptionOf(const CRecordEntry* entry) {
  if (entry == nullptr || entry->GetName() == nullptr) return CWideString();
  CNarrowString key("translateDescription");
  key += entry->GetName();
  return HasTranslation(key.Text()) ? Translate(key.Text()) : CWideString();
}

// The description of the record, else that of the first record of its group; empty for none.
CWideString RecordDescription(i32 recordId) {
  const CRecordEntry* entry = GetRecordEntry(recordId);
  if (entry == nullptr) return CWideString();
  CWideString body = DescriptionOf(entry);
  // Clearing the low 16 bits gives the group's first record: 0x00120005 becomes 0x00120000.
  if (body.IsEmpty()) body = DescriptionOf(GetRecordEntry(recordId & ~0xFFFF));
  return body;
}

bool LocalPlayerInWorldOneOrTwo() {
  CGameInterface* local = LocalInterface();
  const CPlayer* player = local != nullptr ? local->player : nullptr;
  return player != nullptr && (player->worldFlag == 1 || player->worldFlag == 2);
}

}  // namespace

// Only a panel shown by itself has its tooltips live; a panel on a page of the tab bar waits
// for the bar to show it.
bool CCommandPanel::InfoTooltipVisible() { return areaWindow == nullptr; }

// Builds from titleString and bodyString, so both must be set before the call. The tooltip is
// hidden only when it was really made, as the reference may be empty otherwise.
void CCommandPanel::MakeInfoTooltip(bool visible) {
  CControl* anchor = portrait.Get();
  const CWideString& title = titleString;
  const CWideString& body = bodyString;
  if (MakeChild(infoTooltip, [&](CExtendedTooltip& t) {
        return t.Create(title, body, 0, anchor, kInfoTooltipFlags, nullptr, nullptr);
      }) &&
      !visible)
    infoTooltip->SetVisible(0);
}

// Fills the info area for page 1; another page goes to UpdateStateLines. The name appears either
// in the name text or, with the tooltip option on and a portrait to hang it on, in the tooltip,
// and the name text is then emptied so that it does not show twice.
void CCommandPanel::ShowObjectInfo(CGeneric* object) {
  if (!HasInfoArea() || object == nullptr) return;
  if (PanelPageSwitch != 1) {
    UpdateStateLines(object);
    return;
  }
  CWideString name;
  GetObjectDisplayName(object, name);
  if (ShowDescriptionsAsTooltips == 0 || !portrait) {
    WrapText(name, nameWidth, PanelSkin(kPanelLabelSkin), -1, 1);
    if (nameText) nameText->SetText(name);
  } else {
    const bool visible = InfoTooltipVisible();
    if (nameText) nameText->SetText(CWideString());
    WrapText(name, titleWrapWidth, PanelSkin(kTitleWrapSkin), -1, 1);
    static CKeptTranslation titleFormat("translateCursorObjectTooltipNameFormat");
    CWideString title;
    FormatString(title, titleFormat.Get().Text(), name.Text());
    COwnedObject* owned = dynamic_cast<COwnedObject*>(object);
    CWideString body = RecordDescription(owned != nullptr ? GetDisplayRecordId(*owned) : object->recordId);
    // With no description the formatted name serves as the body too; a real description is wrapped
    // at twice the title's width.
    if (body.IsEmpty()) body = title;
    else WrapText(body, 2 * titleWrapWidth, PanelSkin(kTitleWrapSkin), -1, 1);
    ReleaseInfoTooltip();
    // Kept in members so that RecreateTooltips can build the same tooltip later without the
    // object.
    titleString = title;
    bodyString = body;
    MakeInfoTooltip(visible);
  }
  ShowBaseNumberText(object);
  const i32 hitPoints = object->GetHitPoints() & 0xFFFF, maximum = object->GetMaxHitPoints() & 0xFFFF;
  // Stored even when there is no hit-point bar, so the values shown are on record before the early
  // return.
  shownHitPoints[0] = hitPoints, shownHitPoints[1] = maximum, shownHitPoints[2] = shownHitPoints[3] = 0;
  if (!hitPointBar) return;
  // A whole percentage, rounded down: 150 of 400 gives 37. A maximum of 0 hides the bar, which
  // also avoids dividing by it.
  if (maximum > 0) hitPointBar->SetPos(hitPoints * 100 / maximum);
  else hitPointBar->Show(0);
}

// The object must not be null. The number appears only for a building with a base number, when the
// panel's own flag and the option are both set.
void CCommandPanel::ShowBaseNumberText(CGeneric* object) {
  if (!descriptionText) return;
  COwnedObject* owned = IsOfClass(object->GetClassId(), kClassBuilding) ? dynamic_cast<COwnedObject*>(object) : nullptr;
  const i32 number = owned != nullptr ? owned->GetBaseNumber() : -1;
  CWideString text;
  if (number != -1 && own && ShowBaseNumber) {
    static CKeptTranslation prefix("translateInterfaceOurBasePrefix");
    // For a player in world 1 or 2 the translated prefix comes first, so base 3 reads as the
    // prefix followed by 3; elsewhere it is the bare number.
    if (LocalPlayerInWorldOneOrTwo()) FormatString(text, u"%s%d", prefix.Get().Text(), number);
    else FormatString(text, u"%d", number);
  }
  // Set in every case, so the number of the object shown before does not stay behind.
  descriptionText->SetText(text);
}

void CCommandPanel::ShowObjectModel(CGeneric* object) {
  if (!HasInfoArea()) return;
  CPortraitModel model;
  // Stays null on another page or without an object, and ChooseModelView then works from an empty
  // model.
  const u32* data = nullptr;
  if (PanelPageSwitch == 1 && object != nullptr) {
    // A building frame shows the model of the building it contains, provided that one has a
    // record; otherwise the object's own meshes are used.
    CBuilding* building = dynamic_cast<CBuilding*>(object);
    CGeneric* linked = building != nullptr && building->kind == kBuildingFrame ? building->contained.Get() : nullptr;
    if (linked != nullptr && GetRecordEntry(linked->recordId) != nullptr)
      data = GetRecordMeshes(linked->recordId, model.meshes, 1);
    else data = GetObjectMeshes(object, model.meshes, 1);
  }
  ChooseModelView(model, data);
  // A null object makes the cast null, so this needs no test of its own.
  if (COwnedObject* owned = dynamic_cast<COwnedObject*>(object)) model.colour = owned->GetColour();
  if (object != nullptr) model.variant = object->variant;
  HandPortraitModel(model);
}

void CCommandPanel::HandPortraitModel(const CPortraitModel& model) {
  // Kept even when there is no portrait at the moment.
  portraitModel = model;
  if (portrait) HandModelToPortrait(*portrait, model);
}

// Closes the old tooltips first and then builds them from the stored texts. With rebuildButtons 0
// the command buttons' tooltips are left alone and only the info tooltip is renewed.
void CCommandPanel::RecreateTooltips(i32 rebuildButtons) {
  if (rebuildButtons) {
    for (CCommandSlot& slot : slots) {
      if (slot.tooltip && slot.tooltip->IsOpen()) slot.tooltip->Close();
      slot.tooltip.Release();
    }
  }
  if (infoTooltip && infoTooltip->IsOpen()) infoTooltip->Close();
  infoTooltip.Release();
  const bool visible = InfoTooltipVisible();
  if (rebuildButtons) {
    for (CCommandSlot& slot : slots) {
      // A slot needs both its tooltip flag and a live button, since the tooltip is attached to the
      // button.
      if (!slot.hasTooltip || !slot.button) continue;
      CButton* button = slot.button.Get();
      const CWideString& tip = slot.tooltipText;
      if (MakeChild(slot.tooltip, [&](CTextElement& t) { return t.AttachToControl(tip, button, 0, nullptr, nullptr); }) &&
          !visible)
        slot.tooltip->SetVisible(0);
    }
  }
  // An empty title means there is no stored description to show. With the option off, the info
  // tooltip closed above is not built again.
  if (ShowDescriptionsAsTooltips && portrait && !titleString.IsEmpty()) {
    if (nameText) nameText->SetText(CWideString());
    MakeInfoTooltip(visible);
  }
}

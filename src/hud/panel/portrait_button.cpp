// The portrait: on the interface's animated-button skin when the scheme has one, else on a skin
// whose one part has no pieces, so that no frame is drawn around the model.
#include "hud/panel/portrait_button.h"

#include <cstring>

#include "hud/panel/child_controls.h"
#include "hud/panel/command_panel.h"
#include "hud/panel/panel_settings.h"
#include "hud/panel/portrait_meshes.h"
#include "ui/dialog.h"
#include "ui/skin.h"

namespace {

// Creates the portrait's button and passes a model to it. MakePortraitButton fills the slot,
// ChooseModelView writes the view and rotation into a CPortraitModel, and HandModelToPortrait
// copies them to the button, so a view must be chosen before the model is handed over.
constexpr u32 kPortraitStyle = 0x90000000;

CSkin* BlankSkin() {
  static CSkin blank;
  // The skin is shared by all portraits that need it, and its empty part is added only on first
  // use.
  if (blank.GetPart(0) == nullptr) {
    CRefPtr<CSkinPart> part;
    part.Attach(new CSkinPart);
    blank.parts.SetAt(0, part);
  }
  return &blank;
}

float RecordFloat(const u32* record, i32 index) {
  float value = 0;
  // The word's bits are taken as a float, not converted: 0x3F800000 reads as 1.0.
  std::memcpy(&value, &record[index], sizeof value);
  return value;
}

}  // namespace

void ChooseModelView(CPortraitModel& model, const u32* record) {
  if (ModelViewOverride) {
    // The third setting comes first: the defaults give 1.5, 0.5, 0.4, 0, 1.
    const float view[5] = {ModelViewValue3, ModelViewValue1, ModelViewValue2, ModelViewValue4, ModelViewValue5};
    std::memcpy(model.view, view, sizeof view);
    model.rotation[0] = ModelRotation1, model.rotation[1] = ModelRotation2, model.rotation[2] = ModelRotation3;
  } else if (record != nullptr) {
    // The record needs at least five words and has the same order as the settings. Rotation is
    // left as it was; without a record the view is too.
    const float view[5] = {RecordFloat(record, 2), RecordFloat(record, 0), RecordFloat(record, 1),
                           RecordFloat(record, 3), RecordFloat(record, 4)};
    std::memcpy(model.view, view, sizeof view);
  }
}

bool MakePortraitButton(CRefPtr<CAnimButton>& slot, const UIRect& rect, CDialog* owner, i32 id) {
  CSkin* skin = PanelSkin(kDefaultAnimButtonSkin);
  if (skin == nullptr) skin = BlankSkin();
  return MakeChild(slot, [&](CAnimButton& b) { return b.Create(kPortraitStyle, rect, owner, id, skin); }) != nullptr;
}

void HandModelToPortrait(CAnimButton& portrait, const CPortraitModel& model) {
  CRefCounted* meshes[kInterfaceMeshSlots] = {};
  // Both slot counts limit the copy, and slots not reached stay null.
  for (i32 i = 0; i < kPortraitMeshSlots && i < kInterfaceMeshSlots; ++i) meshes[i] = model.meshes.slots[i].Get();
  portrait.SetFramesEx(meshes, model.colour, model.variant, model.view[0], model.view[1], model.view[2],
                       model.view[3], model.view[4]);
  portrait.SetRotation(model.rotation[0], model.rotation[1], model.rotation[2]);
}

// The portrait over the panel's info area: an animated mesh button that shows the shown
// object's model turning, takes the clicks that flip the info page and carries the info
// tooltip.
#pragma once

#include "core/base_objects.h"
#include "ui/anim_button.h"
#include "ui/ui_element.h"

class CDialog;
struct CPortraitModel;

bool MakePortraitButton(CRefPtr<CAnimButton>& slot, const UIRect& rect, CDialog* owner, i32 id);
// The view values (and, while the view override is on, the turning) from the override's
// values, else from the button-data record's five floats (r2, r0, r1, r3, r4); without a
// record the model's own stay.
void ChooseModelView(CPortraitModel& model, const u32* record);
// The model's meshes, colour, variant, view values and turning handed to the button.
void HandModelToPortrait(CAnimButton& portrait, const CPortraitModel& model);

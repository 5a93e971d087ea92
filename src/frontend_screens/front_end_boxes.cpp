// The front end's message boxes.
#include "frontend_screens/front_end_boxes.h"

#include "core/translation.h"
#include "ui/message_box.h"
#include "ui/skin_set.h"

// Opens the box without waiting, so a non-null result must stay valid until a button is pressed.
void ShowFrontEndBox(const char* key, u32 buttons, i32* result) {
  ShowMessageBox(Translate(key), buttons, nullptr, result, GetSkin(kFrontEndMessageBoxSkin), nullptr, 0);
}

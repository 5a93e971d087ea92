// Fuzz target for dialog templates: the reader either refuses the bytes or gives items of
// known classes, and a dialog built from them (without skins) makes its controls and goes.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "ui/dialog.h"
#include "ui/dialog_template.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > (1 << 16)) return 0;
  std::vector<u8> bytes(data, data + size);
  DialogTemplate read;
  if (ReadDialogTemplate(bytes.data(), u32(bytes.size()), &read) == TemplateResult::Ok) {
    for (const DialogTemplateItem& item : read.items) {
      if (item.text.Length() > 259) __builtin_trap();
    }
  }
  CDialog* dialog = new CDialog;
  dialog->LoadFromTemplate(bytes.data(), u32(bytes.size()), nullptr);
  dialog->Release();
  return 0;
}

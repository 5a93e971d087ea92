// An open dialog of a given window kind that records how it was ended, for the tests of what
// the interface does with the dialog it keeps open.
#pragma once

#include <vector>

#include "ui/dialog.h"

namespace testing_support {

class TKindDialog : public CDialog {
 public:
  explicit TKindDialog(i32 kind) : kind_(kind) {
    dialogState |= kDialogOpen;
    procedure = [](CDialog*, u32, u32, u32) { return 1; };
  }
  i32 GetWindowKind() override { return kind_; }
  i32 SendMessage(u32 message, u32 wParam, u32 lParam) override {
    if (message == kDialogDestroy) endedWith.push_back(i32(lParam));
    (void)wParam;
    return 1;
  }
  std::vector<i32> endedWith;

 private:
  i32 kind_ = 0;
};

}  // namespace testing_support

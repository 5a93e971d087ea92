// Headless message boxes: the text is reported and the first button answers.
#include "platform/message_box.h"

#include "platform/diagnostics.h"

namespace platform {

i32 ShowMessageBox(const char* text, const char* caption, u32 style) {
  ReportProblem("%s: %s", caption ? caption : "", text ? text : "");
  switch (style & 0xF) {
    case kMessageBoxYesNo:
      return kAnswerYes;
    default:
      return kAnswerOk;
  }
}

}  // namespace platform

// Message boxes: reported at once, shown by the video back end on the main thread, queued to
// the main thread from any other.
#include "platform/message_box.h"

#include <deque>
#include <mutex>
#include <string>

#include "platform/diagnostics.h"
#include "platform/host_text.h"
#include "platform/video_backend.h"
#include "platform/window.h"

namespace platform {
namespace {

// Reports each message box, then shows it or queues it, depending on the calling thread. Both
// public entry points convert their text and meet in Ask: the main thread goes through
// ShowOnMainThread and returns its answer, while another thread leaves a QueuedBox behind and
// returns the default answer. ShowQueuedMessageBoxes later drains that queue on the main thread,
// and gQueueLock guards it.
struct QueuedBox {
  std::u16string text;
  std::u16string caption;
  u32 style = 0;
};

std::mutex gQueueLock;
// Allocated once and never destroyed, so it stays usable while static objects are being torn down.
std::deque<QueuedBox>& Queue() {
  static std::deque<QueuedBox>* queue = new std::deque<QueuedBox>;
  return *queue;
}



i32 ShowOnMainThread(const QueuedBox& box) {
  const i32 answer = DefaultMessageBoxAnswer(box.style);
  // Video is started on demand; if that fails, the default answer stands in for the user's.
  if (ActiveVideoBackEnd() == VideoBackEndKind::None && !InitVideo()) return answer;
  // The shared pointer keeps the back end alive while the box is open.
  const std::shared_ptr<video::BackEnd> backEnd = video::ActiveBackEnd();
  if (backEnd == nullptr) return answer;
  return backEnd->ShowMessageBox(Utf16ToUtf8(box.text), Utf16ToUtf8(box.caption), box.style, answer);
}

i32 Ask(QueuedBox box, const char* narrowText, const char* narrowCaption) {
  ReportProblem("%s: %s", narrowCaption, narrowText);
  if (IsMainThread()) {
    // Boxes queued earlier come first, which keeps the order of asking.
    ShowQueuedMessageBoxes();
    return ShowOnMainThread(box);
  }
  const i32 answer = DefaultMessageBoxAnswer(box.style);
  // One lock spans the size test and the push, so threads asking together cannot exceed the limit.
  std::lock_guard<std::mutex> guard(gQueueLock);
  if (Queue().size() >= kMessageBoxQueueLimit) {
    ReportProblem("Too many message boxes are waiting; this one is not shown");
    return answer;
  }
  Queue().push_back(std::move(box));
  video::WakeMainThread();
  return answer;
}

}  // namespace

// Only the low four bits choose the buttons, and an unlisted value gives OK alone. Entries past
// the returned count are left untouched.
u32 MessageBoxButtons(u32 style, i32 answers[3]) {
  switch (style & 0xF) {
    case kMessageBoxOkCancel:
      answers[0] = kAnswerOk, answers[1] = kAnswerCancel;
      return 2;
    case kMessageBoxAbortRetryIgnore:
      answers[0] = kAnswerAbort, answers[1] = kAnswerRetry, answers[2] = kAnswerIgnore;
      return 3;
    case kMessageBoxYesNoCancel:
      answers[0] = kAnswerYes, answers[1] = kAnswerNo, answers[2] = kAnswerCancel;
      return 3;
    case kMessageBoxYesNo:
      answers[0] = kAnswerYes, answers[1] = kAnswerNo;
      return 2;
    case kMessageBoxRetryCancel:
      answers[0] = kAnswerRetry, answers[1] = kAnswerCancel;
      return 2;
    default:
      answers[0] = kAnswerOk;
      return 1;
  }
}

i32 DefaultMessageBoxAnswer(u32 style) {
  i32 answers[3] = {};
  const u32 count = MessageBoxButtons(style, answers);
  // Style 0x104 is Yes/No with index 1, so No; 0x204 gives index 2, past the two buttons, and
  // falls back to Yes.
  const u32 chosen = (style >> 8) & 0xF;
  return answers[chosen < count ? chosen : 0];
}

i32 ShowMessageBox(const char* text, const char* caption, u32 style) {
  return Ask({WideFromCodePage(text), WideFromCodePage(caption), style}, text ? text : "", caption ? caption : "");
}

i32 ShowMessageBoxWide(const char16_t* text, const char16_t* caption, u32 style) {
  QueuedBox box{text ? text : u"", caption ? caption : u"", style};
  const std::string narrowText = CodePageFromWide(box.text);
  const std::string narrowCaption = CodePageFromWide(box.caption);
  return Ask(std::move(box), narrowText.c_str(), narrowCaption.c_str());
}

u32 PendingMessageBoxCount() {
  std::lock_guard<std::mutex> guard(gQueueLock);
  return static_cast<u32>(Queue().size());
}

void ShowQueuedMessageBoxes() {
  if (!IsMainThread()) return;
  for (;;) {
    QueuedBox box;
    {
      // The lock is dropped before the box is shown, so other threads can queue more meanwhile;
      // the loop picks those up too.
      std::lock_guard<std::mutex> guard(gQueueLock);
      if (Queue().empty()) return;
      box = std::move(Queue().front());
      Queue().pop_front();
    }
    // The answer is dropped, as the asking thread already went on with the default.
    ShowOnMainThread(box);
  }
}

}  // namespace platform

/*
 * Gates text reads and writes behind one process-wide open flag and sends them to the SDL back
 * end's clipboard or to a byte string kept here. Desktop text passes through UTF-16 on its way
 * between code page bytes and UTF-8. The back end is looked up again on each call, so the route
 * follows whichever is active at that moment.
 */
#include "platform/clipboard.h"


#include "platform/codepage.h"
#include "platform/host_text.h"
#include "platform/video_backend.h"

namespace platform {
namespace {

struct ClipboardState {
  bool open = false;
  bool hasText = false;
  std::string bytes;  // the in-process store, as written
};

ClipboardState& State() {
  static ClipboardState state;
  return state;
}

// Goes by size, not by terminator, so zero bytes inside the text survive.
std::u16string CodePageToWide(const std::string& text) {
  std::u16string wide(text.size(), u'\0');
  for (size_t i = 0; i < text.size(); ++i) wide[i] = NarrowCharToWide(text[i]);
  return wide;
}

std::string WideToCodePage(const std::u16string& text) {
  std::string narrow(text.size(), '\0');
  for (size_t i = 0; i < text.size(); ++i) narrow[i] = WideCharToNarrow(text[i]);
  return narrow;
}

// Hands the caller a shared reference, which keeps the back end alive while it is used.
bool Desktop(std::shared_ptr<video::BackEnd>& out) {
  out = video::ActiveBackEnd();
  return out != nullptr && out->Kind() == VideoBackEndKind::Sdl;
}

}  // namespace

bool OpenClipboard() {
  if (State().open) return false;
  State().open = true;
  return true;
}

bool EmptyClipboard() {
  ClipboardState& state = State();
  if (!state.open) return false;
  // The local store is cleared on the desktop route too, so older text cannot resurface through
  // the fallback in GetClipboardNarrowText.
  state.hasText = false;
  state.bytes.clear();
  std::shared_ptr<video::BackEnd> backEnd;
  if (Desktop(backEnd)) backEnd->SetClipboardText("");
  return true;
}

bool SetClipboardNarrowText(const std::string& codePageText) {
  ClipboardState& state = State();
  if (!state.open || codePageText.size() > kClipboardTextLimit) return false;
  std::shared_ptr<video::BackEnd> backEnd;
  if (Desktop(backEnd)) return backEnd->SetClipboardText(Utf16ToUtf8(CodePageToWide(codePageText)));
  state.bytes = codePageText;
  state.hasText = true;
  return true;
}

bool GetClipboardWideText(std::u16string& out) {
  std::shared_ptr<video::BackEnd> backEnd;
  if (!State().open || !Desktop(backEnd)) return false;
  std::string utf8;
  if (!backEnd->GetClipboardText(utf8)) return false;
  if (utf8.size() > kClipboardTextLimit) utf8.resize(kClipboardTextLimit);
  out = Utf8ToUtf16(utf8);
  return true;
}

bool GetClipboardNarrowText(std::string& out) {
  ClipboardState& state = State();
  if (!state.open) return false;
  std::u16string wide;
  if (GetClipboardWideText(wide)) {
    out = WideToCodePage(wide);
    return true;
  }
  if (!state.hasText) return false;
  out = state.bytes;
  return true;
}

// Drops only the flag; stored text stays readable after the next open.
void CloseClipboard() { State().open = false; }

}  // namespace platform

// The message log: the queue that any thread prints into, the wrapped line controls of the
// status window, their expiry and the word-wrapper they share with the chat screens.
#include "hud/message_log.h"

#include <cstdarg>
#include <mutex>
#include <string>

#include "core/ref_ptr_array.h"
#include "core/trace_log.h"
#include "hud/game_interface.h"
#include "hud/interface_manager.h"
#include "hud/interface_windows.h"
#include "platform/clock.h"
#include "ui/control.h"
#include "ui/rich_text_measure.h"
#include "ui/skin.h"
#include "ui/skin_set.h"
#include "ui/ui_font.h"

// Carries messages from the printing threads to short-lived lines on the screen. ShowGameMessage
// writes into two rings under messageMutex: one keeps recent messages for reading back, the other
// waits for DrainGameMessages, which empties it and passes each text to ShowGameMessageNow. There
// WrapTextLines cuts the text to the status window's width and AddMessageLogLine makes a control
// for each piece. The controls sit in lines, which the mutex does not cover, so they belong to the
// main thread; expiry removes them from slot 0 and moves the others up.
i32 OutputLines = 8;
i32 OutputTime = 20;

namespace {

constexpr i32 kLogSkin = 50;
constexpr u32 kLogLineStyle = 0x9080000C;
constexpr u32 kLogLineExtraState = 0xC00000;
constexpr i32 kLogLineId = 0xFFFF;
constexpr i32 kStatusMargin = 10;
// Messages printed between two frames beyond this many drop the oldest: a flood of console
// output must not grow without bound before the main thread gets to it.
constexpr i32 kPendingCap = 256;
constexpr u32 kExpiryIntervalMs = 1000;

std::mutex messageMutex;
CWideString kept[kGameMessageLines];
i32 keptCount = 0;
i32 keptFirst = 0;
CWideString pending[kPendingCap];
i32 pendingCount = 0;
i32 pendingFirst = 0;

CRefPtrArray<CStatic> lines;
bool expiryStarted = false;
u32 lastExpiry = 0;

// A full ring overwrites its oldest entry and moves first past it: with 256 entries and first at
// 0, the new text goes into slot 0 and first becomes 1. The caller must hold messageMutex.
void PushRing(CWideString* ring, i32 capacity, i32& first, i32& count, const CWideString& text) {
  if (count < capacity) {
    ring[(first + count) % capacity] = text;
    ++count;
  } else {
    ring[first] = text;
    first = (first + 1) % capacity;
  }
}

i32 SlotCount() { return OutputLines < 1 ? 1 : OutputLines; }

CUIFont* LogFont() {
  CSkin* skin = GetSkin(kLogSkin);
  return skin != nullptr ? skin->GetPartFont(0) : nullptr;
}

i32 Measure(const std::u16string& text, CUIFont* font) {
  return MeasureRichText(CWideString(text.c_str()), 0xC0, font, -1, nullptr).width;
}

i32 Advance(CUIFont* font, char16_t c) { return font->Advance(c); }

// From its end: the last colour tag of line, "<*" ending it; 0 none, 1 colour, 2 end.
i32 LastColourTag(const std::u16string& line, std::u16string& tag) {
  for (size_t i = line.size(); i-- > 0;) {
    // A doubled "<<" is literal text, so neither of its halves may start a tag.
    if (line[i] != u'<' || (i > 0 && line[i - 1] == u'<') || (i + 1 < line.size() && line[i + 1] == u'<')) continue;
    const size_t close = line.find(u'>', i);
    if (close == std::u16string::npos) continue;
    if (line.compare(i + 1, 1, u"*") == 0) return 2;
    if (line.compare(i + 1, 2, u"0x") == 0) {
      tag = line.substr(i, close - i + 1);
      return 1;
    }
  }
  return 0;
}

// Builds the output lines and repeats the open colour tag at the start of each following line.
// After "<0xFF0000>one ", the lines "two " and "three" both get the tag, because carried_ stays
// until a new colour or "<*" replaces or ends it.
class CLineEmitter {
 public:
  CLineEmitter(CWideStringArray& out, const std::u16string& indent) : out_(out), indent_(indent) {}
  void Emit(const std::u16string& text, size_t start, size_t end) {
    // The tag carried into this line comes from the lines before it.
    if (emitted_) {
      std::u16string tag;
      const i32 kind = LastColourTag(last_, tag);
      if (kind == 1) carried_ = tag;
      else if (kind == 2) carried_.clear();
    }
    // Only lines after the first are indented, and the indent comes before the colour tag.
    std::u16string line = start > 0 ? indent_ : std::u16string();
    line += carried_;
    line += text.substr(start, end - start);
    out_.Add(CWideString(line.c_str()));
    last_ = text.substr(start, end - start);
    emitted_ = true;
  }

 private:
  CWideStringArray& out_;
  std::u16string indent_, carried_, last_;
  bool emitted_ = false;
};

}  // namespace

void ShowGameMessage(const char16_t* text) {
  if (!text) return;
  const CWideString line(text);
  // Console output brings its own line end; a message of the game gets one in the trace.
  const bool ended = line.Length() > 0 && line.Text()[line.Length() - 1] == u'\n';
  WriteTraceLog(ended ? "%s" : "%s\n", line.ToNarrow().Text());
  std::lock_guard<std::mutex> lock(messageMutex);
  PushRing(kept, kGameMessageLines, keptFirst, keptCount, line);
  // The queue keeps a body of its own: the kept copy is what other threads share.
  PushRing(pending, kPendingCap, pendingFirst, pendingCount, CWideString(line.Text()));
}

i32 GetGameMessageCount() {
  std::lock_guard<std::mutex> lock(messageMutex);
  return keptCount;
}

// Index 0 is the oldest kept message. The text is returned by value, so the caller holds no
// reference into the ring once the lock is gone.
CWideString GetGameMessage(i32 index) {
  std::lock_guard<std::mutex> lock(messageMutex);
  if (index < 0 || index >= keptCount) return CWideString();
  return kept[(keptFirst + index) % kGameMessageLines];
}

void ClearGameMessages() {
  std::lock_guard<std::mutex> lock(messageMutex);
  for (CWideString& line : kept) line.Clear();
  for (CWideString& line : pending) line.Clear();
  keptCount = keptFirst = pendingCount = pendingFirst = 0;
}

// The texts are moved out under the lock and shown after it is released: std::mutex is not
// recursive, so a message printed while showing would otherwise lock up this thread. Such a
// message waits for the next drain.
i32 DrainGameMessages() {
  CWideString taken[kPendingCap];
  i32 count = 0;
  {
    std::lock_guard<std::mutex> lock(messageMutex);
    for (; count < pendingCount; ++count) {
      CWideString& slot = pending[(pendingFirst + count) % kPendingCap];
      taken[count] = slot;
      slot.Clear();
    }
    pendingCount = pendingFirst = 0;
  }
  for (i32 i = 0; i < count; ++i) ShowGameMessageNow(taken[i]);
  return count;
}

i32 ShowGameMessageNow(const CWideString& text) {
  if (!StatusWindow) return 0;
  UIRect client{};
  StatusWindow->GetClientRect(&client);
  CWideStringArray wrapped;
  WrapTextLines(text.Text(), client.Width() - kStatusMargin, 1, LogFont(), wrapped);
  for (const CWideString& line : wrapped) AddMessageLogLine(line);
  return 1;
}

// The new line takes the last slot, and forced expiry first makes room by moving the older ones
// up. With 8 slots the first message fills slot 7; the second drops the empty slot 0, which moves
// the first to slot 6.
i32 AddMessageLogLine(const CWideString& line) {
  if (!StatusWindow) return 0;
  const i32 slots = SlotCount();
  while (lines.GetSize() >= slots) ExpireMessageLogLine(1);
  i32 rows = 1;
  if (const CGameInterface* local = LocalInterface()) rows = local->GetConsoleRowCount();
  if (rows < 1) rows = 1;
  const i32 h = InterfaceLineHeight(LogFont());
  UIRect client{};
  StatusWindow->GetClientRect(&client);
  i32 bottom = 0;
  // The newest line has a fixed place and the older ones climb from it. With 8 slots, 1 console
  // row and a height of 12, its bottom is 108 below the client area, so the full log spans 12 to
  // 108; in the other arrangement its bottom is 24 above the client's top.
  if (InterfaceState & kStateArrangementMask) bottom = client.bottom + (slots + rows) * h;
  else bottom = client.top - (rows + 1) * h;
  const UIRect rect{client.left, bottom - h, client.right, bottom};
  CStatic* control = new CStatic;
  if (!control->CreateAligned(line, kLogLineStyle, rect, StatusWindow.Get(), kLogLineId, GetSkin(kLogSkin))) {
    control->Release();
    return 1;
  }
  control->controlState |= kLogLineExtraState;
  // The status window holds the creation reference; the list holds its own.
  CRefPtr<CStatic> held(control);
  if (lines.GetSize() < slots) lines.SetSize(slots);
  lines[slots - 1] = held;
  return 1;
}

i32 AddMessageLogLineFormatted(i32, const char16_t* format, ...) {
  if (format == nullptr) return 1;
  CWideString text;
  va_list args;
  va_start(args, format);
  text.FormatV(format, args);
  va_end(args);
  AddMessageLogLine(text);
  return 1;
}

// Without force, at most one line goes per second, and the first call merely starts the clock. A
// forced removal restarts the second too. The unsigned difference stays right when the tick
// counter wraps.
void ExpireMessageLogLine(i32 force) {
  const u32 now = platform::GetTickCountMs();
  if (!expiryStarted) {
    expiryStarted = true;
    lastExpiry = now;
  }
  if (!force && now - lastExpiry < kExpiryIntervalMs) return;
  lastExpiry = now;
  if (lines.GetSize() == 0) return;
  // Slot 0 may be empty: the lines still move one place towards it.
  if (lines[0]) lines[0]->Close();
  lines.RemoveAt(0);
  for (CRefPtr<CStatic>& line : lines) {
    if (line) line->Move(0, -line->rect.Height());
  }
}

void ExpireMessageLogOnTick(u32 uiTick) {
  // A period of 0 or less never expires a line by time.
  if (OutputTime < 1 || uiTick % u32(OutputTime) != 0) return;
  ExpireMessageLogLine(0);
}

// Counts frames instead of time, so expiry is forced past the one-second limit. Frame 0 is skipped
// because it would pass the remainder test.
void ExpireMessageLogOnCapturedFrame(u32 frame) {
  if (OutputTime < 1 || frame == 0 || frame % u32(OutputTime) != 0) return;
  ExpireMessageLogLine(1);
}

void ClearMessageLogLines() {
  for (CRefPtr<CStatic>& line : lines) {
    if (line) line->Close();
  }
  lines.RemoveAll();
}

// Counts the filled slots, since the array also holds empty ones below the first lines.
i32 GetMessageLogLineCount() {
  i32 count = 0;
  for (const CRefPtr<CStatic>& line : lines) count += line ? 1 : 0;
  return count;
}

CWideString GetMessageLogLineText(i32 index) {
  for (const CRefPtr<CStatic>& line : lines) {
    // The index goes down only at filled slots: with an empty slot, then A and B, index 1 gives B.
    // A negative index gives an empty string.
    if (line && index-- == 0) return line->caption;
  }
  return CWideString();
}

i32 InterfaceLineHeight(const CUIFont* font) { return font != nullptr ? font->lineHeight : 0; }

// Breaks at spaces and at a written backslash followed by n, and returns the number of lines, 0
// without a source or font. A word wider than the line is not split; it runs on to its next space.
i32 WrapTextLines(const char16_t* source, i32 maxWidth, i32 hangingIndent, CUIFont* font, CWideStringArray& outLines) {
  outLines.RemoveAll();
  if (source == nullptr || font == nullptr) return 0;
  std::u16string text(source);
  const bool hasBreak = text.find(u"\\n") != std::u16string::npos;
  if (!hasBreak && Measure(text, font) <= maxWidth) {
    outLines.Add(CWideString(source));
    return 1;
  }
  std::u16string indent;
  i32 indentWidth = 0;
  size_t position = 0;
  i32 running = 0;
  const size_t colon = hangingIndent ? text.find(u':') : std::u16string::npos;
  if (colon != std::u16string::npos && colon + 1 < text.size()) {
    size_t prefixEnd = colon + 1;
    if (text[prefixEnd] == u' ') ++prefixEnd;
    const i32 w = Measure(text.substr(0, prefixEnd), font);
    const i32 space = Advance(font, u' ') > 0 ? Advance(font, u' ') : 1;
    indent.assign(size_t(w / space), u' ');
    indentWidth = Measure(indent, font);
    // A prefix such as "Name: " sets the indent of the lines after it, rounded down to whole
    // spaces: 62 pixels with a space of 4 gives 15. Above two fifths of the width, 80 of 200, the
    // indent is dropped to leave room for text.
    if (indentWidth > maxWidth * 2 / 5) {
      indent.clear();
      indentWidth = 0;
    } else {
      position = prefixEnd;
      running = w;
    }
  }
  CLineEmitter emitter(outLines, indent);
  size_t lineStart = 0;
  i64 lastSpace = -1;
  size_t i = position;
  while (i < text.size()) {
    const char16_t c = text[i];
    if (c == u'\\' && i + 1 < text.size() && text[i + 1] == u'n') {
      if (i > 0 && text[i - 1] == u'\\') {
        // A doubled backslash: one of them goes and the 'n' is an ordinary letter.
        text.erase(i, 1);
        continue;
      }
      emitter.Emit(text, lineStart, i);
      i += 2;
      lineStart = i;
      running = indentWidth;
      lastSpace = -1;
      continue;
    }
    // "<<" shows one "<" and is measured as one; a ">" right after it adds no width.
    if (c == u'<' && i + 1 < text.size() && text[i + 1] == u'<') {
      running += Advance(font, u'<');
      i += 2;
      if (i < text.size() && text[i] == u'>') ++i;
    } else if (c == u'<' && text.find(u'>', i + 1) != std::u16string::npos) {
      // A complete tag has no width, and spaces inside it are not break points.
      i = text.find(u'>', i + 1) + 1;
      continue;
    } else {
      if (c == u' ') lastSpace = i64(i);
      running += Advance(font, c);
      ++i;
    }
    if (running > maxWidth && lastSpace >= 0) {
      emitter.Emit(text, lineStart, size_t(lastSpace) + 1);
      lineStart = size_t(lastSpace) + 1;
      // What follows the break is measured afresh, since the running sum still includes the
      // finished line. At 10 pixels a letter and a width of 100, "aaaa bbbb cccc" breaks after
      // "bbbb " and continues with 10 for the first "c".
      running = indentWidth + (i > lineStart ? Measure(text.substr(lineStart, i - lineStart), font) : 0);
      lastSpace = -1;
    }
  }
  // A break at the very end leaves no text, so it adds no empty last line, while two breaks in a
  // row do give an empty one between.
  if (lineStart < text.size()) emitter.Emit(text, lineStart, text.size());
  return outLines.GetSize();
}

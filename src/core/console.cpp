// The global console object, its output listener and the printing through it.
#include "core/console.h"

#include <cstdarg>
#include <cstdio>

namespace {

// Owns the one global console and carries text to its output listener. Console() builds the object
// on first use and ResetConsole destroys it, so a reference from Console() must not be kept across
// a reset. Printing formats into a narrow buffer, widens it and passes it to the listener.
CConsole* gConsole = nullptr;

// Equal ticks keep the order they were queued in.
bool DueNoLater(const CObjectRef<CScheduledCommand>& a, const CObjectRef<CScheduledCommand>& b) {
  // The casts make the comparison signed: a due tick of 0xFFFFFFFF counts as -1 and comes before
  // 0.
  return i32(a->dueTick) <= i32(b->dueTick);
}

}  // namespace

CConsole::CConsole() : scheduled(&DueNoLater) { LoadHistory(); }

CConsole::~CConsole() { SaveHistory(); }

CConsole& Console() {
  if (gConsole == nullptr) gConsole = new CConsole;
  return *gConsole;
}

void ResetConsole() {
  CConsole* console = gConsole;
  // Cleared before the delete, so Console() cannot hand out the object while its destructor runs.
  gConsole = nullptr;
  delete console;
}

i32 CConsole::SetOutputListener(ConsoleOutputListener listener, const char* line) {
  if (listener == nullptr) return 0;
  // Stored before the line runs, so that line's output already reaches the new listener.
  outputListener = listener;
  if (line != nullptr) ConsoleExecuteLine(line, false);
  return 1;
}

CConsoleEntry* CConsole::GetEntry(i32 index) const {
  return index >= 0 && index < entries.GetSize() ? entries[index] : nullptr;
}

CConsoleEntry* CConsole::FindEntry(const char* name) const {
  for (CConsoleEntry* entry : entries) {
    if (CompareNarrowKey(entry->GetName().Text(), name != nullptr ? name : "")) return entry;
  }
  return nullptr;
}

i32 ConsoleWrite(CConsole& console, const CWideString& text) {
  if (console.GetOutputListener() == nullptr) return 0;
  console.GetOutputListener()(text.Text());
  return 1;
}

i32 ConsolePrint(CConsole& console, const char* format, ...) {
  // Without a listener the output goes nowhere; formatting it would be wasted.
  if (console.GetOutputListener() == nullptr) return 0;
  char narrow[kConsoleLineSize];
  va_list args;
  va_start(args, format);
  const int written = std::vsnprintf(narrow, sizeof narrow, format, args);
  va_end(args);
  // After a formatting error the buffer content cannot be relied on, so an empty text goes out.
  if (written < 0) narrow[0] = 0;
  char16_t wide[kConsoleLineSize];
  NarrowToWide(narrow, wide, kConsoleLineSize);
  console.GetOutputListener()(wide);
  return 1;
}

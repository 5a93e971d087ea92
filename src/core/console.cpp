// The global console object, its output listener and the printing through it.
#include "core/console.h"

#include <cstdarg>
#include <cstdio>

#include "platform/diagnostics.h"

namespace {

CConsole* gConsole = nullptr;

// Equal ticks keep the order they were queued in.
bool DueNoLater(const CObjectRef<CScheduledCommand>& a, const CObjectRef<CScheduledCommand>& b) {
  return i32(a->dueTick) <= i32(b->dueTick);
}

// Until a listener is installed the text is not lost: it goes to the problem sink, which the
// trace log takes over once it runs.
void WriteWithoutListener(const char* text) {
  i32 length = 0;
  while (text[length] != 0) ++length;
  while (length > 0 && (text[length - 1] == '\n' || text[length - 1] == '\r')) --length;
  platform::ReportProblem("Console: %.*s", int(length), text);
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
  gConsole = nullptr;
  delete console;
}

i32 CConsole::SetOutputListener(ConsoleOutputListener listener, const char* line) {
  if (listener == nullptr) return 0;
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
  if (console.GetOutputListener() == nullptr) {
    WriteWithoutListener(text.ToNarrow().Text());
    return 0;
  }
  console.GetOutputListener()(text.Text());
  return 1;
}

i32 ConsolePrint(CConsole& console, const char* format, ...) {
  char narrow[kConsoleLineSize];
  va_list args;
  va_start(args, format);
  const int written = std::vsnprintf(narrow, sizeof narrow, format, args);
  va_end(args);
  if (written < 0) narrow[0] = 0;
  if (console.GetOutputListener() == nullptr) {
    WriteWithoutListener(narrow);
    return 0;
  }
  char16_t wide[kConsoleLineSize];
  NarrowToWide(narrow, wide, kConsoleLineSize);
  console.GetOutputListener()(wide);
  return 1;
}

// The line interpreter: blank lines, script lines, scheduled lines, entry lookup and the
// argument forms, plus the comma-separated integer lists of scheduled lines.
#include <cstring>

#include "core/console.h"
#include "core/translation.h"
#include "platform/codepage.h"

namespace {

bool IsBlankOrTab(char c) { return c == ' ' || c == '\t'; }
bool IsDecimalDigit(char c) { return c >= '0' && c <= '9'; }

const char* SkipBlanks(const char* p) {
  while (IsBlankOrTab(*p)) ++p;
  return p;
}

// Cuts trailing blanks and tabs off text in place.
void TrimEndInPlace(char* text) {
  std::size_t length = std::strlen(text);
  while (length > 0 && IsBlankOrTab(text[length - 1])) text[--length] = 0;
}

bool EndsName(char c) {
  return c == 0 || c == ' ' || c == '\t' || c == '\n' || c == '(' || c == '=';
}

// A line with a tick prefix and a ":" after it: result of the scheduling, or -1 when the line
// is not a scheduled line.
i32 TryScheduledLine(char* buffer) {
  i32 mode = 0;
  char* start = buffer;
  if (buffer[0] == '+') {
    mode = buffer[1] == '+' ? 2 : 1;
    start = buffer + mode;
  } else if (!IsDecimalDigit(buffer[0])) {
    return -1;
  }
  char* colon = std::strchr(start, ':');
  if (colon == nullptr) return -1;
  *colon = 0;
  i32 values[3] = {-1, 0, 0};
  const char* stop = ParseIntList(start, 3, values);
  if (*stop != 0 || values[0] == -1) return 0;
  return ScheduleConsoleCommand(values[0], u32(values[1]), u32(values[2]), mode, colon + 1);
}

// Each thread runs its own lines: the logic thread its scheduled ones beside the main thread's.
thread_local const CConsoleEntry* runningEntry = nullptr;

// The entry's handler with the entry marked running; the one before it is running again after.
i32 ExecuteAsRunning(CConsoleEntry* entry, const char* argument) {
  const CConsoleEntry* outer = runningEntry;
  runningEntry = entry;
  const i32 result = entry->Execute(argument);
  runningEntry = outer;
  return result;
}

}  // namespace

const CConsoleEntry* RunningConsoleEntry() { return runningEntry; }

const char* ParseIntList(const char* text, i32 n, i32* values) {
  const char* p = text;
  i32 index = 0;
  while (index < n && *p != 0) {
    if (*p == ',') {
      ++index;
      p = SkipBlanks(p + 1);
      continue;
    }
    if (!IsDecimalDigit(*p)) break;
    const char* end = p;
    const i32 value = ConsoleStrToInt(p, &end);
    if (*end != 0 && !IsBlankOrTab(*end) && *end != ',') break;
    p = SkipBlanks(end);
    values[index] = value;
    if (*p != ',') break;
    ++index;
    p = SkipBlanks(p + 1);
  }
  return p;
}

void CConsole::AddHistoryLine(const char* line) {
  for (i32 i = 0; i < history.GetSize(); ++i) {
    if (CompareNarrowKey(history[i].Text(), line)) {
      history.RemoveAt(i);
      break;
    }
  }
  history.Add(CNarrowString(line));
  SaveHistory();
}

CConsoleEntry* CConsole::MatchEntry(const char* line, i32* nameLength) const {
  for (i32 i = entries.GetSize() - 1; i >= 0; --i) {
    const CNarrowString& name = entries[i]->GetName();
    const i32 length = name.Length();
    i32 k = 0;
    while (k < length && line[k] != 0 &&
           platform::AsciiLower(line[k]) == platform::AsciiLower(name[k]))
      ++k;
    if (k == length && EndsName(line[length])) {
      *nameLength = length;
      return entries[i];
    }
  }
  return nullptr;
}

i32 ConsoleExecuteLine(const char* line, bool addToHistory) {
  if (line == nullptr) return 1;
  const char* text = SkipBlanks(line);
  if (*text == 0) return 1;
  char buffer[kConsoleLineSize];
  std::strncpy(buffer, text, kConsoleLineSize - 1);
  buffer[kConsoleLineSize - 1] = 0;

  CConsole& console = Console();
  if (addToHistory) console.AddHistoryLine(buffer);
  if (buffer[0] == '@') return ConsoleRunScript(buffer + 1);
  const i32 scheduled = TryScheduledLine(buffer);
  if (scheduled >= 0) return scheduled;

  i32 nameLength = 0;
  CConsoleEntry* entry = console.MatchEntry(buffer, &nameLength);
  if (entry == nullptr) {
    CWideString message = Translate("translateUnknownCommand");
    message += u'\n';
    ConsoleWrite(console, message);
    return 0;
  }
  char* argument = const_cast<char*>(SkipBlanks(buffer + nameLength));
  TrimEndInPlace(argument);
  const std::size_t length = std::strlen(argument);
  bool unwrapped = false;
  if (entry->IsFunction()) {
    if (length >= 2 && argument[0] == '(' && argument[length - 1] == ')') {
      argument[length - 1] = 0;
      ++argument;
      unwrapped = true;
    }
  } else if (argument[0] == '=') {
    ++argument;
    unwrapped = true;
  }
  if (unwrapped) {
    argument = const_cast<char*>(SkipBlanks(argument));
    TrimEndInPlace(argument);
  }
  return ExecuteAsRunning(entry, argument);
}

// The console: the global entry table, its output listener, the line interpreter, console
// scripts, commands scheduled for later logic ticks and the history of typed lines.
#pragma once

#include "core/base_objects.h"
#include "core/console_entry.h"
#include "core/grow_array.h"
#include "core/sorted_array.h"
#include "core/string_arrays.h"
#include "core/strings.h"
#include "platform/types.h"

inline constexpr i32 kConsoleLineSize = 260;   // 259 characters and a terminator
inline constexpr i32 kHistorySavedLines = 10;
// A script that runs scripts deeper than this is refused: one that runs itself stops here.
inline constexpr i32 kMaxScriptNesting = 16;
// Scripts one outermost script may run in all, itself included: a script that runs itself
// twice a level would otherwise start 2^16 runs within the nesting limit, three times 3^16.
inline constexpr i32 kMaxScriptRuns = 256;

// A line queued for a logic tick.
class CScheduledCommand : public CObjectBase {
 public:
  u32 dueTick = 0;
  u32 period = 0;     // 0: run once
  u32 remaining = 0;  // 0: repeat without end
  CNarrowString line;
};

using ConsoleOutputListener = void (*)(const char16_t* text);

// Counted references in the queue: a fresh slot is null, a removed one is released.
struct CScheduledCommandTraits {
  static constexpr u32 kMinStreamBytes = 1;
  static void Construct(CObjectRef<CScheduledCommand>* slot) {
    new (slot) CObjectRef<CScheduledCommand>();
  }
  static void Destroy(CObjectRef<CScheduledCommand>* slot) { slot->~CRefPtr(); }
  static void Load(CStream& stream, CObjectRef<CScheduledCommand>&) { MarkStreamFailed(stream); }
  static void Save(CStream&, const CObjectRef<CScheduledCommand>&) {}
};

// The entry table owns its entries.
struct CConsoleEntryTraits {
  static constexpr u32 kMinStreamBytes = 1;
  static void Construct(CConsoleEntry**) {}
  static void Destroy(CConsoleEntry** slot) {
    delete *slot;
    *slot = nullptr;
  }
  static void Load(CStream& stream, CConsoleEntry*&) { MarkStreamFailed(stream); }
  static void Save(CStream&, CConsoleEntry* const&) {}
};

using CScheduledQueue = CSortedArray<CObjectRef<CScheduledCommand>, CScheduledCommandTraits>;

class CConsole {
 public:
  // Loads the history.
  CConsole();
  // Saves the history.
  ~CConsole();
  CConsole(const CConsole&) = delete;
  CConsole& operator=(const CConsole&) = delete;

  // A null listener changes nothing and gives 0. Otherwise it is stored, line (when not null)
  // is executed without history, and 1 is returned.
  i32 SetOutputListener(ConsoleOutputListener listener, const char* line);
  // For the listener's owner before it goes away; output then goes nowhere.
  void ClearOutputListener() { outputListener = nullptr; }
  ConsoleOutputListener GetOutputListener() const { return outputListener; }

  i32 GetHistoryCount() const { return history.GetSize(); }
  // Oldest first; null out of range.
  const char* GetHistoryLine(i32 index) const;
  void LoadHistory();
  void SaveHistory() const;

  i32 GetCurrentTick() const { return currentTick; }
  i32 GetLastScheduledTick() const { return lastScheduledTick; }
  i32 GetEntryCount() const { return entries.GetSize(); }
  // In registration order; null out of range.
  CConsoleEntry* GetEntry(i32 index) const;
  // The entry of that name (letter case ignored), or null.
  CConsoleEntry* FindEntry(const char* name) const;
  i32 GetScheduledCount() const { return scheduled.GetSize(); }

 private:
  friend class CConsoleEntry;
  friend i32 ConsoleExecuteLine(const char* line, bool addToHistory);
  friend i32 ConsoleRunScript(const char* name);
  friend i32 ScheduleConsoleCommand(i32 tick, u32 period, u32 count, i32 mode, const char* line);
  friend i32 RunScheduledConsoleCommands(i32 tick);

  void AddHistoryLine(const char* line);
  CConsoleEntry* MatchEntry(const char* line, i32* nameLength) const;

  CGrowArray<CConsoleEntry*, CConsoleEntryTraits> entries;
  CScheduledQueue scheduled;
  CNarrowStringArray history;  // oldest first
  i32 currentTick = 0;
  i32 lastScheduledTick = 0;
  ConsoleOutputListener outputListener = nullptr;
  i32 scriptDepth = 0;
  i32 scriptRuns = 0;  // since the outermost running script started
};

// The global console, built on first use.
CConsole& Console();
// Destroys the global console (its history is saved); the next Console() is a fresh one.
// For shutdown and tests.
void ResetConsole();

// Passes the text to the output listener: 1. Without a listener nothing is written and 0 is
// returned.
i32 ConsoleWrite(CConsole& console, const CWideString& text);
// Formats at most 259 characters and writes them as UTF-16 through ConsoleWrite.
i32 ConsolePrint(CConsole& console, const char* format, ...) __attribute__((format(printf, 2, 3)));

// One console line: "@name" runs a script, "tick[,period[,count]]:line" (with "+" relative to
// the console tick, "++" to the last scheduled tick) queues a line, anything else executes
// an entry. 1 on success, 0 on failure.
i32 ConsoleExecuteLine(const char* line, bool addToHistory);
// The entry whose handler runs on this thread now (the innermost one where a handler runs a line
// itself); null outside a handler. A command that hands its line on names itself by it.
const CConsoleEntry* RunningConsoleEntry();
// Executes every line of the script file; 1 when it was read to its end.
i32 ConsoleRunScript(const char* name);

// mode 0: tick is absolute; 1: relative to the console tick; 2: to the last scheduled tick.
// 0 after "It's too late\n" for a tick already past.
i32 ScheduleConsoleCommand(i32 tick, u32 period, u32 count, i32 mode, const char* line);
// Per logic tick, with -1: advances the console tick by 1 (tick >= 0 sets it), runs the lines
// due and retires them; 1 when any was retired.
i32 RunScheduledConsoleCommands(i32 tick);

// Reads up to n integers separated by commas into values (empty fields keep theirs); returns
// where the parse stopped.
const char* ParseIntList(const char* text, i32 n, i32* values);

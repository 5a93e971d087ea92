// Console lines queued for later logic ticks, and their run on each tick.
#include <utility>

#include "core/console.h"

i32 ScheduleConsoleCommand(i32 tick, u32 period, u32 count, i32 mode, const char* line) {
  CConsole& console = Console();
  // Tick sums wrap as 32-bit words; a wrapped tick lies in the past.
  if (mode == 1) tick = i32(u32(tick) + u32(console.currentTick));
  if (mode == 2) tick = i32(u32(tick) + u32(console.lastScheduledTick));
  if (tick < console.currentTick) {
    ConsolePrint(console, "It's too late\n");
    return 0;
  }
  CObjectRef<CScheduledCommand> command;
  command.Attach(new CScheduledCommand);
  command->dueTick = u32(tick);
  command->period = period;
  command->remaining = count;
  command->line = line != nullptr ? line : "";
  console.lastScheduledTick = tick;
  console.scheduled.Insert(std::move(command));
  return 1;
}

i32 RunScheduledConsoleCommands(i32 tick) {
  CConsole& console = Console();
  console.currentTick = tick >= 0 ? tick : i32(u32(console.currentTick) + 1);
  const i32 now = console.currentTick;
  // Lines may queue more commands; they go behind the running one, so the index stays valid.
  for (i32 i = 0; i < console.scheduled.GetSize(); ++i) {
    const i32 due = i32(console.scheduled[i]->dueTick);
    if (due < now) continue;
    if (due > now) break;
    const CObjectRef<CScheduledCommand> held(console.scheduled[i]);
    if (held->period != 0 && held->remaining != 1) {
      const u32 remaining = held->remaining == 0 ? 0 : held->remaining - 1;
      ScheduleConsoleCommand(i32(u32(now) + held->period), held->period, remaining, 0,
                             held->line.Text());
    }
    ConsoleExecuteLine(held->line.Text(), false);
  }
  bool removed = false;
  while (console.scheduled.GetSize() > 0 && i32(console.scheduled[0]->dueTick) <= now) {
    console.scheduled.RemoveAt(0);
    removed = true;
  }
  return removed ? 1 : 0;
}

// SPDX-License-Identifier: GPL-3.0-or-later
// The lines put off until the frame is free, behind a lock: the logic thread puts off the
// scheduled lines of its ticks while the main thread runs what came before.
#include "app/put_off_lines.h"

#include <cstdio>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "app/logic_thread.h"
#include "core/console.h"
#include "core/trace_log.h"

namespace {

struct CPutOffQueue {
  std::mutex lock;
  std::vector<std::string> lines;
};

CPutOffQueue& PutOffQueue() {
  static CPutOffQueue queue;
  return queue;
}

}  // namespace

i32 PutOffUntilFrameFree(const char* argument) {
  const CConsoleEntry* running = RunningConsoleEntry();
  if (running == nullptr) {
    WriteTraceLog("Console line refused: no console entry runs to wait for the frame\n");
    return 0;
  }
  std::string line = running->GetName().Text();
  if (argument != nullptr && *argument != 0) line.append(" ").append(argument);
  CPutOffQueue& queue = PutOffQueue();
  const std::lock_guard<std::mutex> guard(queue.lock);
  if (i32(queue.lines.size()) >= kMaxPutOffLines) {
    WriteTraceLog("Console line %s refused: %d lines wait for the frame\n", line.c_str(), kMaxPutOffLines);
    return 0;
  }
  WriteTraceLog("Console line %s waits for the next frame\n", line.c_str());
  queue.lines.push_back(std::move(line));
  return 1;
}

i32 PutOffUntilFrameFree(i32 argument) {
  char text[16];
  std::snprintf(text, sizeof text, "%d", argument);
  return PutOffUntilFrameFree(text);
}

void RunLinesPutOffForTheFrame() {
  std::vector<std::string> due;
  {
    CPutOffQueue& queue = PutOffQueue();
    const std::lock_guard<std::mutex> guard(queue.lock);
    due.swap(queue.lines);
  }
  if (due.empty()) return;
  // A line may put off further lines: they wait for the frame after.
  CLinesFrameHold hold;
  for (const std::string& line : due) ConsoleExecuteLine(line.c_str(), false);
}

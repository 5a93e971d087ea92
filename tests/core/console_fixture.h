// The console tests' fixture: a fresh console over a temporary settings folder, whose output
// listener collects everything printed, and a few entries with handlers that log their calls.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/console.h"
#include "core/file_system.h"
#include "core/strings.h"
#include "core/translation.h"
#include "support/temp_folder.h"

namespace console_test {

inline std::string gOutput;
inline std::vector<std::string> gCalls;

inline void Capture(const char16_t* text) {
  char narrow[1024];
  WideToNarrow(text, narrow, sizeof narrow);
  gOutput += narrow;
}

// Takes what was printed since the last call.
inline std::string TakeOutput() {
  std::string taken;
  taken.swap(gOutput);
  return taken;
}

// Handlers record their calls, with the console tick, so that tests can tell when they ran.
inline void Log(const std::string& call) {
  gCalls.push_back(call + "@" + std::to_string(Console().GetCurrentTick()));
}
inline void Ping() { Log("ping"); }
inline void SetLevel(i32 level) { Log("setlevel " + std::to_string(level)); }
inline void Say(const char* text) { Log(std::string("say ") + text); }
inline i32 Answer() {
  Log("answer");
  return 42;
}
inline i32 Twice(i32 value) { return value * 2; }
inline i32 Length(const char* text) { return i32(std::string(text).size()); }
inline i32 Greet(void* context, const char* text) {
  Log(std::string("greet ") + text);
  return *static_cast<i32*>(context);
}

class ConsoleTest : public ::testing::Test {
 protected:
  ConsoleTest() {
    ResetConsole();
    ClearTranslationTable();
    gOutput.clear();
    gCalls.clear();
  }
  ~ConsoleTest() override {
    ResetConsole();
    ResetVirtualFileSystem();
    ClearTranslationTable();
  }

  void Listen() { Console().SetOutputListener(&Capture, nullptr); }

  // The standard entries, in this order, and the listener.
  void RegisterStandardEntries() {
    CConsoleEntry entries[12];
    entries[0].InitIntVariable("limit", limit).SetRange(0, 160);
    entries[1].InitDwordVariable("word", word);
    entries[2].InitFloatVariable("scale", scale);
    entries[3].InitDwordVariable("flags", flags).SetBitMask(4);
    entries[4].InitCommand("ping", &Ping);
    entries[5].InitIntCommand("setlevel", &SetLevel);
    entries[6].InitStringCommand("say", &Say);
    entries[7].InitFunction("answer", &Answer);
    entries[8].InitIntFunction("twice", &Twice);
    entries[9].InitIntFunction("twicedef", &Twice).SetDefault(5);
    entries[10].InitStringFunction("length", &Length);
    entries[11].InitStringMethod("greet", &Greet, &greeting);
    ASSERT_EQ(RegisterConsoleEntries(entries, 12), 12);
    Listen();
  }

  testing_support::TempFolder temp;
  i32 limit = 50;
  u32 word = 7;
  float scale = 1.0f;
  u32 flags = 0x11;
  i32 greeting = 7;
};

}  // namespace console_test

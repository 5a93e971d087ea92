// Fuzz target for console scripts: any bytes as a script file are run line by line through
// the console, on entries of every kind (variables with ranges and bit masks, commands and
// functions with and without arguments); lines it schedules run over the next ticks, and a
// script may run itself up to the nesting limit.
#include <cstddef>
#include <cstdint>

#include "core/console.h"
#include "fuzz_installation.h"

namespace {

i32 level = 50;
u32 word = 7;
u32 flags = 0x11;
float scale = 1.0f;
i32 context = 7;

void Ping() {}
void SetLevel(i32 value) { level = value; }
void Say(const char* text) { (void)text; }
i32 Answer() { return 42; }
i32 Twice(i32 value) { return i32(u32(value) * 2u); }
i32 Length(const char* text) {
  i32 length = 0;
  while (text[length] != '\0') ++length;
  return length;
}
i32 Greet(void* held, const char*) { return *static_cast<i32*>(held); }

void Discard(const char16_t*) {}

void RegisterEntries() {
  CConsoleEntry entries[12];
  entries[0].InitIntVariable("limit", level).SetRange(0, 160);
  entries[1].InitDwordVariable("word", word);
  entries[2].InitFloatVariable("scale", scale).SetRange(0, 4);
  entries[3].InitDwordVariable("flags", flags).SetBitMask(4);
  entries[4].InitCommand("ping", &Ping);
  entries[5].InitIntCommand("setlevel", &SetLevel);
  entries[6].InitStringCommand("say", &Say);
  entries[7].InitFunction("answer", &Answer);
  entries[8].InitIntFunction("twice", &Twice);
  entries[9].InitIntFunction("twicedef", &Twice).SetDefault(5);
  entries[10].InitStringFunction("length", &Length);
  entries[11].InitStringMethod("greet", &Greet, &context);
  RegisterConsoleEntries(entries, 12);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > (1 << 16)) return 0;
  fuzz_support::ReadAsGameFile("Fuzz.con", data, size, [] {
    ResetConsole();
    RegisterEntries();
    Console().SetOutputListener(&Discard, nullptr);
    const i32 ran = ConsoleRunScript("Fuzz.con");
    if (ran != 0 && ran != 1) __builtin_trap();
    for (i32 tick = 1; tick <= 64 && Console().GetScheduledCount() > 0; ++tick)
      RunScheduledConsoleCommands(tick);
  });
  return 0;
}

// The console's Help command and the line it prints for each entry.
#include "core/console_help.h"

#include "core/console.h"

namespace {

// Help goes through the console's table by index and prints a line for each entry it finds.
// ConsoleHelpLine builds that line from the entry's current state, so a variable shows its value
// at the moment of printing.
constexpr CScrambledConsoleName kHelpName("Help");

void PrintEveryEntry() {
  CConsole& console = Console();
  // The table may grow while it prints (an output listener that registers): its count now.
  const i32 count = console.GetEntryCount();
  for (i32 i = 0; i < count; ++i) {
    const CConsoleEntry* entry = console.GetEntry(i);
    if (entry != nullptr) ConsolePrint(console, "%s\n", ConsoleHelpLine(*entry).c_str());
  }
}

}  // namespace

const char* ConsoleKindName(u32 kind) {
  switch (kind) {
    case kConsoleInt:
      return "int";
    case kConsoleDword:
      return "dword";
    case kConsoleFloat:
      return "float";
    case kConsoleText:
      return "text";
    default:
      return nullptr;
  }
}

std::string ConsoleHelpLine(const CConsoleEntry& entry) {
  std::string line = entry.GetName().Text();
  if (!entry.IsFunction()) {
    char value[kConsoleNameSize + 8];
    // The longest float, near 3.4e38, prints as 39 digits, a point and six decimals, which fits
    // the 268 bytes.
    FormatConsoleValue(value, sizeof value, entry.GetKind(), entry.ReadVariable());
    line += " = ";
    line += value;
  } else {
    // A kind of none gives a null name and its part is left out: a text function reads "Name
    // <text> -> int", a plain command just "Name".
    if (const char* argument = ConsoleKindName(entry.GetKind())) line += std::string(" <") + argument + ">";
    if (const char* result = ConsoleKindName(entry.GetResultKind())) line += std::string(" -> ") + result;
  }
  if (!entry.GetDescription().IsEmpty()) {
    line += ": ";
    line += entry.GetDescription().Text();
  }
  return line;
}

i32 RegisterConsoleHelp() {
  CConsoleEntry entry;
  entry.InitCommand(kHelpName.text, PrintEveryEntry)
      .SetDescription("lists every console variable and command with what it does");
  return entry.Register();
}

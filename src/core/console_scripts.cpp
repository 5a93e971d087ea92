// Console scripts: a file of console lines opened through the virtual file system.
#include "core/console.h"
#include "core/virtual_file.h"

i32 ConsoleRunScript(const char* name) {
  CConsole& console = Console();
  // A script that runs itself would otherwise recurse until the stack overflows.
  if (console.scriptDepth >= kMaxScriptNesting) {
    ConsolePrint(console, "Scripts nested too deeply, %s not run\n", name);
    return 0;
  }
  if (console.scriptDepth == 0) console.scriptRuns = 0;
  if (console.scriptRuns >= kMaxScriptRuns) {
    ConsolePrint(console, "Too many scripts run, %s not run\n", name);
    return 0;
  }
  // Read without carriage-return translation: a carriage return before the line feed stays in
  // the line, wherever the script is stored.
  CVirtualFile file(name, kModeRead);
  if (!file.IsGood()) {
    ConsolePrint(console, "Cannot open file %s\n", name);
    return 0;
  }
  ++console.scriptDepth;
  ++console.scriptRuns;
  char line[kConsoleLineSize];
  while (file.ReadLine(line, kConsoleLineSize).IsGood()) ConsoleExecuteLine(line, false);
  --console.scriptDepth;
  if (file.GetState() != kStreamEnd) return 0;
  ConsolePrint(console, "File %s successfully read\n", name);
  return 1;
}

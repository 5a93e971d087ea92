// The console reference of docs/console.md: every variable and command the game registers, in
// its registration order, with a variable's value at start, what a command takes and answers,
// and what each does. Prints the table; --write FILE puts it between the page's markers,
// --check FILE fails while the page's table differs from it.
#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>

#include "app/shell_console.h"
#include "core/console.h"
#include "core/console_entry.h"
#include "core/console_help.h"

namespace {

constexpr const char* kBegin =
    "<!-- console reference: written by build/default/tools/console_reference --write -->";
constexpr const char* kEnd = "<!-- end of console reference -->";

// A table cell's text: its bars escaped, so that a description cannot split its row.
std::string Cell(const char* text) {
  std::string cell;
  for (const char* p = text; *p != 0; ++p) {
    if (*p == '|') cell += '\\';
    cell += *p;
  }
  return cell;
}

std::string Reference() {
  RegisterAllConsoleEntries();
  CConsole& console = Console();
  std::string table = std::string(kBegin) + "\n\n| entry | value at start, or what it takes | does |\n|---|---|---|\n";
  for (i32 i = 0; i < console.GetEntryCount(); ++i) {
    const CConsoleEntry& entry = *console.GetEntry(i);
    // Help's own line, the name and description apart: "Name = value" or "Name <kind> -> kind".
    std::string line = ConsoleHelpLine(entry);
    const std::string name = entry.GetName().Text();
    const std::string description = entry.GetDescription().Text();
    if (!description.empty()) line.resize(line.size() - description.size() - 2);
    std::string form = line.substr(name.size());
    if (form.rfind(" = ", 0) == 0) form = form.substr(3) + " (" + ConsoleKindName(entry.GetKind()) + ")";
    while (!form.empty() && form[0] == ' ') form.erase(0, 1);
    if (!form.empty()) form = "`" + form + "`";
    table += "| `" + Cell(name.c_str()) + "` | " + Cell(form.c_str()) + " | " + Cell(description.c_str()) + " |\n";
  }
  return table + "\n" + kEnd;
}

bool ReadFile(const char* path, std::string& text) {
  std::ifstream file(path, std::ios::binary);
  if (!file) return false;
  std::ostringstream content;
  content << file.rdbuf();
  text = content.str();
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  const std::string reference = Reference();
  if (argc == 1) {
    std::printf("%s\n", reference.c_str());
    return 0;
  }
  const bool write = argc == 3 && std::strcmp(argv[1], "--write") == 0;
  const bool check = argc == 3 && std::strcmp(argv[1], "--check") == 0;
  if (!write && !check) {
    std::fprintf(stderr, "usage: console_reference [--write FILE | --check FILE]\n");
    return 2;
  }
  std::string page;
  if (!ReadFile(argv[2], page)) {
    std::fprintf(stderr, "%s: cannot be read\n", argv[2]);
    return 1;
  }
  const std::size_t begin = page.find(kBegin);
  const std::size_t end = page.find(kEnd);
  if (begin == std::string::npos || end == std::string::npos || end < begin) {
    std::fprintf(stderr, "%s: no console reference between \"%s\" and \"%s\"\n", argv[2], kBegin, kEnd);
    return 1;
  }
  const std::string written = page.substr(0, begin) + reference + page.substr(end + std::strlen(kEnd));
  if (check) {
    if (written == page) return 0;
    std::fprintf(stderr, "%s: the console reference is out of date; run: "
                 "build/default/tools/console_reference --write %s\n", argv[2], argv[2]);
    return 1;
  }
  std::ofstream out(argv[2], std::ios::binary | std::ios::trunc);
  out << written;
  return out ? 0 : 1;
}

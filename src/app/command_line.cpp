// Splitting the command line at blanks and acting on "-player".
#include "app/command_line.h"

#include <strings.h>

#include "core/string_arrays.h"
#include "core/strings.h"
#include "frontend/player_profiles.h"
#include "hud/interface_manager.h"

namespace {

void ChoosePlayer(const CNarrowString& word) {
  const CWideString name = word.ToWide();
  bool selected = playerProfiles->SelectPlayerProfile(name);
  if (!selected && playerProfiles->CreatePlayerProfile(name)) {
    selected = playerProfiles->SelectPlayerProfile(name);
  }
  if (selected) interfaceService->MarkProfileChosen();
}

}  // namespace

void ParseCommandLine(const char* commandLine) {
  if (!commandLine || !*commandLine) return;
  CNarrowStringArray pieces(commandLine, ' ');
  CNarrowStringArray words;
  for (const CNarrowString& piece : pieces) {
    if (!piece.IsEmpty()) words.Add(piece);
  }
  for (i32 i = 0; i < words.GetSize(); ++i) {
    if (strcasecmp(words[i].Text(), "-player") != 0) continue;
    if (i + 1 >= words.GetSize()) break;
    ChoosePlayer(words[++i]);
  }
}

std::string JoinCommandLine(int argc, char** argv) {
  std::string line;
  for (int i = 1; i < argc; ++i) {
    if (i > 1) line += ' ';
    line += argv[i];
  }
  return line;
}

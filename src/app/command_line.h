// The game's arguments, each kept whole: "-player NAME" (letter case of the switch ignored)
// selects that player profile, creating it when it does not exist; "--data-dir",
// "--config-dir" and "--output-dir" name folders as host paths ("--name PATH" or
// "--name=PATH"); "--help" and "--version" print and end. Any other argument is refused.
#pragma once

#include <string>

struct CommandLineOptions {
  enum class Action { Play, Help, Version, Refuse };
  Action action = Action::Play;
  std::string refusal;  // why the arguments cannot be used, for Action::Refuse
  std::string player;   // empty: no profile chosen
  std::string dataFolder;
  std::string configFolder;
  std::string outputFolder;
};

CommandLineOptions ReadCommandLine(int argc, const char* const* argv);
// The text "--help" prints.
std::string CommandLineUsage();
// "orvanta VERSION" and a line break.
std::string VersionLine();

// Before the settings are first read: the settings folder, then the data and output folders as
// this run's "DataPath" and "OutputDir" (ahead of what the settings files hold; the output
// folder, made when missing, is searched after the data once it holds something, as the game
// finds its saves and profiles there). False with the reason when a folder cannot be used.
bool ApplyFolderOptions(const CommandLineOptions& options, std::string* problem);

// Selects the player profile of that name, creating it when it does not exist; nothing for an
// empty name.
void ChoosePlayerProfile(const std::string& name);

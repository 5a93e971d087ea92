// Player profiles: the current profile, choosing and creating one by name, storing it. The
// least the shell's command line needs until the profile screens arrive.
#pragma once

#include "core/service.h"
#include "core/strings.h"

// The profile store; while no one serves it, the placeholder below answers.
class IPlayerProfiles {
 public:
  virtual ~IPlayerProfiles() = default;
  // True when the profile exists ("Players\<name>\UserInfo.dat" in the file system, or
  // created in this run); it becomes the current profile.
  virtual bool SelectPlayerProfile(const CWideString& name);
  // False for an empty name, one that cannot be a folder name, or one that already exists.
  virtual bool CreatePlayerProfile(const CWideString& name);
  // Stores the current profile (on leaving a game).
  virtual void SavePlayerProfile() {}
};
extern CServiceSlot<IPlayerProfiles> playerProfiles;

// Empty while no profile is chosen.
const CWideString& GetCurrentPlayerName();
// Where the current profile's saves go: "Players\<name>\Save\", or "Save\" without a
// profile; always ending in a backslash.
CNarrowString GetCurrentSaveFolder();
// Forgets the current profile and the profiles created in this run (tests).
void ResetPlayerProfiles();

// The player profile store: listing, finding, creating, selecting, saving and deleting the
// profiles below "Players", the folder-name rule, "LastPlayer" and the interface scheme setter
// that rebuilds the running interface. Serves `playerProfiles`.
#pragma once

#include "core/string_arrays.h"
#include "core/strings.h"
#include "frontend/player_profiles.h"
#include "platform/types.h"

class CListBox;

inline constexpr u32 kResourceProfileSearch = 0x1B01;  // "Players\*\UserInfo.dat"
inline constexpr u32 kResourceProfileFile = 0x1B05;    // "Players\%s\UserInfo.dat"

class CPlayerProfileStore : public IPlayerProfiles {
 public:
  // A damaged or unreadable file leaves the current profile and the live options unchanged.
  bool SelectPlayerProfile(const CWideString& name) override;
  bool CreatePlayerProfile(const CWideString& name) override;
  i32 SavePlayerProfile() override;
};

// The names of every readable profile, in the file system's search order; false when the
// search finds no profile file at all.
bool ListProfileNames(CWideStringArray& names);
// Profiles that the searches and selections found unreadable are renamed aside in their
// folder ("UserInfo.damaged"); how many since the last call.
u32 TakeSetAsideProfileCount();
// Fills the list with the profile names and selects the last player's row (else row 0); 0 when
// no profile file exists.
i32 ListPlayerProfiles(CListBox& listBox);
// The profile file whose stored name equals name exactly; empty when there is none.
CNarrowString FindPlayerProfile(const CWideString& name);
// Empty, beginning with '#', '$', '%' or '@', or holding '<': refused as a profile name.
bool IsRefusedProfileName(const CWideString& name);
// A free "Players\<folder>\UserInfo.dat" for name.
CNarrowString MakeNewProfilePath(const CWideString& name);
// Deletes the folder of a profile file with everything in it, on disk and in the file system.
// Only a folder directly below "Players" is accepted; 0 for any other path or when the folder
// cannot be listed.
i32 DeletePlayerProfile(const char* profileFilePath);
// folder is the virtual name, diskFolder the same folder on disk. Links inside are removed,
// never followed. 0 when diskFolder cannot be listed.
i32 DeleteFolderTree(const char* folder, const char* diskFolder);
// Stores the scheme for a game mode (-1: the current one) and, in a game or the editor, has the
// interface manager rebuild the interface with it and answers 1; otherwise 0.
i32 SetInterfaceScheme(const char* name, i32 mode);

// "LastPlayer" under the interface key, in the system code page.
CWideString ReadLastPlayer();
void WriteLastPlayer(const CWideString& name);

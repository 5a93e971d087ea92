// The current player profile: its state (name, folder, online login, watched videos, the
// interface scheme names and the campaign lists) and the queries the rest of the program asks
// of it. Reading and writing the profile file, and applying its options, belong to the front
// end's screens library, which serves the `playerProfiles` slot.
//
// One state for the process; used on the main thread and by the logic thread's campaign
// natives inside a tick, which the frame semaphore keeps apart.
#pragma once

#include "core/service.h"
#include "core/string_arrays.h"
#include "core/strings.h"
#include "platform/types.h"

// Carried in the profile file and written back unchanged.
struct CProfileReserved {
  u8 bytes[16] = {};
  CNarrowString text;
  u32 first = 0xFFFFFFFFu;
  u32 second = 0xFFFFFFFFu;
  CNarrowStringArray firstList;
  CNarrowStringArray secondList;
};

struct CPlayerProfileState {
  CWideString currentPlayerName;       // empty until a profile is selected
  CNarrowString currentProfileFolder;  // "Players\<folder>\"
  CNarrowString onlineUserName;
  CNarrowString onlinePassword;        // in the clear; sealed only inside the file
  CNarrowStringArray watchedVideos;
  CNarrowString defaultInterfaceScheme;
  CNarrowString editorInterfaceScheme;
  CNarrowStringArray raceInterfaceSchemes;  // by race number; entry 0 stays empty
  CNarrowStringArray enabledCampaigns;
  CNarrowStringArray disabledCampaigns;
  CProfileReserved reserved;
};

CPlayerProfileState& PlayerProfile();
// Every field of `to` becomes a copy of `from`'s.
void CopyProfileState(CPlayerProfileState& to, const CPlayerProfileState& from);
// Forgets the current profile: every text and list empty (tests, and the start state).
void ResetPlayerProfiles();

const CWideString& GetCurrentPlayerName();
const CNarrowString& GetCurrentProfileFolder();
// The race of the chosen kind of game: the sub-page of the front end's screen code (0 skirmish,
// 255 network, a race number for that race's campaign).
u8 CampaignRace();
// The save folder of a game kind below the profile folder: "Skirmish\" for 0, "Network\" for
// 255, the race's record name for a valid race, nothing more for any other kind.
CNarrowString GetSaveFolder(i32 kind);
CNarrowString GetCurrentSaveFolder();
// 1 <= race < the race table's size with a record there.
bool IsValidRace(i32 race);

// The interface scheme of a game mode (-1: the current one); never null, possibly empty.
const char* GetInterfaceSchemeName(i32 mode);
// Stores the scheme of a game mode as its scheme setter does, without rebuilding anything.
void StoreInterfaceScheme(const char* name, i32 mode);
// -1 the editor's scheme, 0 the default one, a valid race that race's; others change nothing.
i32 SetInterfaceSchemeForType(const char* name, i32 type);

// The campaign lists; names compare without letter case. None of them saves the profile.
void EnableCampaign(const char* name);
void DisableCampaign(const char* name);
void RemoveEnabledCampaign(const char* name);
void RemoveDisabledCampaign(const char* name);
i32 IsCampaignEnabled(const char* name);
i32 IsCampaignDisabled(const char* name);

CNarrowStringArray& GetWatchedVideos();

// The profile store as lower libraries reach it; while no one serves it no profile exists.
class IPlayerProfiles {
 public:
  virtual ~IPlayerProfiles() = default;
  // True when the profile of that name was read; it is then the current one.
  virtual bool SelectPlayerProfile(const CWideString& name) {
    (void)name;
    return false;
  }
  // False when refused or not written; the new profile is not selected.
  virtual bool CreatePlayerProfile(const CWideString& name) {
    (void)name;
    return false;
  }
  // Writes the current profile back; 0 without one.
  virtual i32 SavePlayerProfile() { return 0; }
  // The index of the video in the watched list; a new one is appended and the profile saved.
  virtual i32 AddWatchedVideo(const char* name);
};
extern CServiceSlot<IPlayerProfiles> playerProfiles;

// The race of the player whose view the in-game interface shows; served by the interface.
class IShownPlayerRace {
 public:
  virtual ~IShownPlayerRace() = default;
  // -1 while there is no in-game interface or it shows no player.
  virtual i32 ShownPlayerRace() { return -1; }
};
extern CServiceSlot<IShownPlayerRace> shownPlayerRace;

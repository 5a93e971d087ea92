// Profiles on disk: their folders, the profile file's life and "LastPlayer".
#include "frontend_screens/player_profile_store.h"

#include <cstring>
#include <string>
#include <vector>

#include "core/file_system.h"
#include "core/registry_settings.h"
#include "core/resource_strings.h"
#include "core/trace_log.h"
#include "frontend/front_end_text.h"
#include "frontend_screens/options_state.h"
#include "frontend_screens/profile_file.h"
#include "gamedata/session_state.h"
#include "hud/interface_manager.h"
#include "platform/files.h"
#include "platform/user_secret.h"
#include "ui/list_box.h"

namespace {

// Moves player profiles between their files on disk and the live state that PlayerProfile()
// returns. Lookups share one chain: SearchProfileFiles walks the files, SearchReadableProfiles
// reads each name and sets damaged files aside after the walk, and the list and find functions are
// visitors on top of it. A profile is found by the name stored in its file, not by its folder's
// name. Selecting fills a local CProfileBody and touches the live state only after a full read;
// saving runs the other way. The password is plain in the live state and sealed in the body that
// is saved.
constexpr const char* kLastPlayerValue = "LastPlayer";
constexpr i32 kRegistryTextSize = 1024;

// Visits every file the profile search finds until visit answers false.
template <class Visit>
bool SearchProfileFiles(Visit visit) {
  char pattern[kResourceStringMaxLength + 1];
  LoadResourceString(kResourceProfileSearch, pattern, sizeof pattern);
  CFileSystem& files = FileSystem();
  CNarrowString path;
  const i32 handle = files.FindFirst(pattern, &path);
  // False means that no file matched at all; a visitor that stops the walk early still gets true.
  if (handle < 0) return false;
  // FindFirst has already delivered the first path, so visit runs before FindNext, which answers 0
  // while there is another file.
  for (bool more = true; more; more = files.FindNext(handle, &path) == 0) {
    if (!visit(path)) break;
  }
  // Reached after a break too, so an early stop also gives the search handle back.
  files.FindClose(handle);
  return true;
}

// Counts only renames that succeeded; TakeSetAsideProfileCount hands the number out and resets it.
u32 setAsideProfiles = 0;

// A profile file that cannot be read is moved aside under the first free name of
// "UserInfo.damaged", "UserInfo.damaged1", ..., so that no new profile is made over it and
// the player is told before anything else happens to it.
void SetAsideDamagedProfile(const CNarrowString& path, ProfileReadResult why) {
  CFileEntry entry;
  const char* found = FileSystem().Lookup(path.Text(), &entry);
  // A path the file system does not know, or an entry whose size is not kWholeFile, stays where it
  // is.
  if (!found || entry.size != kWholeFile) return;
  const CNarrowString disk(found);
  // A forward slash counts only when the path has no backslash. The folder keeps its separator, so
  // the new name can be put straight behind it.
  const i32 slash = disk.FindLastChar('\\') >= 0 ? disk.FindLastChar('\\') : disk.FindLastChar('/');
  const CNarrowString folder = disk.Head(slash + 1);
  CNarrowString aside = JoinNarrowText(folder, "UserInfo.damaged");
  platform::FileInfo info;
  // GetFileInfo succeeds while the name is taken. With "UserInfo.damaged" and "UserInfo.damaged1"
  // present, the loop ends on "UserInfo.damaged2".
  for (i32 n = 1; platform::GetFileInfo(aside.Text(), &info) && n < 1000; ++n) {
    CNarrowString numbered;
    FormatString(numbered, "UserInfo.damaged%d", n);
    aside = JoinNarrowText(folder, numbered.Text());
  }
  const bool moved = platform::RenameFile(disk.Text(), aside.Text());
  if (moved) {
    // The entry goes only once the file has really moved; after a failed rename the profile is
    // still found, and the next search tries again.
    FileSystem().RemoveEntry(path.Text());
    ++setAsideProfiles;
  }
  WriteTraceLog("Player profile %s cannot be read (%d), set aside as %s: %d\n", path.Text(), i32(why),
                aside.Text(), moved ? 1 : 0);
}

// The search, with every profile whose name cannot be read set aside once it is done.
template <class Visit>
bool SearchReadableProfiles(Visit visit) {
  // Collected during the walk and handled after it, because setting a file aside removes its entry
  // from the file system that is still being searched.
  std::vector<std::pair<CNarrowString, ProfileReadResult>> damaged;
  const bool any = SearchProfileFiles([&](const CNarrowString& path) {
    CWideString name;
    const ProfileReadResult read = ReadProfileName(path.Text(), name);
    // A file of another kind is not a damaged profile, and a nameless one is left to its maker.
    if (read == ProfileReadResult::kWrongMagic || read == ProfileReadResult::kEmptyName) return true;
    // A file that cannot be opened counts as damaged here as well. Answering true keeps the walk
    // going to the profiles behind it.
    if (read != ProfileReadResult::kOk) {
      damaged.emplace_back(path, read);
      return true;
    }
    return visit(path, name);
  });
  for (const auto& [path, why] : damaged) SetAsideDamagedProfile(path, why);
  // True even when every file found was damaged, so a caller can get true and no names.
  return any;
}

bool IsForbiddenInFolderName(char c) {
  // Without the cast, bytes from 0x80 up would be negative where char is signed and would pass for
  // control characters.
  return u8(c) < 0x20 || c == '\\' || c == '/' || c == ':' || c == '*' || c == '?' || c == '"' ||
         c == '<' || c == '>' || c == '|';
}

// The name as a folder name: "." and ".." would name another folder, so dots alone go too.
CNarrowString CleanFolderName(const CWideString& name) {
  // "A/B:C" becomes "A_B_C" and ".." becomes "__", while "v1.2" stays as it is. Different names
  // can end in the same folder name ("a?b" and "a*b"), which MakeNewProfilePath resolves with a
  // number.
  CNarrowString folder = name.ToNarrow();
  if (folder.IsEmpty()) return CNarrowString("_");
  std::string text(folder.Text(), size_t(folder.Length()));
  bool onlyDots = true;
  for (char& c : text) {
    if (IsForbiddenInFolderName(c)) c = '_';
    if (c != '.') onlyDots = false;
  }
  if (onlyDots) text.assign(text.size(), '_');
  return CNarrowString(text.c_str());
}

// The length goes along with the pointer, so the copy does not depend on where the first zero byte
// lies.
CNarrowString Narrow(const std::string& text) { return CNarrowString(text.c_str(), i32(text.size())); }

// The stored password opens with this user's key; a value that does not open is taken as it is.
CNarrowString OpenPassword(const CNarrowString& stored) {
  std::string plain;
  const std::string sealed(stored.Text(), size_t(stored.Length()));
  // A password stored in the clear comes back unchanged and is sealed by the next save through
  // BodyFromState.
  if (sealed.empty() || !platform::UnprotectUserSecret(sealed, &plain)) return stored;
  return Narrow(plain);
}

// On failure *stored keeps its old value, so the caller must not write the body it belongs to.
bool SealPassword(const CNarrowString& plain, CNarrowString* stored) {
  std::string sealed;
  if (!platform::ProtectUserSecret(std::string(plain.Text(), size_t(plain.Length())), &sealed))
    return false;
  *stored = Narrow(sealed);
  return true;
}

// The body of the current state with a freshly filled options block.
bool BodyFromState(CProfileBody& body) {
  // The copy has to come first: it brings the plain password into the body, and sealing then
  // replaces it there. The live state keeps the plain text.
  CopyProfileState(body.state, PlayerProfile());
  FillOptionsState(body.options, 1);
  return SealPassword(PlayerProfile().onlinePassword, &body.state.onlinePassword);
}

// "Players\<one folder>" and nothing else: not empty, not "." or "..", no drive or root.
bool IsProfileFolder(const CNarrowString& folder) {
  char players[kResourceStringMaxLength + 1];
  LoadResourceString(kResourcePlayers, players, sizeof players);
  const i32 prefix = i32(std::strlen(players));
  // With "Players" as the text, prefix is 7: "Players\Bob" passes, while "Players\" has only 8
  // characters and is refused, since deleting it would take every profile.
  if (folder.Length() <= prefix + 1 || folder[prefix] != '\\') return false;
  if (!CompareNarrowKey(folder.Head(prefix).Text(), players)) return false;
  const CNarrowString element = folder.SubstringFrom(prefix + 1);
  if (element == "." || element == "..") return false;
  for (i32 i = 0; i < element.Length(); ++i) {
    const char c = element[i];
    // A further separator would reach below the profile's folder, and a colon could name a drive.
    if (c == '\\' || c == '/' || c == ':') return false;
  }
  return IsConfinedName(folder.Text());
}

CNarrowString WithBackslash(const char* text) {
  CNarrowString out(text ? text : "");
  if (out.IsEmpty() || out[out.Length() - 1] != '\\') out.AppendChar('\\');
  return out;
}

}  // namespace

bool ListProfileNames(CWideStringArray& names) {
  // Appends to names without clearing it first.
  return SearchReadableProfiles([&](const CNarrowString&, const CWideString& name) {
    names.Add(name);
    return true;
  });
}

u32 TakeSetAsideProfileCount() {
  const u32 count = setAsideProfiles;
  setAsideProfiles = 0;
  return count;
}

i32 ListPlayerProfiles(CListBox& listBox) {
  CWideStringArray names;
  if (!ListProfileNames(names)) return 0;
  for (const CWideString& name : names) listBox.InsertItem(-1, name, 0);
  // The row is looked up in the box itself rather than in names, so it is right whatever order the
  // box keeps its rows in.
  const CWideString last = ReadLastPlayer();
  i32 row = -1;
  for (i32 i = 0; i < listBox.GetCount() && row < 0; ++i) {
    CWideString text;
    if (listBox.GetText(i, &text) >= 0 && text == last) row = i;
  }
  // Covers a last player who was deleted or never recorded. If every profile was damaged the box
  // is empty, row stays -1 and nothing is selected.
  if (row < 0 && listBox.GetCount() > 0) row = 0;
  if (row >= 0) {
    listBox.EnsureVisible(row);
    listBox.SetCurSel(row);
  }
  return 1;
}

CNarrowString FindPlayerProfile(const CWideString& name) {
  CNarrowString found;
  // The walk ends at the first match, so files behind it are not examined. Damaged files met
  // before it are set aside, which means that even a plain lookup can rename files.
  SearchReadableProfiles([&](const CNarrowString& path, const CWideString& stored) {
    if (stored != name) return true;
    found = path;
    return false;
  });
  return found;
}

CNarrowString MakeNewProfilePath(const CWideString& name) {
  const CNarrowString folder = CleanFolderName(name);
  CNarrowString path;
  FormatStringTableEntry(path, kResourceProfileFile, folder.Text());
  // A stamp of 0 means free, judged by the profile file and not by the folder. For "Bob" the tries
  // are "Bob", "Bob01", "Bob02" and so on.
  for (i32 counter = 1; FileSystem().GetFileStamp(path.Text()) != 0; ++counter) {
    CNarrowString numbered;
    FormatString(numbered, "%s%02d", folder.Text(), counter);
    FormatStringTableEntry(path, kResourceProfileFile, numbered.Text());
  }
  return path;
}

bool CPlayerProfileStore::CreatePlayerProfile(const CWideString& name) {
  // Refused and duplicate names are turned away before the live state is changed.
  if (IsRefusedProfileName(name) || !FindPlayerProfile(name).IsEmpty()) return false;
  const CNarrowString path = MakeNewProfilePath(name);
  CPlayerProfileState& live = PlayerProfile();
  live.watchedVideos.RemoveAll();
  live.raceInterfaceSchemes.RemoveAll();
  live.enabledCampaigns.RemoveAll();
  live.disabledCampaigns.RemoveAll();
  // The reset must precede FillOptionsState below, so that the new file starts with default
  // options rather than those of the previous player.
  ResetOptionsToDefaults();
  CProfileBody body;
  body.state.currentPlayerName = name;
  body.state.defaultInterfaceScheme = live.defaultInterfaceScheme;
  body.state.editorInterfaceScheme = live.editorInterfaceScheme;
  for (const CNarrowString& s : live.raceInterfaceSchemes) body.state.raceInterfaceSchemes.Add(s);
  for (const CNarrowString& s : live.enabledCampaigns) body.state.enabledCampaigns.Add(s);
  for (const CNarrowString& s : live.disabledCampaigns) body.state.disabledCampaigns.Add(s);
  FillOptionsState(body.options, 1);
  const bool written = WriteProfileFile(path.Text(), body);
  // Makes the next ListPlayerProfiles choose the new name's row. The live currentPlayerName is not
  // set here; that takes SelectPlayerProfile.
  WriteLastPlayer(name);
  WriteTraceLog("Player profile %s created: %d\n", path.Text(), written ? 1 : 0);
  return written;
}

bool CPlayerProfileStore::SelectPlayerProfile(const CWideString& name) {
  const CNarrowString path = FindPlayerProfile(name);
  if (path.IsEmpty()) return false;
  CProfileBody body;
  const ProfileReadResult read = ReadProfileFile(path.Text(), body);
  WriteTraceLog("Player profile %s read: %d\n", path.Text(), i32(read));
  if (read != ProfileReadResult::kOk) {
    // Finding the profile read only its name, so damage further into the file first shows here.
    SetAsideDamagedProfile(path, read);
    return false;
  }
  body.state.onlinePassword = OpenPassword(body.state.onlinePassword);
  // The folder is not stored in the file and comes from the path: "Players\Bob\UserInfo.dat" gives
  // "Players\Bob\".
  body.state.currentProfileFolder = path.Head(path.FindLastChar('\\') + 1);
  CopyProfileState(PlayerProfile(), body.state);
  ApplyReadOptionsBlock(body.options);
  WriteLastPlayer(name);
  return true;
}

i32 CPlayerProfileStore::SavePlayerProfile() {
  // Saving only rewrites a file that already carries the current name; it never creates a profile.
  const CNarrowString path = FindPlayerProfile(PlayerProfile().currentPlayerName);
  if (PlayerProfile().currentPlayerName.IsEmpty() || path.IsEmpty()) return 0;
  CProfileBody body;
  // If the password cannot be sealed, the file on disk stays untouched instead of receiving the
  // plain text.
  if (!BodyFromState(body)) return 0;
  const bool written = WriteProfileFile(path.Text(), body);
  WriteTraceLog("Player profile %s saved: %d\n", path.Text(), written ? 1 : 0);
  return written ? 1 : 0;
}

i32 DeletePlayerProfile(const char* profileFilePath) {
  const CNarrowString path(profileFilePath ? profileFilePath : "");
  const i32 slash = path.FindLastChar('\\');
  // "Players\Bob\UserInfo.dat" gives "Players\Bob". Passing the folder itself would leave just
  // "Players", which IsProfileFolder refuses.
  const CNarrowString folder = slash >= 0 ? path.Head(slash) : path;
  if (!IsProfileFolder(folder)) return 0;
  const CNarrowString disk = JoinNarrowText(FileSystem().GetOutputFolder(), folder.Text());
  return DeleteFolderTree(folder.Text(), disk.Text());
}

i32 DeleteFolderTree(const char* folder, const char* diskFolder) {
  const CNarrowString name = WithBackslash(folder);
  const CNarrowString disk = WithBackslash(diskFolder);
  std::vector<platform::FolderEntry> entries;
  if (!platform::ListFolder(disk.Text(), "*.*", &entries)) return 0;
  for (const platform::FolderEntry& entry : entries) {
    const CNarrowString virtualName = JoinNarrowText(name, entry.name.c_str());
    const CNarrowString diskName = JoinNarrowText(disk, entry.name.c_str());
    // A link to a folder falls through to DeleteFile, so the tree it points to is not entered.
    if (entry.isFolder && !entry.isLink) {
      DeleteFolderTree(virtualName.Text(), diskName.Text());
      continue;
    }
    platform::DeleteFile(diskName.Text());
    FileSystem().RemoveEntry(virtualName.Text());
  }
  // Comes last because a folder must be empty before it can be removed. The 1 below says only that
  // the folder could be listed, not that everything in it is gone.
  platform::RemoveFolder(disk.Text());
  return 1;
}

i32 SetInterfaceScheme(const char* name, i32 mode) {
  // Stored before the mode is tested, so the choice is kept even when no interface is rebuilt.
  StoreInterfaceScheme(name, mode);
  if (sessionState->GameMode() >= kGameModeFrontEnd) return 0;
  interfaceService->BuildGameInterface(GetDisplayModeWidth(), GetDisplayModeHeight(), name ? name : "", 0);
  return 1;
}

CWideString ReadLastPlayer() {
  char key[kResourceStringMaxLength + 1];
  LoadResourceString(kResourceInterfaceKey, key, sizeof key);
  CRegistryKeyPair pair(key);
  char text[kRegistryTextSize];
  // An empty result matches no listed profile, so ListPlayerProfiles falls back to row 0.
  if (!pair.ReadString(kLastPlayerValue, text, sizeof text)) return CWideString();
  return CNarrowString(text).ToWide();
}

void WriteLastPlayer(const CWideString& name) {
  char key[kResourceStringMaxLength + 1];
  LoadResourceString(kResourceInterfaceKey, key, sizeof key);
  CRegistryKeyPair(key).WriteString(kLastPlayerValue, name.ToNarrow().Text());
}

bool IsRefusedProfileName(const CWideString& name) {
  if (name.IsEmpty()) return true;
  const char16_t first = name[0];
  // These four are refused only in front: "#a" is refused and "a#" is accepted, whereas '<' is
  // refused anywhere.
  if (first == u'#' || first == u'$' || first == u'%' || first == u'@') return true;
  return name.FindChar(u'<') >= 0;
}

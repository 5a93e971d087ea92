// Profiles known to the placeholder: those found in the file system and those created in this
// run, which are kept in memory until the profile file format arrives.
#include "frontend/player_profiles.h"

#include "core/file_system.h"
#include "core/resource_strings.h"
#include "core/string_arrays.h"

namespace {

inline constexpr u32 kResourceProfileFile = kResourcePlayers + 5;  // "Players\%s\UserInfo.dat"

CWideString& CurrentName() {
  static CWideString name;
  return name;
}

CWideStringArray& CreatedProfiles() {
  static CWideStringArray created;
  return created;
}

bool IsCreatedInThisRun(const CWideString& name) {
  const CWideStringArray& created = CreatedProfiles();
  for (i32 i = 0; i < created.GetSize(); ++i) {
    if (CompareWideKey(created[i].Text(), name.Text())) return true;
  }
  return false;
}

bool HasProfileFile(const CWideString& name) {
  char format[kResourceStringMaxLength + 1];
  LoadResourceString(kResourceProfileFile, format, sizeof format);
  CNarrowString path;
  path.Format(format, name.ToNarrow().Text());
  return FileSystem().Lookup(path.Text()) != nullptr;
}

// The name becomes a folder under "Players": nothing that leaves it or names a device.
bool IsUsableName(const CWideString& name) {
  if (name.IsEmpty()) return false;
  const CNarrowString narrow = name.ToNarrow();
  if (narrow == "." || narrow == "..") return false;
  for (i32 i = 0; i < narrow.Length(); ++i) {
    const char c = narrow[i];
    if (u8(c) < 0x20 || c == '\\' || c == '/' || c == ':' || c == '*' || c == '?' || c == '"' ||
        c == '<' || c == '>' || c == '|') {
      return false;
    }
  }
  return true;
}

}  // namespace

CServiceSlot<IPlayerProfiles> playerProfiles("player profiles");

bool IPlayerProfiles::SelectPlayerProfile(const CWideString& name) {
  if (!IsUsableName(name)) return false;
  if (!IsCreatedInThisRun(name) && !HasProfileFile(name)) return false;
  CurrentName() = name;
  return true;
}

bool IPlayerProfiles::CreatePlayerProfile(const CWideString& name) {
  if (!IsUsableName(name) || IsCreatedInThisRun(name) || HasProfileFile(name)) return false;
  CreatedProfiles().Add(name);
  return true;
}

const CWideString& GetCurrentPlayerName() { return CurrentName(); }

CNarrowString GetCurrentSaveFolder() {
  const CWideString& name = CurrentName();
  if (name.IsEmpty()) return CNarrowString("Save\\");
  CNarrowString folder("Players\\");
  folder.Append(name.ToNarrow().Text());
  folder.Append("\\Save\\");
  return folder;
}

void ResetPlayerProfiles() {
  CurrentName().Clear();
  CreatedProfiles().RemoveAll();
}

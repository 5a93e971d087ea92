/*
 * Scans this peer's folders for game types and maps and prepares the settings a room opens with.
 * BuildRoomChoices runs ForEachFound over each source folder, and AddGameType and AddMap filter
 * what it finds and give each entry its display text. The order matters: game types come first,
 * since the first of them is loaded to supply the opening options, then the maps, and last the
 * choices remembered in the registry, which replace the first entries only while their files still
 * exist.
 */
#include "net_setup/room_choice_build.h"

#include <cstring>

#include "core/file_system.h"
#include "core/registry_settings.h"
#include "core/resource_strings.h"
#include "core/strings.h"
#include "core/translation.h"
#include "net_setup/network_game_start.h"
#include "net_setup/room_game_type.h"
#include "net_setup/room_level_cache.h"
#include "net_setup/room_map.h"
#include "script/option_lists.h"
#include "script/script_code.h"
#include "script/script_instance.h"

namespace {

constexpr u32 kRoomGameTypePattern = 0x1803;  // "Scripts", then "GameTypes\%s.ubx" behind the source's folder
constexpr u32 kRoomMissionPattern = 0x1302;   // "Levels", "%s.mis"
constexpr u32 kRoomGameTypeTag = 15;
constexpr u32 kRoomRememberedOptions = 16;

struct CChoiceSource {
  const char* folder;
  const char16_t* marker;
};
constexpr CChoiceSource kGameTypeSources[] = {{"", u""}, {"Download\\", u"<0xFF0000FF>*<*> "}};
constexpr CChoiceSource kMapSources[] = {
    {"", u""}, {"Download\\", u"<0xFF0000FF>*<*> "}, {"Editor\\", u"<0xFF00FF00>*<*> "}};

// The text after the last "\", up to its first "." when stem.
CWideString ShortName(const char* path, bool stem) {
  // For "GameTypes\a.b.ubx" the stem is "a", cut at the first dot after the folder, and the full
  // short name is "a.b.ubx".
  const char* slash = std::strrchr(path, '\\');
  const char* start = slash ? slash + 1 : path;
  const char* dot = stem ? std::strchr(start, '.') : nullptr;
  return CNarrowString(start, i32(dot ? dot - start : i32(std::strlen(start)))).ToWide();
}

CWideString Marked(const CChoiceSource& source, const CWideString& title) {
  return JoinTextWide(source.marker, title);
}

// A file that is not found or carries no id gets a default CInt4.
CInt4 GuidOf(const CFileEntry& entry, bool found) { return found && entry.hasGuid ? entry.guid : CInt4(); }

bool Official(const CFileIdArray& official, const CInt4& guid) {
  u8 bytes[16];
  guid.ToBytes(bytes);
  for (const CFileId& id : official)
    if (std::memcmp(id.bytes, bytes, 16) == 0) return true;
  return false;
}

// Runs fn over the names one source's pattern matches; false when it matches none.
template <typename Fn>
bool ForEachFound(u32 patternId, const char* folder, const char* fileFormat, Fn fn) {
  // The source's folder stands before the whole pattern, as the files lie there: a received
  // map at "Download\Levels\<name>.mis", a level the editor saved at "Editor\Levels\<name>.mis".
  CNarrowString found;
  MakeResourcePath(found, patternId, fileFormat, "*");
  const CNarrowString pattern = JoinTextNarrow(folder, found);
  CFileSystem& files = FileSystem();
  CNarrowString name;
  const i32 search = files.FindFirst(pattern.Text(), &name);
  if (search < 0) return false;
  // The name from FindFirst is handled before FindNext is asked. Each call refills the same
  // string, so fn must copy whatever it keeps.
  for (i32 more = 0; more == 0; more = files.FindNext(search, &name)) fn(name);
  files.FindClose(search);
  return true;
}

void AddGameType(CRoomChoices& choices, const CFileIdArray& official, const CChoiceSource& source,
                 const CNarrowString& name) {
  if (!CScriptCode::IsValidFile(name.Text())) return;
  CFileEntry entry;
  // A valid script is not enough: the file must also be listed with the game-type tag.
  if (!FileSystem().Lookup(name.Text(), &entry) || entry.tag != kRoomGameTypeTag) return;
  const bool stored = !entry.name.IsEmpty();
  const CWideString title = stored ? Translate(entry.name.Text()) : ShortName(name.Text(), true);
  const CInt4 guid = GuidOf(entry, true);
  // The source's marker goes only on game types whose id is in the built-in list. Any other is
  // shown through the user format, whichever folder it came from.
  const CWideString display = Official(official, guid) ? Marked(source, title) : UserGameTypeDisplay(title);
  // The third field is the key the host's list is sorted by: the full path when the entry has a
  // stored name, the bare file name otherwise. AddRoomChoice drops the entry when the list is
  // full.
  AddRoomChoice(choices.gameTypes, {guid, display, stored ? name.ToWide() : ShortName(name.Text(), false), 0});
}

void AddMap(CRoomChoices& choices, RoomLevelReader reader, const CChoiceSource& source, const CNarrowString& name) {
  if (std::strchr(name.Text(), '!')) return;
  CFileEntry entry;
  // Lookup fills entry while the arguments are evaluated, so GuidOf already sees the result
  // through its reference.
  const CInt4 guid = GuidOf(entry, FileSystem().Lookup(name.Text(), &entry) != nullptr);
  CLevelListEntry info;
  // A map needs two start points at least to be offered in a room.
  if (!ReadCachedRoomLevel(guid, reader, info) || CountRoomStartPoints(info.record) < 2) return;
  const CWideString title = info.record.name.IsEmpty() ? ShortName(name.Text(), true) : Translate(info.record.name.Text());
  // The file name stays empty because maps are sorted by their display text.
  AddRoomChoice(choices.maps, {guid, Marked(source, title), CWideString(), 0});
}

// The 32 hex digits a start writes; false for any other text.
bool ReadHexId(const CRegistryKeyPair& wizard, const char* value, u8 (&id)[16]) {
  char text[40] = {};
  // The exact length keeps the loop inside the text: its last pair starts at character 30.
  if (!wizard.ReadString(value, text, sizeof text) || std::strlen(text) != 32) return false;
  for (u32 i = 0; i < 16; ++i) {
    unsigned byte = 0;
    if (std::sscanf(text + 2 * i, "%2x", &byte) != 1) return false;
    id[i] = u8(byte);
  }
  return true;
}

// A remembered file id (16 bytes, or the hex text a start writes) counts only while a file of
// it is there.
bool Remembered(const CRegistryKeyPair& wizard, const char* value, CInt4& out) {
  u8 id[16];
  // The binary form is tried first and the hex text only when that read fails.
  if (!wizard.ReadBinary(value, id, sizeof id) && !ReadHexId(wizard, value, id)) return false;
  const CNarrowString name = FileSystem().GetNameByGuid(id);
  // On this return, as on the one above, out keeps its value, so the caller's first choice stands.
  if (name.IsEmpty() || FileSystem().GetFileStamp(name.Text()) == 0) return false;
  out = CInt4::FromBytes(id);
  return true;
}

void OpeningOptions(const CRoomChoices& choices, const CRegistryKeyPair& wizard, CSettingsChange& opening) {
  // The loaded script's own option values go in first; remembered ones may replace them below.
  const CGameTypeOptions options = FindGameTypeOptions(choices.gameTypeInstance);
  for (i32 k = 0; k < options.count; ++k) {
    const CFunctionOptions list = FunctionOptionsOf(*choices.gameTypeInstance->GetCode(), options.functions[k]);
    opening.options[k] = u32(list.GetOptionIndex(choices.gameTypeInstance->DataAddress()));
  }
  if (!wizard.HasValue("DefOptions")) {
    wizard.WriteDword("DefOptions", 0);
    return;
  }
  u8 customs[kRoomRememberedOptions];
  if (wizard.ReadDword("DefOptions", 0) == 0 || !wizard.ReadBinary("DefCustoms", customs, sizeof customs)) return;
  // Only six values have a place in the message; the bits of the other two are set all the
  // same, and nobody acts on them.
  opening.bits |= kChangeOptions | (0xFFu << kChangeOptionShift);
  for (u32 i = 0; i < kChangeOptionSlots; ++i) opening.options[i] = customs[i];
}

}  // namespace

// Only the first "%s" is replaced, and a format without one comes back unchanged, without the
// title. With "User: %s!" and the title "Duel" the result is "User: Duel!".
CWideString UserGameTypeDisplay(const CWideString& title) {
  const CWideString format = Translate("translateUserGameTypeFormat");
  const char16_t* text = format.Text();
  for (const char16_t* p = text; *p; ++p)
    if (p[0] == u'%' && p[1] == u's') {
      // Takes the characters before the "%"; p + 2 then continues after the "s".
      const CWideString before(text, i32(p - text));
      return JoinWideText(before.Concat(title), p + 2);
    }
  return format;
}

i32 BuildRoomChoices(CRoomChoices& choices, bool hosting, CSettingsChange& opening, RoomLevelReader reader) {
  // Every mission is read afresh as the room opens; the room's refresh then uses these reads.
  ForgetRoomLevels();
  choices.gameTypes.clear();
  choices.maps.clear();
  opening = CSettingsChange();
  opening.bits = kOpeningChangeBits;
  CFileIdArray official;
  // Read before the scan, as AddGameType compares each id it finds with this list.
  ReadBuiltinGameTypes(official);
  for (const CChoiceSource& source : kGameTypeSources) {
    const bool any = ForEachFound(kRoomGameTypePattern, source.folder, "GameTypes\\%s.ubx", [&](const CNarrowString& name) {
      AddGameType(choices, official, source, name);
    });
    // Only the game's own folder, the one with the empty prefix, must match something; having no
    // downloads is normal.
    if (!any && source.folder[0] == 0) return 0;
  }
  // Sorting comes before the first entry is taken, so on the host the default is the first in
  // sorted order, not the first file found.
  if (hosting) SortGameTypeChoices(choices.gameTypes);
  if (choices.gameTypes.empty()) return 0;
  opening.gameType = choices.gameTypes[0].guid;
  // Set for the load that follows and cleared again further down, so the room opens with nothing
  // selected.
  choices.selectedGameType = opening.gameType;
  LoadRoomGameType(choices);
  const CRegistryKeyPair wizard(kNetworkWizardKey);
  OpeningOptions(choices, wizard, opening);
  opening.randomPositions = choices.randomPositions ? 1 : 0;
  for (const CChoiceSource& source : kMapSources)
    ForEachFound(kRoomMissionPattern, source.folder, "%s.mis",
                 [&](const CNarrowString& name) { AddMap(choices, reader, source, name); });
  // Only a host needs a map of its own; a joiner goes on with an empty list, which is why the next
  // use of maps[0] is guarded.
  if (hosting && choices.maps.empty()) return 0;
  if (hosting) SortMapChoices(choices.maps);
  if (!choices.maps.empty()) opening.map = choices.maps[0].guid;
  choices.selectedGameType = CInt4();
  choices.selectedMap = CInt4();
  Remembered(wizard, "DefaultType", opening.gameType);
  Remembered(wizard, "DefaultMission", opening.map);
  // A remembered flag can only switch random positions on; a stored 0 leaves the value taken from
  // choices.
  if (wizard.ReadDword("RandomPos", 0) != 0) opening.randomPositions = 1;
  if (!wizard.HasValue("RandomPos")) wizard.WriteDword("RandomPos", 0);
  return 1;
}

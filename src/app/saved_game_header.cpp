// The save header: written at the front of every save, read alone by the save and load lists,
// and checked against the files it names before a load.
#include <cstring>

#include "app/saved_game_header.h"

#include "app/game_session.h"
#include "app/save_game.h"
#include "core/file_system.h"
#include "core/resource_strings.h"
#include "core/stream.h"
#include "core/translation.h"
#include "core/virtual_file.h"
#include "gamedata/level.h"
#include "gamedata/parameter_database.h"
#include "gamedata/terrain_set.h"
#include "gamedata/worlds.h"
#include "platform/clock.h"
#include "players/player_slots.h"

namespace {

// The kind sits in bits 16 to 23 of a tag and the version in bits 24 to 31, so kSaveContentTag,
// 0x01285347, splits into 0x28 and 1. ReadSaveHeader tests both against these constants, which
// therefore have to change together with the tag.
constexpr u32 kSaveTagKind = 0x28;
constexpr u32 kSaveVersion = 1;
constexpr u32 kParameterFileKind = 0x0300;
constexpr u32 kLevelFileResource = 4865;  // "Levels" folder, "%s.lnd"
// Far more than any installation holds; a larger count is a damaged save.
constexpr u32 kMaxSavedParameterFiles = 256;
constexpr u32 kMaxSavedTextLength = 65536;

// Puts out 16 bytes on either path, all zero under fixedSaveStamps, because the readers take the
// time as a fixed block of 16.
void WriteTime(CStream& stream) {
  u16 fields[8] = {};
  if (!fixedSaveStamps) {
    const i64 utc = platform::ReadWallClockSeconds();
    const i64 local = utc + platform::LocalTimeOffset(utc);
    i64 days = local / 86400;
    i64 seconds = local % 86400;
    // Division truncates toward zero, so a moment before 1970 leaves a negative remainder: local
    // -1 becomes day -1, second 86399.
    if (seconds < 0) seconds += 86400, --days;
    // Civil date from days since 1970-01-01.
    const i64 z = days + 719468;
    // Eras are blocks of 400 years, 146097 days, counted from 1 March of year 0. The adjustment
    // rounds down for negative z: -1 gives era -1, not 0.
    const i64 era = (z >= 0 ? z : z - 146096) / 146097;
    const i64 doe = z - era * 146097;
    const i64 yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const i64 doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    // Months count from March, which puts the leap day at the end of the year; January and
    // February (mp 10 and 11) therefore belong to the next calendar year. Day 0 gives era 4, yoe
    // 369, doy 306 and mp 10, which is 1 January 1970.
    const i64 mp = (5 * doy + 2) / 153;
    const i64 day = doy - (153 * mp + 2) / 5 + 1;
    const i64 month = mp < 10 ? mp + 3 : mp - 9;
    const i64 year = yoe + era * 400 + (month <= 2 ? 1 : 0);
    // Sunday is 0. Adding 11 shifts by Thursday's 4 and keeps the sum positive for days before
    // 1970: day -1 gives 10 % 7 = 3, a Wednesday.
    const i64 weekday = ((days % 7) + 11) % 7;  // 1970-01-01 was a Thursday
    fields[0] = u16(year);
    fields[1] = u16(month);
    fields[2] = u16(weekday);
    fields[3] = u16(day);
    fields[4] = u16(seconds / 3600);
    fields[5] = u16(seconds / 60 % 60);
    fields[6] = u16(seconds % 60);
  }
  for (u16 field : fields) stream.WriteU16(field);
}

// The file name without folder and extension.
CNarrowString BareName(const CNarrowString& path) {
  const char* text = path.Text();
  i32 start = 0;
  i32 end = path.Length();
  for (i32 i = 0; i < path.Length(); ++i)
    if (text[i] == '\\' || text[i] == '/') start = i + 1;
  // Stopping at start keeps a dot in a folder name from counting as the extension; only the last
  // dot cuts, so "a.b.lnd" gives "a.b".
  for (i32 i = path.Length() - 1; i >= start; --i)
    if (text[i] == '.') {
      end = i;
      break;
    }
  return CNarrowString(text + start, end - start);
}

CNarrowString LevelFileName(const CLevel& level) {
  CNarrowString path = FileSystem().GetNameByGuid(level.info.levelId);
  return path.IsEmpty() ? level.name : BareName(path);
}

CLevel* FirstWorld() {
  for (CLevel* world : worlds)
    if (world) return world;
  return nullptr;
}

// ReadSaveHeader builds a path from the level name stored in the save; this refuses names that
// would change the folder or act as a pattern.
bool IsPlainName(const CNarrowString& name) {
  if (name.IsEmpty()) return false;
  for (i32 i = 0; i < name.Length(); ++i) {
    const char c = name[i];
    if (c == '\\' || c == '/' || c == ':' || c == '*' || c == '?') return false;
  }
  return !(name == "." || name == "..");
}

// Clears only the lists. missingName stays, since callers report it along with the failure code.
void EmptyOutputs(CSaveHeader& header) {
  header.parameterFileIds.RemoveAll();
  header.worldRects.RemoveAll();
}

// The formats come from translation files: only %d with an optional 0-padded width is
// filled, so a file cannot make the formatter read arguments that are not there.
CWideString FormatNumbers(const CWideString& format, const i32* values, i32 count) {
  CWideString out;
  const char16_t* f = format.Text();
  i32 next = 0;
  for (i32 i = 0; f[i]; ++i) {
    if (f[i] != u'%') {
      out.AppendChar(f[i]);
      continue;
    }
    i32 j = i + 1;
    // The loop below also consumes this 0 as a digit, which leaves the width unchanged: "%02d"
    // with 5 gives "05".
    bool zero = f[j] == u'0';
    i32 width = 0;
    while (f[j] >= u'0' && f[j] <= u'9' && width < 100) width = width * 10 + (f[j++] - u'0');
    if (f[j] == u'%') {
      out.AppendChar(u'%');
      i = j;
      continue;
    }
    // Only the percent sign is copied and i stays put, so the rest of an unknown or surplus
    // specifier follows as ordinary text.
    if (f[j] != u'd' || next >= count) {
      out.AppendChar(f[i]);
      continue;
    }
    CNarrowString number;
    FormatString(number, "%d", values[next++]);
    for (i32 pad = number.Length(); pad < width; ++pad) out.AppendChar(zero ? u'0' : u' ');
    for (i32 k = 0; k < number.Length(); ++k) out.AppendChar(char16_t(number[k]));
    i = j;
  }
  return out;
}

}  // namespace

i32 fixedSaveStamps = 0;

CWideString CurrentMissionTitle() {
  CLevel* first = FirstWorld();
  return first ? Translate(first->info.name.Text()) : CWideString();
}

u32 CurrentPlayTime() { return worlds[0] ? worlds[0]->tickCounter : 0xFFFFFFFFu; }

CNarrowString SavedNameOf(const CNarrowString& path) { return BareName(path); }

// The fields carry no names or offsets, so ReadSaveHeader must read exactly this sequence, and
// ReadSaveDescription its first three. A field added or moved here must be matched there.
void WriteSaveHeader(CStream& stream, const CWideString& description) {
  stream.WriteU32(kSaveContentTag);
  WriteWideString(stream, description);
  WriteTime(stream);
  WriteWideString(stream, CurrentMissionTitle());
  stream.WriteU32(CurrentPlayTime());
  const CInt4Array& files = GetLoadedParameterFiles();
  stream.WriteU32(u32(files.GetSize()));
  for (const CInt4& id : files) {
    CNarrowString name;
    CWideString display;
    u32 tag = 0;
    GetParameterFileInfo(id, &name, &display, &tag);
    id.Save(stream);
    WriteNarrowString(stream, name);
    WriteWideString(stream, display);
    stream.WriteU32(tag);
  }
  terrainSet.id.Save(stream);
  u32 players = 0;
  for (CGlobalPlayer* player : globalPlayers)
    if (player) ++players;
  u32 worldCount = 0;
  for (CLevel* world : worlds)
    if (world) ++worldCount;
  stream.WriteU32(players).WriteU32(worldCount);
  for (CLevel* world : worlds) {
    // Empty slots write no record, which keeps the number of records equal to worldCount above.
    if (!world) continue;
    WriteNarrowString(stream, LevelFileName(*world));
    stream.Write(world->info.levelId, 16);
    stream.WriteI32(world->rect.x0).WriteI32(world->rect.y0);
    stream.WriteI32(world->rect.x1).WriteI32(world->rect.y1);
  }
}

ESaveCheck ReadSaveHeader(CStream& stream, CSaveHeader& header) {
  EmptyOutputs(header);
  header.missingName.Clear();
  u32 tag = 0;
  stream.ReadU32(tag);
  // The low 16 bits of the tag are not compared. Older versions pass, newer ones are refused.
  if (!stream.IsGood() || ((tag >> 16) & 0xFF) != kSaveTagKind || (tag >> 24) > kSaveVersion)
    return kSaveNotASave;
  stream.ReadString(header.description, kMaxSavedTextLength);
  stream.Read(header.time, 16);
  stream.ReadString(header.missionTitle, kMaxSavedTextLength);
  stream.ReadU32(header.playTime);
  u32 fileCount = 0;
  stream.ReadU32(fileCount);
  if (!stream.IsGood() || fileCount > kMaxSavedParameterFiles) return kSaveNotASave;
  ESaveCheck code = kSaveOk;
  for (u32 i = 0; i < fileCount; ++i) {
    CInt4 id;
    CNarrowString name;
    CWideString display;
    u32 fileTag = 0;
    id.Load(stream);
    stream.ReadString(name, kMaxSavedNameLength);
    stream.ReadString(display, kMaxSavedTextLength);
    stream.ReadU32(fileTag);
    if (!stream.IsGood()) {
      EmptyOutputs(header);
      return kSaveNotASave;
    }
    // After a first failure the remaining records are still read, so a list that breaks off later
    // answers kSaveNotASave instead of the earlier code.
    if (code != kSaveOk) continue;
    CFileEntry entry;
    // A file without the add-on flag is found by name, and its present GUID and tag replace the
    // saved ones, so a replaced file still resolves. Add-on files must match by their saved id.
    if ((fileTag & kParameterFileAddOn) == 0 && FileSystem().Lookup(name.Text(), &entry) &&
        entry.hasGuid) {
      id = entry.guid;
      fileTag = entry.tag;
    }
    if ((fileTag & 0xFFFF) != kParameterFileKind) {
      code = kSaveNotASave;
      continue;
    }
    u8 bytes[16];
    id.ToBytes(bytes);
    if (!FileSystem().LookupGuid(bytes, nullptr)) {
      code = kSaveParameterFileMissing;
      header.missingName = display.ToNarrow();
      continue;
    }
    header.parameterFileIds.Add(id);
  }
  if (code != kSaveOk) {
    EmptyOutputs(header);
    return code;
  }
  stream.Read(header.terrainSetId, 16);
  stream.ReadU32(header.playerCount).ReadU32(header.worldCount);
  // Both counts are held to the slot numbers before worldCount drives the loop below.
  if (!stream.IsGood() || header.playerCount > u32(kPlayerSlotCount) ||
      header.worldCount > u32(kWorldCount)) {
    EmptyOutputs(header);
    return kSaveNotASave;
  }
  bool changed = false;
  for (u32 w = 0; w < header.worldCount; ++w) {
    CNarrowString levelName;
    u8 savedId[16] = {};
    CInt4 rect;
    stream.ReadString(levelName, kMaxSavedNameLength);
    stream.Read(savedId, 16);
    for (u32& value : rect.values) stream.ReadU32(value);
    const i32 x0 = i32(rect.values[0]), y0 = i32(rect.values[1]);
    const i32 x1 = i32(rect.values[2]), y1 = i32(rect.values[3]);
    // Coordinates were read unsigned, so 0xFFFFFFFF turns into -1 here and fails. A rectangle
    // without width or height, such as x0 = x1 = 5, is refused too.
    if (!stream.IsGood() || !IsPlainName(levelName) || x0 < 0 || y0 < 0 || x1 > kMapSize ||
        y1 > kMapSize || x0 >= x1 || y0 >= y1) {
      if (stream.IsGood()) stream.SetState(kStreamFailed);
      EmptyOutputs(header);
      return kSaveNotASave;
    }
    header.worldRects.Add(rect);
    CNarrowString path;
    MakeResourcePath(path, kLevelFileResource, nullptr, levelName.Text());
    CFileEntry entry;
    if (!FileSystem().Lookup(path.Text(), &entry)) {
      header.missingName = levelName;
      EmptyOutputs(header);
      return kSaveLevelMissing;
    }
    u8 currentId[16] = {};
    if (entry.hasGuid) entry.guid.ToBytes(currentId);
    // A differing GUID is only noted, since a later world may still be damaged or missing, and
    // those codes take precedence.
    if (std::memcmp(currentId, savedId, 16) != 0) changed = true;
  }
  return changed ? kSaveLevelChanged : kSaveOk;
}

ESaveCheck CheckSaveFile(const char* fileName, CNarrowString& missingName) {
  missingName.Clear();
  CVirtualFile file;
  if (!fileName || !file.Open(fileName, kModeRead | kModeDeflate6)) {
    missingName = CNarrowString(fileName ? fileName : "");
    return kSaveLevelMissing;
  }
  CSaveHeader header;
  const ESaveCheck code = ReadSaveHeader(file, header);
  missingName = header.missingName;
  return code;
}

i32 ReadSaveDescription(const char* fileName, u8 time[16], CWideString& description) {
  CVirtualFile file;
  if (!fileName || !file.Open(fileName, kModeRead | kModeDeflate6)) return 0;
  u32 tag = 0;
  file.ReadU32(tag);
  file.ReadString(description, kMaxSavedTextLength);
  file.Read(time, 16);
  return file.IsGood() ? 1 : 0;
}

bool IsFileVersionAtLeast(u32 kind, u32 version) {
  const u32 tag = GameSession().currentFileTag;
  const u32 b2 = (tag >> 16) & 0xFF;
  const u32 b3 = tag >> 24;
  // Kind outranks version. With tag 0x01285347, (0x28, 1) holds, (0x28, 2) does not, and kind 0x27
  // holds for any version.
  return b2 > kind || (b2 == kind && b3 >= version);
}

void FormatPlayTimeTitle(CWideString& text) {
  text = CurrentMissionTitle();
  const u32 ticks = CurrentPlayTime();
  // Without a play time the text stays the bare title.
  if (ticks == 0xFFFFFFFFu || !FirstWorld()) return;
  const i32 t = i32(ticks);
  // There are 20 ticks to a second, 72000 to an hour: 73500 ticks give 1 hour, 1 minute, 15
  // seconds.
  const i32 hours = t / 72000;
  const i32 minutes = (t / 1200) % 60;
  const i32 seconds = (t / 20) % 60;
  CWideString time;
  if (hours > 0) {
    const i32 values[3] = {hours, minutes, seconds};
    time = FormatNumbers(Translate("translateSaveLoadHourMinSecFormat"), values, 3);
  } else {
    const i32 values[2] = {minutes, seconds};
    time = FormatNumbers(Translate("translateSaveLoadMinSecFormat"), values, 2);
  }
  text.AppendChar(u' ');
  text.Append(time);
}

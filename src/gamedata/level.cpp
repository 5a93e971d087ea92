// CLevel's construction, its tick and its rectangle; CLevelInfo and its stream form.
#include "gamedata/level.h"

#include <cstring>

#include "core/archive_stream.h"
#include "core/file_system.h"
#include "core/stream.h"
#include "gamedata/block_grid.h"
#include "gamedata/block_sight_summary.h"
#include "gamedata/cell_word.h"
#include "gamedata/level_files.h"
#include "gamedata/cell_map_services.h"
#include "gamedata/level_lists.h"
#include "gamedata/level_services.h"
#include "gamedata/mission_host.h"
#include "gamedata/tick_flags.h"
#include "gamedata/worlds.h"

u32 levelDisplayDefault = 0x004F0F02;
u32 gameDisplayBits = 0x004F0F02 & ((1u << 21) | kLevelShadeTexture);

namespace {

constexpr u32 kDisplayFlagsSet = 0x80001038;
constexpr u32 kSharedDisplayBits = (1u << 21) | kLevelShadeTexture;

u32 DeriveDisplayBits(u32 flags) {
  flags &= ~6u;
  if ((flags & (1u << 21)) && !(flags & (1u << 6))) flags |= 2;
  return flags;
}

u32 TakeSharedBits(u32 flags, u32 from) {
  return DeriveDisplayBits((flags & ~kSharedDisplayBits) | (from & kSharedDisplayBits));
}

}  // namespace

bool CLevelInfo::Load(CStream& stream, u32 missionVersion) {
  ReadNarrowString(stream, name);
  if (missionVersion == 6) {
    CNarrowString fileName;
    ReadNarrowString(stream, fileName);
    std::memset(levelId, 0, sizeof levelId);
    if (stream.IsGood()) LookUpLevelFileId(fileName, levelId);
  } else {
    stream.Read(levelId, 16);
  }
  stream.ReadU8(liquidKind).ReadU32(cellValueSum).ReadU16(width).ReadU16(height);
  stream.ReadU32(recordFlags);
  for (CLevelPlayerEntry& entry : players) {
    if (missionVersion >= 8) {
      stream.ReadU32(entry.flags).ReadU8(entry.startX).ReadU8(entry.startY);
      stream.ReadU8(entry.productionX).ReadU8(entry.productionY);
    } else {
      u32 old = 0;
      stream.ReadU32(old).ReadU8(entry.startX).ReadU8(entry.startY);
      entry.productionX = entry.productionY = 0xFF;
      entry.flags = (old & 1) | ((old & 2) << 1) | ((old & 0xC) << 2);
    }
  }
  return stream.IsGood();
}

bool CLevelInfo::Save(CStream& stream) const {
  WriteNarrowString(stream, name);
  stream.Write(levelId, 16);
  stream.WriteU8(liquidKind).WriteU32(cellValueSum).WriteU16(width).WriteU16(height);
  stream.WriteU32(recordFlags);
  for (const CLevelPlayerEntry& entry : players) {
    stream.WriteU32(entry.flags).WriteU8(entry.startX).WriteU8(entry.startY);
    stream.WriteU8(entry.productionX).WriteU8(entry.productionY);
  }
  return stream.IsGood();
}

void CLevelInfo::CopyFrom(const CLevelInfo& other) {
  name = other.name;
  std::memcpy(levelId, other.levelId, sizeof levelId);
  liquidKind = other.liquidKind;
  cellValueSum = other.cellValueSum;
  width = other.width;
  height = other.height;
  recordFlags = other.recordFlags;
  for (i32 i = 0; i < kLevelPlayerEntries; ++i) players[i] = other.players[i];
}

i32 CLevelInfo::CountStartPoints() const {
  i32 count = 0;
  for (const CLevelPlayerEntry& entry : players) count += (entry.flags & kEntryStartSet) ? 1 : 0;
  return count;
}

namespace {

void SetPoint(CLevelInfo& record, i32 index, i32 x, i32 y, bool production) {
  if (index < 0 || index >= kLevelPlayerEntries) return;
  CLevelPlayerEntry& entry = record.players[index];
  (production ? entry.productionX : entry.startX) = u8(x);
  (production ? entry.productionY : entry.startY) = u8(y);
  u32 bit = production ? kEntryProductionSet : kEntryStartSet;
  if (x != -1 && y != -1) {
    entry.flags |= bit;
  } else {
    entry.flags &= ~bit;
  }
}

}  // namespace

void SetPlayerStartPoint(CLevelInfo& record, i32 index, i32 x, i32 y) {
  SetPoint(record, index, x, y, false);
}

void SetPlayerProductionPoint(CLevelInfo& record, i32 index, i32 x, i32 y) {
  SetPoint(record, index, x, y, true);
}

CLevel::CLevel(const CLevelInfo* levelInfo, CScriptInstance* script) {
  levelFlags = levelDisplayDefault | kDisplayFlagsSet;
  weather.level = this;
  if (levelInfo) info.CopyFrom(*levelInfo);
  // Made last: the host's start event may already look at the level.
  CMissionScriptHost* host = new CMissionScriptHost(this, script);
  SetMissionHost(host);
  host->Release();
}

CLevel::~CLevel() {
  Uninitialize();
  SetMissionHost(nullptr);
}

void CLevel::SetMissionHost(CMissionScriptHost* host) {
  if (host) host->AddRef();
  CMissionScriptHost* old = missionHost;
  missionHost = host;
  if (old) old->Release();
}

void CLevel::SyncDisplayFlags() {
  levelFlags = TakeSharedBits(levelFlags, gameDisplayBits);
  if (missionHost) missionHost->BindWorldPlayers(this);
}

void CLevel::ForwardToMissionHost(i32 value) {
  if (missionHost) missionHost->Forward(value);
}

void CLevel::OnPlayerAdded(CGlobalPlayer* player) {
  if (missionHost) missionHost->OnPlayerAdded(player);
}

void CLevel::OnPlayerRemoved(CGlobalPlayer* player) {
  if (missionHost) missionHost->OnPlayerRemoved(player);
}

void CLevel::ReleaseLinksToWorld(CLevel* world) {
  levelObjects->ReleaseLinksToWorld(*this, world);
}

void CLevel::Uninitialize() {
  if (rect.x1 > rect.x0 && rect.y1 > rect.y0 && IsCellOnMap(rect.x0, rect.y0) &&
      IsCellOnMap(rect.x1 - 1, rect.y1 - 1)) {
    // Objects still held elsewhere stay alive, out of the grid.
    for (i32 by = rect.y0 / kBlockSize; by < rect.y1 / kBlockSize; ++by) {
      for (i32 bx = rect.x0 / kBlockSize; bx < rect.x1 / kBlockSize; ++bx) {
        CObjectRefArray*& list = blockGrid[BlockIndex(bx, by)];
        delete list;
        list = nullptr;
      }
    }
    bool shown = miniMapView->ShowsLevel(*this);
    for (i32 y = rect.y0; y < rect.y1; ++y) {
      for (i32 x = rect.x0; x < rect.x1; ++x) {
        i32 i = CellIndex(x, y);
        if (cellMaps.cellWords[i] & kCellLayer1Floor) {
          cellMaps.cellWords[i] &= ~kCellLayer1Floor;
          if (shown) miniMapView->RedrawCell(x, y, 1, 1);
          cellMaps.floor[1][i] = u16(cellMaps.floor[1][i] + 512);
        }
        for (auto& regionMap : cellMaps.regions) regionMap[i] = 0;
      }
    }
  }
  // Trains hold their wagons; the chain goes with the list.
  trains.RemoveAll();
  CFlagObject::Uninitialize();
}

void CLevel::SetRectangle(i32 x0, i32 y0, i32 x1, i32 y1) {
  rect = CCellRect{x0, y0, x1, y1};
  centreColumn = (x0 + x1) / 2;
  centreRow = (y0 + y1) / 2;
}

void CLevel::FinishObjectPlacement() {
  levelObjects->MarkFootprints(*this);
  RebuildCellMaps(0);
}

void CLevel::OnMadeSquare(i32 size) {
  info.width = u16(size);
  info.height = u16(size);
  info.recordFlags |= kRecordSizeSet;
}

void CLevel::SetDisplayFlags(u32 newFlags) {
  levelFlags = DeriveDisplayBits(newFlags);
  gameDisplayBits = levelFlags & kSharedDisplayBits;
  for (CLevel* world : worlds) {
    if (world && world != this) world->levelFlags = TakeSharedBits(world->levelFlags, levelFlags);
  }
}

void CLevel::SetLiquidKind(u8 value) {
  info.liquidKind = value;
  RedrawWholeMiniMap();
}

void CLevel::SetSeaLevel(u16 value) {
  seaLevel = value;
  RedrawWholeMiniMap();
}

void CLevel::SetFlags(u32 value) { levelFlags = value; }

void CLevel::RedrawWholeMiniMap() {
  if (miniMapView->ShowsLevel(*this)) miniMapView->RedrawArea(-1, -1, -1, -1, -1, 1);
}

i32 CLevel::CreateEmpty(i32 width, i32 height, i32 originX, i32 originY) {
  if (!IsLevelRectangleValid(width, height, originX, originY)) return 0;
  // Otherwise SaveEditorLevel would write a file that no loader accepts.
  if (!IsLevelBorderValid(borderWidth, width, height))
    borderWidth = (width < height ? width : height) / 2 - 1;
  SetRectangle(originX, originY, originX + width, originY + height);
  info.width = u16(width);
  info.height = u16(height);
  info.recordFlags |= kRecordSizeSet;
  if (!FillEmptyTerrain(*this)) return 0;
  terrainChanged = 1;
  return 1;
}

i32 CLevel::Tick(u32 tickFlags) {
  ++tickCounter;
  if (missionHost) missionHost->Tick(tickFlags);
  levelObjects->TickObjects(*this, tickFlags);
  weatherBehaviour->Tick(*this, tickFlags & ~kTickFlagFullRefresh);
  TickLevelLists(*this);
  return 0;
}

namespace {

void WriteHost(CStream& stream, CMissionScriptHost* host) {
  if (CArchiveStream* archive = AsArchiveStream(stream)) {
    archive->WriteObjectRef(host);
  } else {
    stream.SetState(kStreamFailed);
  }
}

// The reference read holds the one count the level keeps.
CMissionScriptHost* ReadHost(CStream& stream) {
  CArchiveStream* archive = AsArchiveStream(stream);
  if (!archive) {
    stream.SetState(kStreamFailed);
    return nullptr;
  }
  return ReadObjectAs<CMissionScriptHost>(*archive, kClassMissionScriptHost);
}

void ReadU32Into(CStream& stream, i32& value) {
  u32 word = 0;
  stream.ReadU32(word);
  value = i32(word);
}

}  // namespace

bool CLevel::SaveMembers(CStream& stream) {
  WriteNarrowString(stream, name);
  WriteWideString(stream, displayName);
  WriteHost(stream, missionHost);
  stream.WriteU32(spareWord).WriteI32(centreColumn).WriteI32(centreRow).WriteU32(levelFlags);
  signs.Save(stream);
  stream.WriteU32(nextSignNumber).WriteU32(seaLevel).WriteU32(sectorParameter);
  stream.WriteU32(u32(borderWidth)).WriteU32(minimumArea).WriteU32(neighbourhoodWindow);
  stream.WriteU32(tickCounter).WriteU32(terrainChanged);
  for (i32 value : wind) stream.WriteI32(value);
  weather.Save(stream);
  markPoints.Save(stream);
  productionPoints.Save(stream);
  stream.WriteU32(u32(productionPointsPlaced));
  deferredCreations.Save(stream);
  effectSequences.Save(stream);
  trains.Save(stream);
  stream.WriteU32(levelParameterC).WriteU32(levelParameterD).WriteU32(layer1FloorFlag);
  return stream.IsGood();
}

bool CLevel::LoadMembers(CStream& stream) {
  bool ok = true;
  auto part = [&](bool loaded) {
    if (!loaded) {
      stream.SetState(kStreamFailed);
      ok = false;
    }
  };
  ReadNarrowString(stream, name);
  ReadWideString(stream, displayName);
  SetMissionHost(nullptr);
  missionHost = ReadHost(stream);
  stream.ReadU32(spareWord).ReadI32(centreColumn).ReadI32(centreRow).ReadU32(levelFlags);
  part(signs.Load(stream));
  u32 sea = 0;
  stream.ReadU32(nextSignNumber).ReadU32(sea).ReadU32(sectorParameter);
  seaLevel = u16(sea);
  ReadU32Into(stream, borderWidth);
  stream.ReadU32(minimumArea).ReadU32(neighbourhoodWindow);
  stream.ReadU32(tickCounter).ReadU32(terrainChanged);
  for (i32& value : wind) stream.ReadI32(value);
  part(weather.Load(stream));
  part(markPoints.Load(stream));
  part(productionPoints.Load(stream));
  ReadU32Into(stream, productionPointsPlaced);
  part(deferredCreations.Load(stream));
  part(effectSequences.Load(stream));
  part(trains.Load(stream));
  stream.ReadU32(levelParameterC).ReadU32(levelParameterD).ReadU32(layer1FloorFlag);
  return ok && stream.IsGood();
}

namespace {

constexpr i32 kMaxSavedLevelName = 4096;

// The cells of the rectangle in file order, with the index into the file's maps.
template <class Visit>
void ForEachLevelCell(const CCellRect& rect, Visit visit) {
  i32 n = 0;
  for (i32 y = rect.y0; y < rect.y1; ++y)
    for (i32 x = rect.x0; x < rect.x1; ++x) visit(CellIndex(x, y), n++);
}

CNarrowString BaseName(const CNarrowString& path) {
  const char* text = path.Text();
  const char* start = text;
  for (const char* p = text; *p; ++p)
    if (*p == '\\' || *p == '/') start = p + 1;
  const char* dot = nullptr;
  for (const char* p = start; *p; ++p)
    if (*p == '.') dot = p;
  i32 length = i32(dot ? dot - start : i32(std::strlen(start)));
  if (length > kMaxSavedLevelName) length = kMaxSavedLevelName;
  char buffer[kMaxSavedLevelName + 1];
  std::memcpy(buffer, start, size_t(length));
  buffer[length] = 0;
  return CNarrowString(buffer);
}

}  // namespace

bool CLevel::Save(CStream& stream) {
  stream.WriteU32(u32(rect.x0)).WriteU32(u32(rect.y0)).WriteU32(u32(rect.x1)).WriteU32(u32(rect.y1));
  info.Save(stream);
  WriteNarrowString(stream, BaseName(FileSystem().GetNameByGuid(info.levelId)));
  CLevelFileMaps file;
  bool haveFile = ReadLevelFileMaps(info.levelId, GetWidth(), GetHeight(), file);
  // Without its file the level is saved against zero maps; loading it back then fails.
  ForEachLevelCell(rect, [&](i32 i, i32 n) {
    stream.WriteU16(u16(cellMaps.altitude[i] - (haveFile ? file.altitude[n] : 0)));
  });
  ForEachLevelCell(rect, [&](i32 i, i32 n) {
    stream.WriteU8(u8(cellMaps.tile[i] - (haveFile ? file.tile[n] : 0)));
  });
  ForEachLevelCell(rect, [&](i32 i, i32 n) {
    stream.WriteU8(u8(cellMaps.surface[i] - (haveFile ? file.surface[n] : 0)));
  });
  ForEachLevelCell(rect, [&](i32 i, i32 n) {
    stream.WriteU16(u16(cellMaps.heightLayer[i] - (haveFile ? file.heightLayer[n] : 0)));
  });
  ForEachLevelCell(rect, [&](i32 i, i32) { stream.WriteU8(cellMaps.cellValue[i]); });
  for (i32 by = rect.y0 / kBlockSize; by < rect.y1 / kBlockSize; ++by) {
    for (i32 bx = rect.x0 / kBlockSize; bx < rect.x1 / kBlockSize; ++bx) {
      CObjectRefArray* list = blockGrid[BlockIndex(bx, by)];
      stream.WriteU8(list ? 1 : 0);
      if (list) list->Save(stream);
    }
  }
  return SaveMembers(stream);
}

bool CLevel::Load(CStream& stream) {
  u32 words[4] = {};
  for (u32& word : words) stream.ReadU32(word);
  if (!stream.IsGood() || words[0] > 256 || words[1] > 256 || words[2] > 256 || words[3] > 256 ||
      !IsLevelRectangleValid(i32(words[2] - words[0]), i32(words[3] - words[1]), i32(words[0]),
                             i32(words[1]))) {
    stream.SetState(kStreamFailed);
    return false;
  }
  SetRectangle(i32(words[0]), i32(words[1]), i32(words[2]), i32(words[3]));
  if (!info.Load(stream, 9)) return false;
  CNarrowString fileName;
  ReadNarrowString(stream, fileName);
  LookUpLevelFileId(fileName, info.levelId);
  CLevelFileMaps file;
  if (!stream.IsGood() || !ReadLevelFileMaps(info.levelId, GetWidth(), GetHeight(), file)) {
    stream.SetState(kStreamFailed);
    return false;
  }
  ForEachLevelCell(rect, [&](i32 i, i32 n) {
    u16 difference = 0;
    stream.ReadU16(difference);
    cellMaps.altitude[i] = u16(file.altitude[n] + difference);
    cellMaps.floor[0][i] = cellMaps.altitude[i];
    cellMaps.floor[1][i] = 2560;
  });
  ForEachLevelCell(rect, [&](i32 i, i32 n) {
    u8 difference = 0;
    stream.ReadU8(difference);
    cellMaps.tile[i] = u8(file.tile[n] + difference);
  });
  ForEachLevelCell(rect, [&](i32 i, i32 n) {
    u8 difference = 0;
    stream.ReadU8(difference);
    cellMaps.surface[i] = u8(file.surface[n] + difference);
  });
  ForEachLevelCell(rect, [&](i32 i, i32 n) {
    u16 difference = 0;
    stream.ReadU16(difference);
    cellMaps.heightLayer[i] = u16(file.heightLayer[n] + difference);
  });
  ForEachLevelCell(rect, [&](i32 i, i32) { stream.ReadU8(cellMaps.cellValue[i]); });
  ForgetBlockSightSummaries();
  for (i32 by = rect.y0 / kBlockSize; by < rect.y1 / kBlockSize && stream.IsGood(); ++by) {
    for (i32 bx = rect.x0 / kBlockSize; bx < rect.x1 / kBlockSize && stream.IsGood(); ++bx) {
      u8 present = 0;
      stream.ReadU8(present);
      CObjectRefArray*& list = blockGrid[BlockIndex(bx, by)];
      delete list;
      list = nullptr;
      if (present == 1) {
        list = new CObjectRefArray;
        if (!list->Load(stream)) stream.SetState(kStreamFailed);
      } else if (present != 0) {
        stream.SetState(kStreamFailed);
      }
      loadingProgress->AdvanceLoadingProgress(4);
    }
  }
  if (!stream.IsGood()) return false;
  return LoadMembers(stream);
}

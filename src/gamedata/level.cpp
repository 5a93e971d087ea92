// CLevel's construction, its tick and its rectangle; CLevelInfo and its stream form.
#include "gamedata/level.h"

#include <cstring>

#include "core/archive_stream.h"
#include "core/file_system.h"
#include "core/stream.h"
#include "core/strings.h"
#include "core/transfer.h"
#include "gamedata/block_grid.h"
#include "gamedata/block_sight_summary.h"
#include "gamedata/cell_word.h"
#include "gamedata/level_files.h"
#include "gamedata/cell_map_services.h"
#include "gamedata/level_lists.h"
#include "gamedata/level_services.h"
#include "gamedata/mission_host.h"
#include "gamedata/session_state.h"
#include "gamedata/terrain_set.h"
#include "gamedata/tick_flags.h"
#include "gamedata/worlds.h"

u32 levelDisplayDefault = 0x004F0F02;
// Holds just the bits of kSharedDisplayBits. SetDisplayFlags stores them from the level it
// changes, and SyncDisplayFlags copies them into a level that has to catch up.
u32 gameDisplayBits = 0x004F0F02 & ((1u << 21) | kLevelShadeTexture);

namespace {

constexpr u32 kDisplayFlagsSet = 0x80001038;
constexpr u32 kSharedDisplayBits = (1u << 21) | kLevelShadeTexture;

// Bits 1 and 2 are results, not inputs: both are cleared, then bit 1 is set when bit 21 is on and
// bit 6 is off. 0x200000 becomes 0x200002, while 0x200040 stays as it is.
u32 DeriveDisplayBits(u32 flags) {
  flags &= ~6u;
  if ((flags & (1u << 21)) && !(flags & (1u << 6))) flags |= 2;
  return flags;
}

// The shared bits are replaced, not merged, so a bit that is off in the source is turned off too.
// Deriving comes last because bit 1 depends on the bit 21 just taken over.
u32 TakeSharedBits(u32 flags, u32 from) {
  return DeriveDisplayBits((flags & ~kSharedDisplayBits) | (from & kSharedDisplayBits));
}

// The level information as missions of this version hold it; it is written as the newest.
constexpr u32 kLevelInfoVersion = 9;

// Version 6 names the level file instead of giving its id; versions before 8 pack the
// start flags into one word and have no production point.
void TransferInfo(CTransfer& t, CLevelInfo& info, u32 version) {
  t.NarrowString(info.name);
  if (t.IsReading() && version == 6) {
    CNarrowString fileName;
    t.NarrowString(fileName);
    // Cleared before the lookup so that a failed name read leaves a zero id and not the bytes of
    // an earlier level.
    std::memset(info.levelId, 0, sizeof info.levelId);
    if (t.IsGood()) LookUpLevelFileId(fileName, info.levelId);
  } else {
    t.Bytes(info.levelId, 16);
  }
  t.U8(info.liquidKind).U32(info.cellValueSum).U16(info.width).U16(info.height);
  t.U32(info.recordFlags);
  for (CLevelPlayerEntry& entry : info.players) {
    if (version >= 8) {
      t.U32(entry.flags).U8(entry.startX).U8(entry.startY);
      t.U8(entry.productionX).U8(entry.productionY);
    } else {
      u32 old = 0;
      t.U32(old).U8(entry.startX).U8(entry.startY);
      entry.productionX = entry.productionY = 0xFF;
      // Bit 0 stays, bit 1 moves to bit 2, and bits 2 and 3 move to bits 4 and 5, so an old word
      // of 0xF becomes 0x35. Writing uses version 9 and never comes through this branch.
      entry.flags = (old & 1) | ((old & 2) << 1) | ((old & 0xC) << 2);
    }
  }
}

}  // namespace

bool CLevelInfo::Load(CStream& stream, u32 missionVersion) {
  ReadForm(stream, *this,
           [&](CTransfer& t, CLevelInfo& info) { TransferInfo(t, info, missionVersion); });
  return stream.IsGood();
}

bool CLevelInfo::Save(CStream& stream) const {
  WriteForm(stream, *this,
            [](CTransfer& t, CLevelInfo& info) { TransferInfo(t, info, kLevelInfoVersion); });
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
  // The flag decides, not the coordinates, which keep a byte value even when the point is unset.
  for (const CLevelPlayerEntry& entry : players) count += (entry.flags & kEntryStartSet) ? 1 : 0;
  return count;
}

namespace {

// A -1 in either coordinate unsets the point: the flag is cleared and the -1 is stored as 255.
// Other coordinates are cut to a byte, so they must lie in 0..255. An index outside the table
// changes nothing.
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
  // The level takes its own reference here, and the Release below gives up the one from creation.
  SetMissionHost(host);
  host->Release();
}

// The mini map and the shading drop the level while it is still whole. The mission host goes after
// Uninitialize, so it is still set while the object lists and trains are removed.
CLevel::~CLevel() {
  miniMapView->ForgetLevel(*this);
  terrainShading->ReleaseShadeTexture(*this);
  Uninitialize();
  SetMissionHost(nullptr);
}

void CLevel::SetMissionHost(CMissionScriptHost* host) {
  // Counting the new host before releasing the old one keeps the object alive when both are the
  // same. The pointer is switched before the release, so code run by that release already sees the
  // new host.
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

// Takes this level's part out of the grids and maps that all worlds share. An empty rectangle, or
// one with a corner off the map, skips that part, because its cells could not be indexed; the
// trains and the base class are still cleaned up.
void CLevel::Uninitialize() {
  if (rect.x1 > rect.x0 && rect.y1 > rect.y0 && IsCellOnMap(rect.x0, rect.y0) &&
      IsCellOnMap(rect.x1 - 1, rect.y1 - 1)) {
    // Objects still held elsewhere stay alive, out of the grid.
    for (i32 by = rect.y0 / kBlockSize; by < rect.y1 / kBlockSize; ++by) {
      for (i32 bx = rect.x0 / kBlockSize; bx < rect.x1 / kBlockSize; ++bx) {
        CClassedObjectArray*& list = blockGrid[BlockIndex(bx, by)];
        delete list;
        list = nullptr;
      }
    }
    bool shown = miniMapView->ShowsLevel(*this);
    for (i32 y = rect.y0; y < rect.y1; ++y) {
      for (i32 x = rect.x0; x < rect.x1; ++x) {
        i32 i = CellIndex(x, y);
        // The flag and the 512 taken off the layer 1 floor belong together. Clearing the flag as
        // the height is given back means a second call cannot raise the floor again.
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

// x1 and y1 are exclusive, as the cell loops show: columns 64 to 128 cover 64 cells, the last
// being 127, and have their centre at 96.
void CLevel::SetRectangle(i32 x0, i32 y0, i32 x1, i32 y1) {
  rect = CCellRect{x0, y0, x1, y1};
  centreColumn = (x0 + x1) / 2;
  centreRow = (y0 + y1) / 2;
}

void CLevel::FinishObjectPlacement() {
  // Footprints and cell maps are handled for this level alone, but the loop after them visits
  // every world and rebuilds the shade textures that are in use and out of date.
  levelObjects->MarkFootprints(*this);
  RebuildCellMaps(0);
  for (CLevel* world : worlds) {
    if (!world || (world->levelFlags & kLevelShadeTexture) == 0 || world->ShadeTextureCurrent()) continue;
    world->RebuildShadeTexture();
    world->RedrawWholeMiniMap();
  }
}

void CLevel::NotifyObjectsLoaded() { levelObjects->NotifyObjectsLoaded(*this); }

void CLevel::OnMadeSquare(i32 size) {
  info.width = u16(size);
  info.height = u16(size);
  info.recordFlags |= kRecordSizeSet;
}

// This level takes the whole flag word, while the other worlds take only the shared bits and keep
// the rest of their own.
void CLevel::SetDisplayFlags(u32 newFlags) {
  // Read before the flags change, since the end of the method must tell shading that was just
  // switched on from shading that was on already.
  const bool hadShade = (levelFlags & kLevelShadeTexture) != 0;
  levelFlags = DeriveDisplayBits(newFlags);
  gameDisplayBits = levelFlags & kSharedDisplayBits;
  for (CLevel* world : worlds) {
    if (!world || world == this) continue;
    const bool worldHadShade = (world->levelFlags & kLevelShadeTexture) != 0;
    world->levelFlags = TakeSharedBits(world->levelFlags, levelFlags);
    // Only a world whose shading has just come on goes further; one that had it before, or still
    // lacks it, needs no new texture.
    if (worldHadShade || (world->levelFlags & kLevelShadeTexture) == 0) continue;
    if (!world->ShadeTextureCurrent()) world->RebuildShadeTexture();
    world->RedrawWholeMiniMap();
  }
  if (!hadShade && (levelFlags & kLevelShadeTexture) != 0 &&
      !(ShadeTextureCurrent() && sessionState->GameMode() != kGameModeEditor)) {
    // Reached when shading has just come on and the texture is out of date. In the editor it is
    // reached even with a current texture.
    RebuildShadeTexture();
  }
  RedrawWholeMiniMap();
}

// A nonzero force rebuilds a texture that still counts as current. Without shading nothing
// happens, not even the mini map redraw.
void CLevel::UpdateShadeTexture(i32 force, i32 refreshMiniMap) {
  if ((levelFlags & kLevelShadeTexture) == 0) return;
  if (force == 0 && ShadeTextureCurrent()) return;
  RebuildShadeTexture();
  if (refreshMiniMap != 0) RedrawWholeMiniMap();
}

// Compares only the terrain set's id with the one noted at the last build. A change to the cells
// alone goes unnoticed here, and such a caller needs force in UpdateShadeTexture.
bool CLevel::ShadeTextureCurrent() const {
  u8 current[16];
  terrainSet.id.ToBytes(current);
  return hasShadeTexture && std::memcmp(current, shadeTerrainSet, 16) == 0;
}

// The level is made the current world for the build and the previous one is put back afterwards.
// If the build fails, hasShadeTexture ends false, so ShadeTextureCurrent reports false and a later
// check tries again.
void CLevel::RebuildShadeTexture() {
  terrainSet.id.ToBytes(shadeTerrainSet);
  CLevel* previous = currentWorld;
  currentWorld = this;
  hasShadeTexture = terrainShading->BuildShadeTexture(*this);
  currentWorld = previous;
}

void CLevel::RefreshTerrainBuffers(const CCellRect& rect, i32 layer) {
  terrainShading->RefreshTerrainBuffers(*this, rect, layer);
}

void CLevel::SetLiquidKind(u8 value) {
  info.liquidKind = value;
  RedrawWholeMiniMap();
}

void CLevel::SetSeaLevel(u16 value) {
  seaLevel = value;
  RedrawWholeMiniMap();
}

// Stores the word as given: no bits are derived, no other world is told and nothing is redrawn,
// unlike SetDisplayFlags.
void CLevel::SetFlags(u32 value) { levelFlags = value; }

void CLevel::RedrawWholeMiniMap() {
  if (miniMapView->ShowsLevel(*this)) miniMapView->RedrawArea(-1, -1, -1, -1, -1, 1);
}

i32 CLevel::CreateEmpty(i32 width, i32 height, i32 originX, i32 originY) {
  // A refused rectangle leaves the level untouched. A border that does not suit the new size
  // becomes half the shorter side less one: 128 by 64 gives 31.
  if (!IsLevelRectangleValid(width, height, originX, originY)) return 0;
  // Otherwise SaveEditorLevel would write a file that no loader accepts.
  if (!IsLevelBorderValid(borderWidth, width, height))
    borderWidth = (width < height ? width : height) / 2 - 1;
  SetRectangle(originX, originY, originX + width, originY + height);
  info.width = u16(width);
  info.height = u16(height);
  info.recordFlags |= kRecordSizeSet;
  // A failure here returns 0 with the new rectangle, size and border already in place.
  if (!FillEmptyTerrain(*this)) return 0;
  terrainChanged = 1;
  return 1;
}

i32 CLevel::Tick(u32 tickFlags) {
  // Counted first, so the host, objects, weather and lists of this tick all see the new number.
  // The weather never receives the full refresh flag.
  ++tickCounter;
  if (missionHost) missionHost->Tick(tickFlags);
  levelObjects->TickObjects(*this, tickFlags);
  weatherBehaviour->Tick(*this, tickFlags & ~kTickFlagFullRefresh);
  TickLevelLists(*this);
  return 0;
}

namespace {

// A failed member fails the stream; the reference read holds the one count the level keeps.
void TransferLevelMembers(CTransfer& t, CLevel& level) {
  // Saving and loading both run this function, so the order and widths of the calls are the stream
  // format. Moving or adding a member changes what older data means.
  t.NarrowString(level.name).WideString(level.displayName);
  // Lets go of the host made by the constructor before the read replaces the pointer; otherwise
  // its reference would be lost.
  if (t.IsReading()) level.SetMissionHost(nullptr);
  t.Ref(level.missionHost, kClassMissionScriptHost);
  t.U32(level.spareWord).U32(level.centreColumn).U32(level.centreRow).U32(level.levelFlags);
  t.Nested(level.signs).U32(level.nextSignNumber).U32(level.seaLevel).U32(level.sectorParameter);
  t.U32(level.borderWidth).U32(level.minimumArea).U32(level.neighbourhoodWindow);
  t.U32(level.tickCounter).U32(level.terrainChanged);
  for (i32& value : level.wind) t.U32(value);
  t.Nested(level.weather).Nested(level.markPoints).Nested(level.productionPoints);
  t.U32(level.productionPointsPlaced);
  t.Nested(level.deferredCreations).Nested(level.effectSequences).Nested(level.trains);
  t.U32(level.levelParameterC).U32(level.levelParameterD).U32(level.layer1FloorFlag);
}

}  // namespace

bool CLevel::SaveMembers(CStream& stream) {
  WriteForm(stream, *this, TransferLevelMembers);
  return stream.IsGood();
}

bool CLevel::LoadMembers(CStream& stream) {
  ReadForm(stream, *this, TransferLevelMembers);
  return stream.IsGood();
}

namespace {

constexpr i32 kMaxSavedLevelName = 4096;

// The cells of the rectangle in file order, with the index into the file's maps.
template <class Visit>
void ForEachLevelCell(const CCellRect& rect, Visit visit) {
  // n counts from 0 within the rectangle, while CellIndex addresses the shared map. In a rectangle
  // with columns 10 to 14 and rows 5 to 7, cell (11, 6) has n = 1 * 4 + 1 = 5.
  i32 n = 0;
  for (i32 y = rect.y0; y < rect.y1; ++y)
    for (i32 x = rect.x0; x < rect.x1; ++x) visit(CellIndex(x, y), n++);
}

// The saved cell maps are their differences to the level file's (to zero maps without one),
// in the width of each map.
template <class Cell>
void TransferDifferences(CTransfer& t, const CCellRect& rect, Cell* cells, const Cell* file) {
  ForEachLevelCell(rect, [&](i32 i, i32 n) {
    const Cell base = file ? file[n] : Cell(0);
    // The subtraction may wrap, and the addition on loading wraps back. In an unsigned 8-bit map
    // with base 250 and cell 4 the stored difference is 10, and 250 + 10 comes to 4 again.
    Cell difference = t.IsReading() ? Cell(0) : Cell(cells[i] - base);
    if constexpr (sizeof(Cell) == 2)
      t.U16(difference);
    else
      t.U8(difference);
    if (t.IsReading()) cells[i] = Cell(base + difference);
  });
}

void TransferCells(CTransfer& t, const CCellRect& rect, const CLevelFileMaps* file) {
  CCellMaps& maps = cellMaps;
  TransferDifferences(t, rect, maps.altitude, file ? file->altitude : nullptr);
  TransferDifferences(t, rect, maps.tile, file ? file->tile : nullptr);
  TransferDifferences(t, rect, maps.surface, file ? file->surface : nullptr);
  TransferDifferences(t, rect, maps.heightLayer, file ? file->heightLayer : nullptr);
  // Cell values are written whole, not as differences, so they do not depend on the level file.
  ForEachLevelCell(rect, [&](i32 i, i32) { t.U8(maps.cellValue[i]); });
}

// A block's object list follows a byte that says whether it has one; a load stops at the
// first failure.
void TransferBlockLists(CTransfer& t, const CCellRect& rect) {
  const bool reading = t.IsReading();
  auto going = [&] { return !reading || t.IsGood(); };
  for (i32 by = rect.y0 / kBlockSize; by < rect.y1 / kBlockSize && going(); ++by) {
    for (i32 bx = rect.x0 / kBlockSize; bx < rect.x1 / kBlockSize && going(); ++bx) {
      CClassedObjectArray*& list = blockGrid[BlockIndex(bx, by)];
      u8 present = !reading && list ? 1 : 0;
      t.U8(present);
      if (!reading) {
        if (list) list->Save(t.Stream());
        continue;
      }
      // The grid is shared and may still hold a list in this block, so it is freed before the
      // stream decides whether a new one is made.
      delete list;
      list = nullptr;
      if (present == 1) {
        list = new CClassedObjectArray;
        // The list is already in the grid when its load fails, so Uninitialize or the next load
        // frees it.
        if (!list->Load(t.Stream())) t.Stream().SetState(kStreamFailed);
      } else if (present != 0) {
        t.Stream().SetState(kStreamFailed);
      }
      loadingProgress->AdvanceLoadingProgress(4);
    }
  }
}

// Searching for the dot only after the last separator keeps dots in folder names out of it, and
// the last dot wins: maps/v1.2/hill.east.lev gives hill.east. A name without a dot is kept whole.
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
  // The name is stored beside the id because Load looks the id up again from it. The write order
  // here must match the read order in Load.
  WriteNarrowString(stream, BaseName(FileSystem().GetNameByGuid(info.levelId)));
  CLevelFileMaps file;
  bool haveFile = ReadLevelFileMaps(info.levelId, GetWidth(), GetHeight(), file);
  // Without its file the level is saved against zero maps; loading it back then fails.
  CWritingTransfer transfer(stream);
  TransferCells(transfer, rect, haveFile ? &file : nullptr);
  TransferBlockLists(transfer, rect);
  return SaveMembers(stream);
}

bool CLevel::Load(CStream& stream) {
  u32 words[4] = {};
  for (u32& word : words) stream.ReadU32(word);
  // Limiting each word to 256 first keeps the casts and differences in range. A reversed edge,
  // such as 64 after 128, reaches the rectangle check as a size of -64.
  if (!stream.IsGood() || words[0] > 256 || words[1] > 256 || words[2] > 256 || words[3] > 256 ||
      !IsLevelRectangleValid(i32(words[2] - words[0]), i32(words[3] - words[1]), i32(words[0]),
                             i32(words[1]))) {
    stream.SetState(kStreamFailed);
    return false;
  }
  SetRectangle(i32(words[0]), i32(words[1]), i32(words[2]), i32(words[3]));
  if (!info.Load(stream, kLevelInfoVersion)) return false;
  CNarrowString fileName;
  ReadNarrowString(stream, fileName);
  // Replaces the id just read with the one found under the saved name, and the maps are then read
  // by that id.
  LookUpLevelFileId(fileName, info.levelId);
  CLevelFileMaps file;
  if (!stream.IsGood() || !ReadLevelFileMaps(info.levelId, GetWidth(), GetHeight(), file)) {
    stream.SetState(kStreamFailed);
    return false;
  }
  CReadingTransfer transfer(stream);
  TransferCells(transfer, rect, &file);
  // Must follow TransferCells, which restores the altitude copied here. The layer 1 floor is not
  // in the stream and starts again at 2560.
  ForEachLevelCell(rect, [](i32 i, i32) {
    cellMaps.floor[0][i] = cellMaps.altitude[i];
    cellMaps.floor[1][i] = 2560;
  });
  ForgetBlockSightSummaries();
  TransferBlockLists(transfer, rect);
  if (!stream.IsGood()) return false;
  // Read last, so the saved centre replaces the one SetRectangle worked out above.
  return LoadMembers(stream);
}

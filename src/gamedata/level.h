// CLevel: one world of a game, a rectangle of the shared cell maps with its name, points,
// weather and its own tick; CLevelInfo, the level-information record that missions carry.
#pragma once

#include "core/base_objects.h"
#include "core/object_ref_array.h"
#include "core/strings.h"
#include "gamedata/class_ids.h"
#include "platform/types.h"
#include "gamedata/cell_maps.h"
#include "gamedata/weather.h"

class CGlobalPlayer;
class CMissionScriptHost;
class CScriptInstance;
class CStream;

inline constexpr i32 kLevelPlayerEntries = 16;
// The altitude ramps' 128 steps cover the heights from the sea level to the map's top.
inline constexpr i32 kMiniMapHeightStep = 48;

// Entry flags of a player entry.
inline constexpr u32 kEntryStartSet = 1;
inline constexpr u32 kEntryProductionSet = 2;
inline constexpr u32 kEntryOwnsObjects = 4;
inline constexpr u32 kEntryRaceShift = 4;  // bits 4..7: the player's race number
inline constexpr u32 kEntryRaceMask = 0xF0;
inline constexpr u32 kRecordSizeSet = 1;

// An unset point holds 0xFF in both bytes once the editor or a file has set it.
struct CLevelPlayerEntry {
  u8 startX = 0;
  u8 startY = 0;
  u8 productionX = 0;
  u8 productionY = 0;
  u32 flags = 0;
};

struct CLevelInfo {
  CNarrowString name;
  u8 levelId[16] = {};
  u8 liquidKind = 0;
  u32 cellValueSum = 0;
  u16 width = 0;
  u16 height = 0;
  u32 recordFlags = 0;
  CLevelPlayerEntry players[kLevelPlayerEntries];

  // missionVersion: the upper half of the mission's tag (6 to 9). A version 6 record names its
  // level file, whose GUID is looked up through the file system.
  bool Load(CStream& stream, u32 missionVersion);
  // Always the version 8/9 form.
  bool Save(CStream& stream) const;
  void CopyFrom(const CLevelInfo& other);
  i32 CountStartPoints() const;
};

// Low bytes of x and y stored always; the entry's flag set when neither is -1.
void SetPlayerStartPoint(CLevelInfo& record, i32 index, i32 x, i32 y);
void SetPlayerProductionPoint(CLevelInfo& record, i32 index, i32 x, i32 y);

// A deferred object creation, carried out by the level's tick.
struct CDeferredCreation {
  i32 recordId = -1;
  i32 x = 0;
  i32 y = 0;
  i32 layer = 0;
  u32 ownerValue = 0;
  i32 playerNumber = 0;
  i32 countdown = 0;

  bool Load(CStream& stream);  // the record travels by name
  bool Save(CStream& stream) const;
};

// A world-map sign at a cell; time counts down once per tick and -1 never expires. number is
// unique within the level.
struct CMapSign {
  i32 x = 0;
  i32 y = 0;
  i32 layer = 0;
  i32 kind = 0;
  i32 time = 0;
  u32 number = 0;

  bool Load(CStream& stream);
  bool Save(CStream& stream) const;
};
using CSignArray = CGrowArray<CMapSign>;

// The rectangle, border, sea level, display flags (levelFlags) and the point tables are the
// cell-map part's (CLevelMaps).
class CLevel : public CFlagObject, public CLevelMaps {
 public:
  // The level owns a mission script host from the start; script (may be null) becomes the
  // host's. A saved game's host replaces it on load.
  explicit CLevel(const CLevelInfo* info = nullptr, CScriptInstance* script = nullptr);
  ~CLevel() override;
  CLevel(const CLevel&) = delete;
  CLevel& operator=(const CLevel&) = delete;

  u32 GetClassId() const override { return kClassLevel; }
  void Uninitialize() override;

  // One game tick of the world, with currentWorld set to it; answers 0.
  i32 Tick(u32 tickFlags);

  // World-map signs, deferred creations and the running lists that the tick works through.
  void AddWorldMapSign(i32 x, i32 y, i32 layer, i32 kind, i32 time);
  void RemoveWorldMapSign(i32 x, i32 y, i32 layer);
  void AddDeferredCreation(i32 recordId, i32 x, i32 y, i32 layer, u32 owner, i32 player,
                           i32 countdown);
  void AddEffectSequence(CObjectBase* sequence);
  void AddTrain(CObjectBase* train);
  // Tells every object of the level that its mission's object lines are in.
  void NotifyObjectsLoaded();
  // Stores the flags with bits 1 and 2 derived from bits 21 and 6; bits 21 and 22 go to the
  // game's copy and to every other loaded world, which derive their bits 1 and 2 again.
  // A world whose bit 22 became set rebuilds its shade texture unless it has one for the
  // current terrain set (this world also in the editor); the mini-map that shows a changed
  // world is refreshed.
  void SetDisplayFlags(u32 newFlags);
  // With bit 22 set: unless force is 0 and the texture exists for the current terrain set,
  // rebuilds it and, with refreshMiniMap, refreshes the mini-map that shows this world.
  void UpdateShadeTexture(i32 force, i32 refreshMiniMap);
  // A shade texture exists and was built for the current terrain set.
  bool ShadeTextureCurrent() const;
  // Records the current terrain set and builds the shade texture with this world current.
  void RebuildShadeTexture();
  // The terrain renderer's buffers of the rect follow edited tiles and heights.
  void RefreshTerrainBuffers(const CCellRect& rect, i32 layer);
  // Takes bits 21 and 22 from the game's copy and derives bits 1 and 2, then the mission
  // script host binds the world's players.
  void SyncDisplayFlags();
  // The mini-map settings kept in the level; the first two redraw the whole mini-map when it
  // shows this world.
  void SetLiquidKind(u8 value);
  void SetSeaLevel(u16 value);
  void SetFlags(u32 value);
  // Passes value to the mission script host, when there is one.
  void ForwardToMissionHost(i32 value);
  // Forwarded to the mission script host's player table.
  void OnPlayerAdded(CGlobalPlayer* player);
  void OnPlayerRemoved(CGlobalPlayer* player);
  // The objects of this level let go of what they hold in world, which is being removed.
  void ReleaseLinksToWorld(CLevel* world);
  // Holds one reference to host (null allowed) and drops the old one.
  void SetMissionHost(CMissionScriptHost* host);

  // The level-file body after width and height, which the caller has read and compared.
  i32 LoadLevelFile(CStream& stream, const u8 expectedLevelId[16], i32 width, i32 height,
                    u32 versionWord, i32 originX, i32 originY);
  // Writes Levels\<name>.lnd (or under Editor\) as version 4 with a new GUID, which becomes
  // the record's level id. 0, and nothing written, when the border is one that loading
  // refuses.
  i32 SaveEditorLevel(const char* fileName);
  // The saved-game form: rectangle, record, level file name, differences against the level
  // file, cell values, block grid, members. Load needs the level file.
  bool Load(CStream& stream) override;
  bool Save(CStream& stream) override;
  // The members that follow the block grid in the saved-game form, in their order; they need
  // the object archive stream. The mission script host travels as an object reference; on
  // loading, an object of another class is refused (null, stream state 2). Loading answers
  // false when a part failed (the stream then says why).
  bool SaveMembers(CStream& stream);
  bool LoadMembers(CStream& stream);
  // After a mission's object lines: footprints marked (by the objects), cell maps rebuilt.
  void FinishObjectPlacement();
  // After a saved game is read: cell maps rebuilt around the objects registering again
  // (every other class first, units last), then the shade texture when it is out of date.
  void FinishSavedLoad();
  // A level without a file; 0 when the rectangle does not fit the maps or the 16-cell grid.
  // The border becomes the largest legal one when the default is too wide for the size.
  i32 CreateEmpty(i32 width, i32 height, i32 originX, i32 originY);
  // Sets the rectangle and its centre; no checks.
  void SetRectangle(i32 x0, i32 y0, i32 x1, i32 y1);
  // Weather: the effects of the world's weather started from scripts and debug commands, with
  // the cover queries the renderers ask. Positions in cells.
  void Rain(i32 x, i32 y, i32 radius, i32 fadeIn, i32 duration, i32 fadeOut, i32 strength);
  void Snow(i32 x, i32 y, i32 radius, i32 fadeIn, i32 duration, i32 fadeOut, i32 strength);
  void Clouds(i32 x, i32 y, i32 radius, i32 fadeIn, i32 duration, i32 fadeOut, i32 strength,
              i32 power, CSerializable* player);
  void Storm(i32 x, i32 y, i32 radius, i32 fadeIn, i32 duration, i32 fadeOut, i32 rainStrength,
             i32 cloudStrength, i32 power, CSerializable* player);
  void MeteorRain(i32 x, i32 y, i32 radius, i32 fadeIn, i32 duration, i32 fadeOut, i32 strength,
                  i32 power, i32 direction, i32 angle, CSerializable* player);
  void Wind(i32 fadeIn, i32 duration, i32 fadeOut, i32 strength, i32 direction);
  void RemoveCloud(i32 x, i32 y);
  void Lighting(i32 x, i32 y, i32 power, CSerializable* player);
  void Meteor(i32 x, i32 y, i32 power, CSerializable* player);
  void ClearCoverMap();
  bool GetWeatherState() const { return weather.IsRaining(); }
  bool IsSnowing() const { return weather.IsSnowing(); }
  bool IsSnowCoveredBlock(i32 bx, i32 by, i32 layer) const;
  bool IsRainCoveredCell(i32 x, i32 y, i32 layer) const;

  i32 GetWidth() const { return rect.x1 - rect.x0; }
  i32 GetHeight() const { return rect.y1 - rect.y0; }
  bool ContainsCell(i32 x, i32 y) const {
    return x >= rect.x0 && x < rect.x1 && y >= rect.y0 && y < rect.y1;
  }

  CNarrowString name;
  CWideString displayName;
  CMissionScriptHost* missionHost = nullptr;  // counted; created by the host's owner
  u32 spareWord = 0;
  i32 centreColumn = 0;
  i32 centreRow = 0;
  // The mini-map's pixels per cell while it shows this world; 0 until it first lays it out.
  float miniMapZoom = 0.0f;
  // Height units per step of the mini-map's altitude ramps.
  i32 miniMapHeightStep = kMiniMapHeightStep;
  u8 shadeTerrainSet[16] = {};
  CSignArray signs;
  u32 nextSignNumber = 0;
  u32 sectorParameter = 16;
  u32 minimumArea = 2;
  u32 neighbourhoodWindow = 5;
  u32 tickCounter = 0;
  u32 terrainChanged = 0;
  CLevelInfo info;
  u32 layer1FloorFlag = 0;
  i32 wind[6] = {};
  CWeather weather;
  CGrowArray<CDeferredCreation> deferredCreations;
  CObjectRefArray effectSequences;
  CObjectRefArray trains;
  u32 levelParameterC = 20;
  u32 levelParameterD = 0;

 protected:
  void OnMadeSquare(i32 size) override;

 private:
  void RedrawWholeMiniMap();
};

// The level display default console variable; ORed with 0x80001038 into each new level.
extern u32 levelDisplayDefault;
// Display bits 21 and 22 as the game keeps them for every world, also those loaded later;
// they start as the level display default has them.
extern u32 gameDisplayBits;

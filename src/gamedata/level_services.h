// What a world's tick and its loaders ask of the libraries above the game data: the object
// model, the loading screen, weather behaviour, effect sequences, trains and object lines.
// Each interface's bodies are what the world does while no one serves it.
#pragma once

#include "core/service.h"
#include "platform/types.h"

class CLevel;
class CLevelMaps;
class CObjectBase;
class CNarrowString;
class CSerializable;
class CStream;
struct CMapPos;
class CWideString;

class ILoadingProgress {
 public:
  virtual ~ILoadingProgress() = default;
  virtual void SetLoadingText(const CWideString&) {}
  virtual void BeginLoadingProgress(const u8 terrainSetId[16]) { (void)terrainSetId; }
  virtual void AdvanceLoadingProgress(i32) {}
};

// The objects standing in a world's block grid.
class ILevelObjects {
 public:
  virtual ~ILevelObjects() = default;
  // Every live object without container in the level's blocks: on flag bit 1 its visibility
  // update, then its tick.
  virtual void TickObjects(CLevel&, u32 tickFlags) { (void)tickFlags; }
  // Every live object without container in the level's blocks marks its footprint cells.
  virtual void MarkFootprints(CLevel&) {}
  // The objects of level let go of their links into world, which is being removed.
  virtual void ReleaseLinksToWorld(CLevel& level, CLevel* world) { (void)level, (void)world; }
  // Every object of the level hears that its mission's object lines are in.
  virtual void NotifyObjectsLoaded(CLevel&) {}
  // Bit n for each player n owning a live object without container in the level's blocks
  // that is no player structure (a mission's player entries).
  virtual u16 PlayersOwningObjects(CLevel&) { return 0; }
  // Block of an object from its position (x >> 10, y >> 10); false when unknown.
  virtual bool ObjectBlock(CObjectBase*, i32& bx, i32& by) { (void)bx, (void)by; return false; }
  // Creates an object of the record at the cell with the owner value and player number.
  virtual void CreateDeferredObject(i32 recordId, i32 x, i32 y, i32 layer, u32 owner,
                                    i32 player) {
    (void)recordId, (void)x, (void)y, (void)layer, (void)owner, (void)player;
  }
  // The production-point objects of every production point of the level: created and placed,
  // or found and removed.
  virtual void PlaceProductionPointObjects(CLevelMaps&) {}
  virtual void RemoveProductionPointObjects(CLevelMaps&) {}
  // Every live object without container in the level's blocks whose class is a unit (units
  // true) or is not one registers its cells again, after a saved game is read; dead entries
  // are dropped.
  virtual void RegisterObjectsAgain(CLevel&, bool units) { (void)units; }
};

// What the weather does to objects: it throws projectiles and lays snow on what stands in the
// blocks. Without a server the weather still runs its effects and cover.
class IWeatherBehaviour {
 public:
  virtual ~IWeatherBehaviour() = default;
  // The level's weather tick.
  virtual void Tick(CLevel& level, u32 tickFlags);
  // A bolt of the record at position (on the object standing on its cell, when there is one).
  virtual void SpawnLightning(CLevel& level, const CMapPos& position, i32 recordId,
                              CSerializable* player) {
    (void)level, (void)position, (void)recordId, (void)player;
  }
  virtual void SpawnMeteor(CLevel& level, const CMapPos& start, const CMapPos& target,
                           i32 recordId, CSerializable* player) {
    (void)level, (void)start, (void)target, (void)recordId, (void)player;
  }
  // Cover levels of the objects from their blocks' cover; 1 while any object still has some.
  virtual i32 UpdateSnowOnObjects(CLevel& level) { (void)level; return 0; }
};

// Both answer 0 when the sequence or train has finished; while no one serves them, each stays.
class IEffectSequences {
 public:
  virtual ~IEffectSequences() = default;
  virtual i32 Step(CObjectBase& sequence, CLevel& level) { (void)sequence, (void)level; return 1; }
};

class ITrains {
 public:
  virtual ~ITrains() = default;
  virtual i32 Step(CObjectBase& train, CLevel& level) { (void)train, (void)level; return 1; }
};

// The object lines of a mission file.
class ILevelObjectLines {
 public:
  virtual ~ILevelObjectLines() = default;
  // One line; 0 when it fails (the line is skipped).
  virtual i32 ParseObjectLine(CLevel&, const CNarrowString&, u32 loadFlags) {
    (void)loadFlags;
    return 0;
  }
  // The object lines of every object of the level, written as narrow strings.
  virtual void WriteObjectLines(CLevel&, CStream&) {}
};

extern CServiceSlot<ILoadingProgress> loadingProgress;
extern CServiceSlot<ILevelObjects> levelObjects;
extern CServiceSlot<IWeatherBehaviour> weatherBehaviour;
extern CServiceSlot<IEffectSequences> sequenceSteps;
extern CServiceSlot<ITrains> trainSteps;
extern CServiceSlot<ILevelObjectLines> levelObjectLines;

// What a world's tick and its loaders need of higher libraries (objects, the mission script
// host, effect sequences, trains, the loading screen, object lines): a table of functions
// that those libraries fill at start-up. An empty entry does nothing.
#pragma once

#include "platform/types.h"

class CLevel;
class CObjectBase;
class CNarrowString;
class CStream;
class CWideString;

struct CLevelServices {
  void (*tickMissionHost)(CLevel* level, u32 flags) = nullptr;
  // Steps 3 and 4 of the tick: visibility updates on flag bit 1, then every object's tick.
  void (*tickBlockObjects)(CLevel* level, u32 flags) = nullptr;
  void (*tickWeather)(CLevel* level, u32 flags) = nullptr;
  CObjectBase* (*createDeferredObject)(i32 recordId, i32 x, i32 y, i32 layer, u32 owner,
                                       i32 player) = nullptr;
  // 0 when the sequence or train has finished.
  i32 (*stepEffectSequence)(CObjectBase* sequence, CLevel* level) = nullptr;
  i32 (*stepTrain)(CObjectBase* train, CLevel* level) = nullptr;
  // The loading screen.
  void (*setLoadingText)(const CWideString& text) = nullptr;
  void (*beginLoadingProgress)(const u8 terrainSetId[16]) = nullptr;
  void (*advanceLoadingProgress)(i32 step) = nullptr;
  // One object line of a mission; 0 when it fails (the line is skipped).
  i32 (*parseObjectLine)(CLevel* level, const CNarrowString& line, u32 loadFlags) = nullptr;
  // Every live object without container in the level's blocks marks its footprint cells.
  void (*markFootprints)(CLevel* level) = nullptr;
  // The object lines of every object of the level, written as narrow strings.
  void (*writeObjectLines)(CLevel* level, CStream& stream) = nullptr;
  // The objects of level let go of their links into world, which is being removed.
  void (*releaseLinksToWorld)(CLevel* level, CLevel* world) = nullptr;
};

extern CLevelServices levelServices;

// The deferred creations, effect sequences, trains and timed signs of one tick.
void TickLevelLists(CLevel& level);
void AdvanceLevelLoading(i32 step);

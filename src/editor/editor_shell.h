// What the level editor asks of the game shell: the level and game starts, the player slots,
// the time of day, the placement of one object line, saving and leaving the editor. The
// shell serves it; while no one does, nothing starts, nothing is made and nothing is saved.
#pragma once

#include "core/service.h"
#include "platform/types.h"

class CGeneric;
class CGlobalPlayer;
class CLevel;

class IEditorShell {
 public:
  virtual ~IEditorShell() = default;
  // The editor's world replaced by an empty level of that size; null on failure (the shell
  // has then gone back to the front end).
  virtual CLevel* CreateEditorLevel(i32 width, i32 height) {
    (void)width, (void)height;
    return nullptr;
  }
  // The mission of that file id into world 0 (a null id fails); 1 on success.
  virtual i32 StartGameOnLevel(const u8 missionId[16]) {
    (void)missionId;
    return 0;
  }
  // The level file of that id as the editor's only world; 1 on success.
  virtual i32 OpenLevelInEditor(const u8 levelId[16]) {
    (void)levelId;
    return 0;
  }
  virtual CGlobalPlayer* CreateGlobalPlayer(i32 number, i32 race) {
    (void)number, (void)race;
    return nullptr;
  }
  virtual void DestroyGlobalPlayer(CGlobalPlayer* player) { (void)player; }
  // 0..255: midnight 0, morning 65, midday 128, evening 193.
  virtual void SetTimeOfDay(i32 value) { (void)value; }
  // One object line "x, y, direction, player, ... Record" with its state; null when refused.
  virtual CGeneric* PlaceEditorObjectWithState(const char* line) {
    (void)line;
    return nullptr;
  }
  // The level and mission of the current world under that name; 0 on failure.
  virtual i32 SaveEditorLevel(const char* name) {
    (void)name;
    return 0;
  }
  // The editor's End: back to the front end (value is the answer that ended it).
  virtual void RequestEnd(i32 value) { (void)value; }
  // The tick counter (the shortcuts' time of day sets it with the clock).
  virtual void SetTickCounter(u32 value) { (void)value; }
};
extern CServiceSlot<IEditorShell> editorShell;

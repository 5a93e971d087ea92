// The editor's process-wide state: the five-slot command queue, the flags word, the dirty
// rectangle of a drag, the level's file name and title and the terrain set in use. The
// layer switches are the surface painting's (terrain_analysis/surface_painting.h).
//
// The queue is filled on the main thread (input, dialogs, which run outside the frame
// semaphore) and emptied by the logic thread's tick, so it keeps a small lock of its own; a
// command crosses the lock once, and only the side that holds it touches its count.
#pragma once

#include "core/strings.h"
#include "gamedata/cell_maps.h"
#include "platform/types.h"

class COrder;

inline constexpr i32 kEditorQueueSlots = 5;

// Editor flag bits.
inline constexpr u32 kEditorHeightOverflow = 1u << 0;
inline constexpr u32 kEditorTextureTrash = 1u << 1;
inline constexpr u32 kEditorTunnelRock = 1u << 2;
inline constexpr u32 kEditorAwaitingAnswer = 1u << 3;
inline constexpr u32 kEditorTwoCornerPlacement = 1u << 4;
inline constexpr u32 kEditorFlagBit6 = 1u << 6;  // stored only: nothing reads it
inline constexpr u32 kEditorAutoTexture = 1u << 7;
inline constexpr u32 kEditorSingleCellBrush = 1u << 8;
inline constexpr u32 kEditorViewMargin = 1u << 9;
inline constexpr u32 kEditorViewChosen = 1u << 10;
inline constexpr u32 kEditorTunnelOverlay = 1u << 11;
inline constexpr u32 kEditorQuestionBits = 0xFu << 12;
inline constexpr u32 kEditorSaveTurnedSaveAs = 1u << 16;

struct CEditorGlobals {
  u32 flags = 0;
  CCellRect dirty{};
  CNarrowString levelFileName{};
  CWideString levelTitle{};
  i32 currentTerrainSet = 0;
  // The name-check and save-folder switches of the console.
  i32 showHiddenLevels = 0;
};
extern CEditorGlobals editorGlobals;

inline constexpr CCellRect kEmptyDirtyRect{1000, 1000, 0, 0};

// Puts the command into the first empty slot and answers 1 (the queue takes the caller's
// reference); 0 with a trace line when all five are taken (the caller still owns it).
i32 PostEditorCommand(COrder* command);
// The first slot's command with its reference (null when empty); the others move forward.
COrder* TakeEditorCommand();
i32 CountEditorCommands();
// Releases every queued command.
void ClearEditorCommands();

// Before every game or editor start: empty queue, layer switches on, flags 0, terrain set 0,
// empty title and file name, dirty rectangle all 0.
void ResetEditorGlobals();

// Grows the dirty rectangle by r as a drag does (one cell more towards the origin), clamped
// to the world's rectangle.
void GrowDirtyRect(const CCellRect& r, const CCellRect& world);

// CEditorCommand: an editor command that carries more than its parameter word: an order,
// then a narrow string, a wide string and five 32-bit values (new level, level properties,
// open level, terrain generation). Every editor command is one of these records, from a
// pool of their own with its own lock: they are made on the main thread outside the frame
// semaphore and freed on the logic thread.
#pragma once

#include <cstddef>

#include "core/strings.h"
#include "objects/order.h"
#include "platform/types.h"

// The editor's command ids.
enum : u16 {
  kEditorCmdTrash = 304,
  kEditorCmdAutoTexture = 305,
  kEditorCmdFlag6 = 306,
  kEditorCmdLayerSwitch = 307,
  kEditorCmdToolMode = 308,
  kEditorCmdShape = 309,
  kEditorCmdNormalize = 328,
  kEditorCmdRange = 342,
  kEditorCmdValue = 343,
  kEditorCmdMoney = 344,
  kEditorCmdViewMargin = 348,
  kEditorCmdView = 349,
  kEditorCmdPlayers = 355,
  kEditorCmdNewLevel = 356,
  kEditorCmdOpenLevel = 357,
  kEditorCmdProperties = 358,
  kEditorCmdFinishTerrain = 359,
  kEditorCmdRoughen = 363,
  kEditorCmdInvert = 364,
  kEditorCmdTunnels = 367,
  kEditorCmdOrientation = 368,
  kEditorCmdPassiveHeight = 369,
  kEditorCmdSave = 370,
};

class CEditorCommand : public COrder {
 public:
  explicit CEditorCommand(u16 command) : COrder(command) {}
  // Null when the pool is exhausted.
  static void* operator new(size_t size) noexcept;
  static void operator delete(void* slot) noexcept;

  CNarrowString text{};
  CWideString title{};
  i32 values[5] = {};
  // The players dialog's block (355: 16 race choices, then the mask of slots to remove) and
  // whether a save (370) has a name: a 32-bit parameter word cannot hold the address of a
  // block on this host, so the record carries them.
  u32 playerBlock[17] = {};
  i32 hasName = 0;
};

// A command for the queue with only its parameter word; null when the pool is exhausted.
COrder* MakeEditorOrder(u16 command, u32 parameter);
// The records taken from the pool and not yet freed.
i32 LiveEditorCommands();

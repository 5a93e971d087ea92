// The editor's globals and its command queue.
#include "editor/editor_globals.h"

#include <algorithm>
#include <mutex>

#include "core/trace_log.h"
#include "objects/order.h"
#include "terrain_analysis/surface_painting.h"

// Keeps the waiting commands in a fixed array packed towards slot 0: posting fills the first empty
// slot and taking shifts the rest down, so commands leave in the order they came. The slots are
// touched only under queueLock; the other globals have no lock here. A reset empties the queue
// before it puts the globals back.
CEditorGlobals editorGlobals;

namespace {

std::mutex queueLock;
COrder* queueSlots[kEditorQueueSlots] = {};

}  // namespace

i32 PostEditorCommand(COrder* command) {
  if (!command) return 0;
  {
    std::lock_guard<std::mutex> hold(queueLock);
    for (COrder*& slot : queueSlots) {
      if (slot) continue;
      slot = command;
      return 1;
    }
  }
  // Written after the lock's scope has ended, so a slow trace does not hold up the other thread.
  WriteTraceLog("Editor command %u refused: the queue is full\n", u32(command->commandId));
  return 0;
}

COrder* TakeEditorCommand() {
  std::lock_guard<std::mutex> hold(queueLock);
  COrder* first = queueSlots[0];
  for (i32 i = 0; i + 1 < kEditorQueueSlots; ++i) queueSlots[i] = queueSlots[i + 1];
  queueSlots[kEditorQueueSlots - 1] = nullptr;
  return first;
}

i32 CountEditorCommands() {
  std::lock_guard<std::mutex> hold(queueLock);
  i32 count = 0;
  for (COrder* slot : queueSlots) count += slot ? 1 : 0;
  return count;
}

void ClearEditorCommands() {
  COrder* taken[kEditorQueueSlots] = {};
  {
    std::lock_guard<std::mutex> hold(queueLock);
    for (i32 i = 0; i < kEditorQueueSlots; ++i) {
      taken[i] = queueSlots[i];
      queueSlots[i] = nullptr;
    }
  }
  // Released once the lock is dropped: std::mutex cannot be taken twice by one thread, so nothing
  // that Release runs may find it held.
  for (COrder* command : taken)
    if (command) command->Release();
}

void ResetEditorGlobals() {
  ClearEditorCommands();
  for (u8& on : surfaceLayerSwitches.on) on = 1;
  editorGlobals.flags = 0;
  editorGlobals.currentTerrainSet = 0;
  editorGlobals.levelTitle = CWideString();
  editorGlobals.levelFileName = CNarrowString();
  editorGlobals.dirty = CCellRect{};
}

void GrowDirtyRect(const CCellRect& r, const CCellRect& world) {
  CCellRect& d = editorGlobals.dirty;
  // Growth must start from kEmptyDirtyRect: r.x0 = 10 then gives min(1000, 9) = 9, while a start
  // of 0 would stay 0.
  d.x0 = std::max(std::min(d.x0, r.x0 - 1), world.x0);
  d.y0 = std::max(std::min(d.y0, r.y0 - 1), world.y0);
  d.x1 = std::min(std::max(d.x1, r.x1), world.x1);
  d.y1 = std::min(std::max(d.y1, r.y1), world.y1);
}

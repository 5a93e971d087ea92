// The editor command records and their pool.
#include "editor/editor_command_record.h"

#include <mutex>

#include "core/fixed_pool.h"

namespace {

// Dialogs make commands outside the frame semaphore while the logic thread frees the ones it
// ran, so the pool has a lock of its own (and the game's order pool is left alone).
std::mutex poolLock;

CFixedPool& EditorCommandPool() {
  static CFixedPool& pool = MakeLastingPool(sizeof(CEditorCommand), false);
  return pool;
}

}  // namespace

void* CEditorCommand::operator new(size_t size) noexcept {
  std::lock_guard<std::mutex> hold(poolLock);
  return EditorCommandPool().Alloc(u32(size));
}

void CEditorCommand::operator delete(void* slot) noexcept {
  std::lock_guard<std::mutex> hold(poolLock);
  EditorCommandPool().Free(slot);
}

i32 LiveEditorCommands() {
  std::lock_guard<std::mutex> hold(poolLock);
  return EditorCommandPool().GetLiveCount();
}

COrder* MakeEditorOrder(u16 command, u32 parameter) {
  CEditorCommand* order = new CEditorCommand(command);
  if (order) order->parameter = parameter;
  return order;
}

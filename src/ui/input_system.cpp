// Placeholder input system: it keeps the started and acquired states.
#include "ui/input_system.h"

#include <atomic>

#include "core/call_log.h"

namespace {

std::atomic<bool> started{false};
std::atomic<bool> active{false};

}  // namespace

bool CInputSystem::Start() {
  calllog::Record("CInputSystem::Start");
  started.store(true);
  return true;
}

void CInputSystem::Stop() {
  calllog::Record("CInputSystem::Stop");
  started.store(false);
  active.store(false);
}

bool CInputSystem::IsStarted() { return started.load(); }

void SetInputActive(i32 on) {
  calllog::Record("SetInputActive");
  active.store(on != 0 && started.load());
}

bool IsInputActive() { return active.load(); }

void InitImeForWindow(platform::WindowHandle) { calllog::Record("InitImeForWindow"); }

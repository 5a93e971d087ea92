// Placeholder input system: it keeps the started and acquired states.
#include "ui/input_system.h"

#include <atomic>

namespace {

std::atomic<bool> started{false};
std::atomic<bool> active{false};

}  // namespace

CServiceSlot<IInputSystem> inputSystem("input system");

bool IInputSystem::Start() {
  started.store(true);
  return true;
}

void IInputSystem::Stop() {
  started.store(false);
  active.store(false);
}

void IInputSystem::SetInputActive(i32 on) { active.store(on != 0 && started.load()); }

void IInputSystem::InitImeForWindow(platform::WindowHandle) {}

bool IsInputStarted() { return started.load(); }
bool IsInputActive() { return active.load(); }

// Placeholder input system: it keeps the started and acquired states.
#include "ui/input_system.h"

#include <atomic>

#include "platform/keyboard.h"

namespace {

std::atomic<bool> started{false};
std::atomic<bool> active{false};

}  // namespace

CServiceSlot<IInputSystem> inputSystem("input system");

i32 MouseX8 = 0;
i32 MouseY8 = 0;

void ReadMousePosition() {
  const platform::MouseState mouse = platform::GetMouseState();
  MouseX8 = mouse.x * 8;
  MouseY8 = mouse.y * 8;
}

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

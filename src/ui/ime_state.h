// The input method's program-wide state: the main window has one input context at a time, so
// the composition, its flags and the active support object are one for the whole program.
#pragma once

#include "platform/types.h"
#include "platform/input_method.h"
#include "platform/window.h"

class CImeSupport;

struct ImeState {
  platform::WindowProc previousProc = nullptr;
  platform::WindowHandle window = 0;  // the main window: every context call names it
  platform::InputContext programContext = 0;
  platform::InputContext windowContext = 0;
  bool open = false;
  CImeSupport* active = nullptr;
  bool composing = false;
  bool candidatesOpen = false;
  bool compositionEnded = false;
  bool ready = true;
  bool nothingDeferred = true;
  // The composition, its attributes (one per character) and the result, each terminated.
  char16_t composition[512] = {};
  i32 compositionLength = 0;
  u8 attributes[512] = {};
  i32 attributeLength = 0;
  char16_t result[512] = {};
  i32 resultLength = 0;
};

ImeState& Ime();
// The open status of the main window's context, read and kept.
void ReadImeOpenStatus();
// The program context, made at the first use: the window's own is saved and lends its status.
void EnsureProgramContext();

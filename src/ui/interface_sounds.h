// What the interface framework asks of the sound system above it: playing the interface
// sound of a skin part's sound number (the skin set's sound table). Silent while no sound
// system serves it.
#pragma once

#include "core/service.h"
#include "core/strings.h"
#include "platform/types.h"

class IInterfaceSounds {
 public:
  virtual ~IInterfaceSounds() = default;
  // name: the sound table's entry for the number, "Interface\NAME.wav" on disk.
  virtual void PlayInterfaceSound(i32 number, const CNarrowString& name) {
    (void)number, (void)name;
  }
};
extern CServiceSlot<IInterfaceSounds> interfaceSounds;

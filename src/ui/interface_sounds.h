// What the interface framework asks of the sound system above it: playing the interface
// sound of a skin part's sound number (the skin set's sound table). Silent while no sound
// system serves it.
#pragma once

#include "core/base_objects.h"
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
  // The sound of a file name, counted for the caller (the typing sound of rich text), or
  // empty.
  virtual CRefPtr<CRefCounted> GetSoundByName(const CNarrowString& name) {
    (void)name;
    return {};
  }
};
extern CServiceSlot<IInterfaceSounds> interfaceSounds;

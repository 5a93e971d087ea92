// Children the panels make: the dialog that a control joins (or the window stack that a
// tooltip joins) takes over the reference the child was made with, and the panel's slot holds
// a reference of its own, so either may let it go first.
#pragma once

#include <type_traits>

#include "core/base_objects.h"
#include "ui/control.h"

// A new T made by create(T&), held by slot; null (and the slot empty) when create failed.
template <class T, class Create>
T* MakeChild(CRefPtr<T>& slot, Create create) {
  T* made = new T;
  if (!create(*made)) {
    if constexpr (std::is_base_of_v<CControl, T>) ReleaseFailedControl(made);
    else made->Release();
    slot.Release();
    return nullptr;
  }
  slot.Reset(made);
  return made;
}

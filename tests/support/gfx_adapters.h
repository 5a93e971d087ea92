// Adapters for the null graphics system's fixture: a name, a desktop and the listed modes.
#pragma once

#include <utility>
#include <vector>

#include "platform/gfx_null.h"

namespace testing_support {

inline platform::gfx::GfxAdapter NamedAdapter(const char* description,
                                              std::vector<platform::gfx::GfxDisplayMode> modes,
                                              platform::gfx::GfxDisplayMode desktop) {
  platform::gfx::GfxAdapter adapter;
  adapter.identifier.description = description;
  adapter.desktop = desktop;
  adapter.modes = std::move(modes);
  return adapter;
}

}  // namespace testing_support

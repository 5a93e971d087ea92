// Placeholder font list: no font is rasterised yet.
#include "ui/font_list.h"

#include <atomic>

#include "core/call_log.h"

namespace {

std::atomic<bool> loaded{false};

}  // namespace

bool LoadFontList() {
  calllog::Record("LoadFontList");
  loaded.store(true);
  return true;
}

void ReleaseFontList() {
  calllog::Record("ReleaseFontList");
  loaded.store(false);
}

bool IsFontListLoaded() { return loaded.load(); }

// Placeholder font list: no font is rasterised yet.
#include "ui/font_list.h"

#include <atomic>

namespace {

std::atomic<bool> loaded{false};

}  // namespace

CServiceSlot<IFontList> fontList("font list");

bool IFontList::LoadFontList() {
  loaded.store(true);
  return true;
}

void IFontList::ReleaseFontList() { loaded.store(false); }

bool IsFontListLoaded() { return loaded.load(); }

// The font list: fontconfig and FreeType started before the first skin set is read, and the
// interface's fonts freed with the window stack that draws with them.
#include "ui/font_list.h"

#include <atomic>

#include "core/trace_log.h"
#include "platform/font_raster.h"
#include "ui/ui_manager.h"

namespace {

std::atomic<bool> loaded{false};

}  // namespace

CServiceSlot<IFontList> fontList("font list");

bool IFontList::LoadFontList() {
  const bool started = platform::StartSystemFonts();
  if (!started) WriteTraceLog("The system's fonts cannot be read: the interface shows no text\n");
  loaded.store(started);
  return started;
}

void IFontList::ReleaseFontList() {
  CUIManager::Shutdown();
  loaded.store(false);
}

bool IsFontListLoaded() { return loaded.load(); }

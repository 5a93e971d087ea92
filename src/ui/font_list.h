// The UI framework's fonts: the system's font machinery started after the display is chosen,
// and the skin set's fonts (with their glyph pages, and the windows and skins that use them)
// released at shutdown.
#pragma once

#include "core/service.h"

// The bodies keep the loaded state that IsFontListLoaded answers.
class IFontList {
 public:
  virtual ~IFontList() = default;
  // false, with a trace line, when the system's fonts cannot be read.
  virtual bool LoadFontList();
  virtual void ReleaseFontList();
};
extern CServiceSlot<IFontList> fontList;

bool IsFontListLoaded();

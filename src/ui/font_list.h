// The UI framework's fonts, loaded after the display is chosen and released at shutdown.
#pragma once

#include "core/service.h"

// The bodies keep the loaded state that IsFontListLoaded answers.
class IFontList {
 public:
  virtual ~IFontList() = default;
  virtual bool LoadFontList();
  virtual void ReleaseFontList();
};
extern CServiceSlot<IFontList> fontList;

bool IsFontListLoaded();

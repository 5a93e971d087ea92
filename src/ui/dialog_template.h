// Dialog templates as the resource compiler lays them out (the classic and the extended
// form): the reader checks every offset, count and terminator against the resource's size,
// resolves item classes into the factory's class codes and cuts texts to what fits 259 bytes
// of the system code page. Rectangles stay in dialog units.
#pragma once

#include <vector>

#include "core/strings.h"
#include "platform/types.h"
#include "ui/display_item.h"

// Class codes of the factory: the predefined atoms, and the index of a known class name.
enum DialogClass : u32 {
  kClassTrackBar = 0,
  kClassProgress = 1,
  kClassTabControl = 2,
  kClassTexImage = 3,
  kClassVideo = 4,
  kClassAnimButton = 5,
  kClassButton = 0x80,
  kClassEdit = 0x81,
  kClassStatic = 0x82,
  kClassListBox = 0x83,
  kClassScrollBar = 0x84,
  kClassComboBox = 0x85,
};

struct DialogTemplateItem {
  u32 classCode = 0;
  UIRect rect;  // dialog units: (x, y, x + cx, y + cy)
  u32 style = 0, exStyle = 0;
  u32 id = 0;
  i32 ordinal = -1;  // a title given as an ordinal; its text is empty
  CWideString text;
};

struct DialogTemplate {
  bool extended = false;
  u32 style = 0;  // bit 0x20 cleared
  u32 exStyle = 0;
  UIRect rect;
  CWideString title;
  i32 slideEdge = -1;  // extended form: 0 top, 1 bottom, 2 left, 3 right; -1 chosen later
  std::vector<DialogTemplateItem> items;  // up to the failing item when the read fails
};

enum class TemplateResult : u32 {
  Ok,
  Truncated,     // an offset, count or text runs past the resource
  MenuOrClass,   // the template names a menu or a window class
  UnknownClass,  // an item's class name is none of the factory's
};

TemplateResult ReadDialogTemplate(const u8* data, u32 size, DialogTemplate* out);

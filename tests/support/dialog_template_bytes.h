// Dialog template bytes laid out from their field tables, in the classic and the extended
// form: what the resource compiler must write and what the template reader is tested on.
#pragma once

#include <string>
#include <vector>

#include "platform/types.h"

namespace testing_support {

struct TemplateItemFields {
  u32 helpId = 0;  // extended only
  u32 style = 0, exStyle = 0;
  i16 x = 0, y = 0, cx = 0, cy = 0;
  u32 id = 0;
  i32 classAtom = -1;     // 0x80..: 0xFFFF and the atom; -1: className
  std::u16string className;
  i32 titleOrdinal = -1;  // >= 0: 0xFFFF and the ordinal; -1: title
  std::u16string title;
  std::vector<u8> creationData;
};

struct TemplateFields {
  bool extended = true;
  u32 helpId = 0;
  u32 style = 0, exStyle = 0;
  i16 x = 0, y = 0, cx = 0, cy = 0;
  u16 menu = 0, windowClass = 0;  // words that must be 0
  std::u16string title;
  bool font = false;  // DS_SETFONT's description follows the title
  u16 pointSize = 8, weight = 0;
  u8 italic = 0, charset = 1;
  std::u16string face = u"MS Shell Dlg";
  std::vector<TemplateItemFields> items;
};

inline std::vector<u8> TemplateBytes(const TemplateFields& t) {
  std::vector<u8> out;
  auto put16 = [&out](u32 v) {
    out.push_back(u8(v));
    out.push_back(u8(v >> 8));
  };
  auto put32 = [&](u32 v) {
    put16(v & 0xFFFF);
    put16(v >> 16);
  };
  auto text = [&](const std::u16string& s) {
    for (char16_t c : s) put16(c);
    put16(0);
  };
  auto align = [&out] {
    while (out.size() % 4 != 0) out.push_back(0);
  };
  if (t.extended) {
    put16(1);
    put16(0xFFFF);
    put32(t.helpId);
    put32(t.exStyle);
    put32(t.style);
  } else {
    put32(t.style);
    put32(t.exStyle);
  }
  put16(u32(t.items.size()));
  for (i16 v : {t.x, t.y, t.cx, t.cy}) put16(u16(v));
  put16(t.menu);
  put16(t.windowClass);
  text(t.title);
  if (t.font) {
    put16(t.pointSize);
    if (t.extended) {
      put16(t.weight);
      out.push_back(t.italic);
      out.push_back(t.charset);
    }
    text(t.face);
  }
  for (const TemplateItemFields& item : t.items) {
    align();
    if (t.extended) {
      put32(item.helpId);
      put32(item.exStyle);
      put32(item.style);
    } else {
      put32(item.style);
      put32(item.exStyle);
    }
    for (i16 v : {item.x, item.y, item.cx, item.cy}) put16(u16(v));
    if (t.extended) put32(item.id);
    else put16(item.id);
    if (item.classAtom >= 0) {
      put16(0xFFFF);
      put16(u32(item.classAtom));
    } else {
      text(item.className);
    }
    if (item.titleOrdinal >= 0) {
      put16(0xFFFF);
      put16(u32(item.titleOrdinal));
    } else {
      text(item.title);
    }
    put16(u32(item.creationData.size()));
    if (!item.creationData.empty()) {
      if (t.extended) align();
      out.insert(out.end(), item.creationData.begin(), item.creationData.end());
    }
  }
  return out;
}

}  // namespace testing_support

// The template reader: a cursor that refuses every read past the end.
#include "ui/dialog_template.h"

#include "core/strings.h"

namespace {

// Includes the terminator, which leaves 259 bytes of text.
constexpr i32 kItemTextBytes = 260;
constexpr u32 kDialogLocalEdit = 0x20;
constexpr u32 kDialogSetFont = 0x40;

class Cursor {
 public:
  Cursor(const u8* d, u32 s) : data(d), size(s) {}
  bool U8(u8* v) {
    if (at + 1 > size) return false;
    *v = data[at++];
    return true;
  }
  bool U16(u16* v) {
    if (at + 2 > size) return false;
    *v = u16(data[at] | (data[at + 1] << 8));
    at += 2;
    return true;
  }
  bool U32(u32* v) {
    u16 low = 0, high = 0;
    // The low half comes first. A failure in the high half leaves the cursor two bytes further on,
    // so callers must give up after a failed read.
    if (!U16(&low) || !U16(&high)) return false;
    *v = u32(low) | (u32(high) << 16);
    return true;
  }
  bool I16(i32* v) {
    u16 raw = 0;
    if (!U16(&raw)) return false;
    *v = i16(raw);
    return true;
  }
  // A NUL-terminated UTF-16 text that ends inside the resource.
  bool Text(std::u16string* out) {
    out->clear();
    for (u16 c = 0;;) {
      if (!U16(&c)) return false;
      if (c == 0) return true;
      out->push_back(char16_t(c));
    }
  }
  // 0xFFFF and an ordinal, or a text.
  bool TextOrOrdinal(std::u16string* text, i32* ordinal) {
    u16 first = 0;
    // The first unit of a plain text is already its first character, so the cursor goes back here
    // before Text reads it again.
    const u32 start = at;
    if (!U16(&first)) return false;
    if (first == 0xFFFF) {
      u16 value = 0;
      if (!U16(&value)) return false;
      *ordinal = value;
      text->clear();
      return true;
    }
    at = start;
    *ordinal = -1;
    return Text(text);
  }
  bool Skip(u32 bytes) {
    // Compared with the bytes left rather than as at + bytes, which could wrap for a large count.
    // This relies on at never passing size.
    if (bytes > size - at) return false;
    at += bytes;
    return true;
  }
  // Counted from the start of the resource, not from a memory address: at 6 skips 2 bytes, at 8
  // skips none. It fails if the padding itself runs past the end.
  bool Align4() { return Skip((4 - at % 4) % 4); }

  const u8* data;
  u32 size;
  u32 at = 0;
};

// Through the code page and back, cut to what fits the 260-byte buffer.
CWideString ItemText(const std::u16string& text) {
  char narrow[kItemTextBytes] = {};
  WideToNarrow(text.c_str(), narrow, kItemTextBytes);
  char16_t wide[kItemTextBytes] = {};
  NarrowToWide(narrow, wide, kItemTextBytes);
  return CWideString(wide);
}

bool ClassOf(const std::u16string& name, u32* code) {
  // The position in this table is the class code, so the order must match kClassTrackBar (0) to
  // kClassAnimButton (5), and the loop bound must match the table's length.
  static const char16_t* const kNames[] = {u"msctls_trackbar32", u"msctls_progress32", u"SysTabControl32",
                                           u"Tex", u"Video", u"AnimButton"};
  for (u32 i = 0; i < 6; ++i) {
    if (CompareWideKey(name.c_str(), kNames[i])) {
      *code = i;
      return true;
    }
  }
  return false;
}

}  // namespace

TemplateResult ReadDialogTemplate(const u8* data, u32 size, DialogTemplate* out) {
  *out = DialogTemplate();
  Cursor cursor(data, size);
  u16 version = 0, signature = 0;
  // Makes the two reads below certain to succeed, which is why their results are not tested.
  if (size < 4) return TemplateResult::Truncated;
  cursor.U16(&version);
  cursor.U16(&signature);
  out->extended = signature == 0xFFFF;
  u16 count = 0;
  bool ok = true;
  if (out->extended) {
    u32 help = 0;
    ok = cursor.U32(&help) && cursor.U32(&out->exStyle) && cursor.U32(&out->style);
  } else {
    // In the classic form the four bytes just read were the style, so reading starts over.
    cursor.at = 0;
    ok = cursor.U32(&out->style) && cursor.U32(&out->exStyle);
  }
  i32 x = 0, y = 0, cx = 0, cy = 0;
  u32 menuAndClass = 0;
  ok = ok && cursor.U16(&count) && cursor.I16(&x) && cursor.I16(&y) && cursor.I16(&cx) && cursor.I16(&cy) &&
       cursor.U32(&menuAndClass);
  if (!ok) return TemplateResult::Truncated;
  out->style &= ~kDialogLocalEdit;
  out->rect = {x, y, x + cx, y + cy};
  // The menu and class fields are one word each, and zero in both means neither is named. The
  // style and rectangle are already filled in at this point, the title is not.
  if (menuAndClass != 0) return TemplateResult::MenuOrClass;
  std::u16string title;
  if (!cursor.Text(&title)) return TemplateResult::Truncated;
  out->title = CWideString(title.c_str());
  if (out->style & kDialogSetFont) {
    std::u16string face;
    u16 pointSize = 0;
    // The font is not kept; it is read only to bring the cursor to the first item. The extended
    // form has four more bytes between the point size and the face name.
    ok = cursor.U16(&pointSize) && (!out->extended || cursor.Skip(4)) && cursor.Text(&face);
    if (!ok) return TemplateResult::Truncated;
  }
  if (out->extended && (out->exStyle & 0x2000)) {
    // Bit 0x10 adds 1 and bit 0x10000 adds 2, so an exStyle of 0x12010 gives 3, the right edge.
    // Without bit 0x2000 the edge stays -1.
    out->slideEdge = ((out->exStyle & 0x10) ? 1 : 0) + ((out->exStyle & 0x10000) ? 2 : 0);
  }
  for (u32 n = 0; n < count; ++n) {
    DialogTemplateItem item;
    u32 help = 0, id = 0;
    u16 shortId = 0;
    if (!cursor.Align4()) return TemplateResult::Truncated;
    if (out->extended) {
      ok = cursor.U32(&help) && cursor.U32(&item.exStyle) && cursor.U32(&item.style);
    } else {
      ok = cursor.U32(&item.style) && cursor.U32(&item.exStyle);
      // Read to keep the cursor in step, then dropped: classic items carry no extended style.
      item.exStyle = 0;
    }
    ok = ok && cursor.I16(&x) && cursor.I16(&y) && cursor.I16(&cx) && cursor.I16(&cy);
    // The comma expression yields true whatever the id is, so a classic item with id 0 does not
    // count as a failed read.
    ok = ok && (out->extended ? cursor.U32(&id) : (cursor.U16(&shortId) && ((id = shortId), true)));
    if (!ok) return TemplateResult::Truncated;
    item.rect = {x, y, x + cx, y + cy};
    item.id = id & 0xFFFF;
    std::u16string className, text;
    i32 atom = -1;
    if (!cursor.TextOrOrdinal(&className, &atom)) return TemplateResult::Truncated;
    // An unknown class is only noted here and reported once the item has been read to its end, so
    // a cut-off item gives Truncated rather than UnknownClass.
    bool known = true;
    if (atom >= 0) {
      item.classCode = u32(atom);
    } else if (!ClassOf(className, &item.classCode)) {
      known = false;
    }
    if (!cursor.TextOrOrdinal(&text, &item.ordinal)) return TemplateResult::Truncated;
    u16 extra = 0;
    if (!cursor.U16(&extra)) return TemplateResult::Truncated;
    if (extra != 0 && (!(out->extended ? cursor.Align4() : true) || !cursor.Skip(extra))) return TemplateResult::Truncated;
    if (!known) return TemplateResult::UnknownClass;
    item.text = ItemText(text);
    out->items.push_back(item);
  }
  return TemplateResult::Ok;
}

// CDisplayList: how one element looks in one visual state, recorded once: the skin frame's
// quads, further image quads, the text's glyph quads grouped in lines, and a caret quad.
// Lists come from a fixed pool, are counted, and are replayed by the element every frame.
#pragma once

#include "core/base_objects.h"
#include "core/grow_array.h"
#include "core/ref_ptr_array.h"
#include "core/strings.h"
#include "ui/display_item.h"

class CUIElement;

// Owned pointers of arrays that are never part of a stream.
template <class T>
struct COwnedUnsavedTraits {
  static constexpr u32 kMinStreamBytes = 1;
  static void Construct(T**) {}
  static void Destroy(T** element) {
    delete *element;
    *element = nullptr;
  }
  static void Load(CStream& stream, T*&) { MarkStreamFailed(stream); }
  static void Save(CStream&, T* const&) {}
};

using CDisplayItemArray = CGrowArray<CDisplayItem*, COwnedUnsavedTraits<CDisplayItem>>;
using CLineIndexArray = CGrowArray<i32>;

class CDisplayList : public CRefCounted {
 public:
  CDisplayList() = default;
  ~CDisplayList() override;
  // From the lists' fixed pool; null when it is full.
  static void* operator new(size_t size) noexcept;
  static void operator delete(void* slot) noexcept;

  // Draws the list for the element's Render: frame, images, text, caret.
  void Replay(CUIElement& element, u32 renderFlags);
  // The glyph item after position `position` of line `line` in reading order, or null.
  CDisplayItem* FindLineItem(i32 line, i32 position) const;
  // Every item, clip range and the text top, as the element moves.
  void MoveBy(i32 dx, i32 dy);
  // Starts a new text line; glyph items added after it belong to it.
  void NewLine();
  // Adds an owned glyph item to the glyph items and, when lines were started, to the last line.
  void AddGlyph(CDisplayItem* item);

  i32 skinPartId = 0;
  CDisplayItemArray frameItems;
  u32 textFlags = 0;
  CWideString text;
  i32 textTop = 0;
  CGrowArray<u64, CUnsavedRecordTraits<u64>> editLineInfos;  // one word a line in edit mode (rich_text_render.h)
  u64 textState = 0;
  CDisplayItemArray imageItems;
  CDisplayItem* caretItem = nullptr;
  CGrowArray<CLineIndexArray*, COwnedUnsavedTraits<CLineIndexArray>> lines;
  CDisplayItemArray glyphItems;
  CRefPtrArray<CTexture> textureReferences;
};

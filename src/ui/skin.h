// Skins: the frame styles every window and control is drawn with. A skin holds its parts by
// part id; a part holds nine textured pieces (centre, four edges, four corners) and a
// property block (font number, sound number, then id-sorted records such as the text colour).
// Part 0 is every skin's reference part: geometry and fixed sizes use its pieces.
#pragma once

#include "core/base_objects.h"
#include "core/grow_array.h"
#include "core/hash_map.h"
#include "platform/types.h"
#include "ui/display_item.h"

class CStream;
class CTexture;
class CUIFont;

// Pieces in the order of every piece array.
enum SkinPiece : i32 {
  kPieceCentre = 0,
  kPieceTop = 1,
  kPieceBottom = 2,
  kPieceLeft = 3,
  kPieceRight = 4,
  kPieceTopLeft = 5,
  kPieceTopRight = 6,
  kPieceBottomLeft = 7,
  kPieceBottomRight = 8,
  kPieceCount = 9,
};

enum SkinFlag : u32 {
  kSkinFixedWidth = 0x1,
  kSkinFixedHeight = 0x2,
  kSkinFixedWidthInForce = 0x4,
  kSkinFixedHeightInForce = 0x8,
  kSkinScaleEdges = 0x100,   // pieces 1-8 follow the screen scale
  kSkinScaleCentre = 0x200,  // piece 0 follows the screen scale
};

enum SkinProperty : u32 {
  kPropertyTextColour = 0,
  kPropertySelectionSkin = 1,
  kPropertyCompanionSkins = 2,
  kPropertySlideTable = 3,  // part 0 of a sliding dialog's skin: N, then N + 1 percentages
};

class CSkinPart : public CRefCounted {
 public:
  ~CSkinPart() override;
  // The first value word of the property with that id, or null (no block, no such id). The
  // walk stops at the block's end as well as at its terminator.
  const u32* FindProperty(u32 id) const;
  // The values of that property, counted up to the block's end (0 when it has none).
  u32 PropertyValueCount(u32 id) const;
  // Word 0 of the block (negative: none), and word 1.
  i32 GetFontNumber() const;
  i32 GetSoundNumber() const;
  // Property 0's first word, or opaque white.
  u32 GetTextColour() const;

  u32* properties = nullptr;  // owned; the loaded words and a terminator 0xFFFFFFFF
  u32 propertyCount = 0;      // words including the terminator
  UIRect source[kPieceCount];
  UIRect destination[kPieceCount];
  i32 pieceTexture[kPieceCount] = {-1, -1, -1, -1, -1, -1, -1, -1, -1};
};

class CSkin {
 public:
  CSkin() = default;
  virtual ~CSkin() = default;
  CSkin(const CSkin&) = delete;
  CSkin& operator=(const CSkin&) = delete;

  // One skin record of a skin set file of that version; true while the stream is good.
  bool Load(CStream& stream, u32 version, u32 globalFlags);
  // Only the low 16 bits of a part id count.
  CSkinPart* GetPart(i32 partId) const;
  // Frame rectangle piece (0..8) of the part, or null without that part (skin_lookups.cpp).
  const UIRect* GetPartFrame(i32 partId, i32 piece) const;
  // The font of a part's property block in the font table, or null.
  CUIFont* GetPartFont(i32 partId) const;
  const u32* FindPartProperty(i32 partId, u32 id) const;
  // The sound number of a part (an entry of the interface sound table), -1 for a missing part
  // or one without a sound.
  i32 GetPartSound(i32 partId) const;

  u32 flags = 0;
  float scale = 1.0f;
  i32 fixedWidth = 0;   // > 0: the width every element of the skin must have
  i32 fixedHeight = 0;
  CMapWordToRef<CSkinPart> parts;
};

// A part's frame insets (destination sizes): left, top, right, bottom.
UIRect SkinPartInsets(const CSkinPart& part);

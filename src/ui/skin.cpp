// Skin records: parts with their property blocks and pieces scaled to the screen, and the
// fixed sizes that follow from part 0.
#include "ui/skin.h"

#include "core/memory.h"
#include "core/stream.h"
#include "ui/skin_set.h"

namespace {

// Reads a skin record and answers lookups in it. Load takes the flags and scale, then parts until
// a negative id; ReadPart fills each part's property block and scales its nine pieces,
// EqualiseWithPartZero aligns them with part 0, and the fixed sizes are worked out last. Screen
// scale is applied at loading, so UIScaleX and UIScaleY must be set before it. The lookups go
// through GetPart and treat a missing part as having no properties.
constexpr u32 kPropertyTerminator = 0xFFFFFFFFu;
constexpr u32 kSkinPartBuckets = 17;

// A scaled size beyond any screen: a skin's own scale comes from its file.
constexpr float kMaxScaledSize = 1 << 20;

// Values beyond any screen (or no number at all) are held to its limits, where the conversion
// would be undefined.
float HeldToScreen(float value) {
  // The negated comparison also catches NaN, which compares false with everything; it becomes 0,
  // while -2000000 is held at -1048576.
  if (!(value > -kMaxScaledSize)) return value != value ? 0.0f : -kMaxScaledSize;
  return value > kMaxScaledSize ? kMaxScaledSize : value;
}

// Truncates, then adds one when the remainder is at least one half.
i32 RoundHalfUp(float value) {
  value = HeldToScreen(value);
  // The conversion cuts toward zero, so 2.5 gives 3 and 2.4 gives 2, but a negative remainder
  // never reaches one half: -1.7 gives -1.
  const i32 whole = i32(value);
  return value - float(whole) >= 0.5f ? whole + 1 : whole;
}

bool ReadPart(CStream& stream, CSkinPart& part, float xFactor[2], float yFactor[2]) {
  u8 count = 0;
  stream.ReadU8(count);
  if (count != 0) {
    part.propertyCount = u32(count) + 1;
    part.properties = static_cast<u32*>(AllocateZeroed(sizeof(u32) * part.propertyCount));
    for (u32 i = 0; i < count; ++i) stream.ReadU32(part.properties[i]);
    part.properties[count] = kPropertyTerminator;
  }
  for (i32 piece = 0; piece < kPieceCount; ++piece) {
    i16 values[5] = {};
    for (i16& value : values) stream.ReadI16(value);
    part.pieceTexture[piece] = values[0];
    part.source[piece] = {values[1], values[2], values[3], values[4]};
    const i32 axis = piece == kPieceCentre ? 0 : 1;
    const UIRect& s = part.source[piece];
    // The edges are rounded, not the sizes, so equal pieces can differ by a pixel: at a factor of
    // 1.5, 0 to 5 becomes 0 to 8, but 5 to 10 becomes 8 to 15. EqualiseWithPartZero evens this
    // out.
    part.destination[piece] = {RoundHalfUp(float(s.left) * xFactor[axis]), RoundHalfUp(float(s.top) * yFactor[axis]),
                               RoundHalfUp(float(s.right) * xFactor[axis]),
                               RoundHalfUp(float(s.bottom) * yFactor[axis])};
  }
  return stream.IsGood();
}

// Pieces of the size of part 0's keep part 0's rounding, so states never differ by a pixel.
void EqualiseWithPartZero(CSkinPart& part, const CSkinPart& zero) {
  for (i32 piece = 0; piece < kPieceCount; ++piece) {
    const UIRect& s = part.source[piece];
    const UIRect& s0 = zero.source[piece];
    UIRect& d = part.destination[piece];
    const UIRect& d0 = zero.destination[piece];
    if (s.Width() == s0.Width() && d.Width() != d0.Width()) d.right = d.left + d0.Width();
    if (s.Height() == s0.Height() && d.Height() != d0.Height()) d.bottom = d.top + d0.Height();
  }
}

}  // namespace

CSkinPart::~CSkinPart() { FreeAllocated(properties); }

const u32* CSkinPart::FindProperty(u32 id) const {
  if (properties == nullptr) return nullptr;
  // Words 0 and 1 are the font and sound numbers; records start at word 2. A header holds the id
  // in its high half and the count of value words in its low half: 0x00020003 is property 2 with
  // three values, and the next header follows four words on. Ids must ascend, since a larger one
  // ends the search.
  u32 at = 2;
  while (at < propertyCount) {
    const u32 header = properties[at];
    const u32 recordId = header >> 16;
    if (header == kPropertyTerminator || recordId > id) return nullptr;
    if (recordId == id) return at + 1 < propertyCount ? properties + at + 1 : nullptr;
    at += 1 + (header & 0xFFFF);
  }
  return nullptr;
}

u32 CSkinPart::PropertyValueCount(u32 id) const {
  const u32* values = FindProperty(id);
  if (values == nullptr) return 0;
  // The word before the values is their header. In a block of 8 words with values from word 3, a
  // declared count of 10 is cut to 8 - 1 - 3 = 4.
  const u32 declared = values[-1] & 0xFFFF;
  // The block's last word is its terminator, never a value.
  const u32 inBlock = propertyCount - 1 - u32(values - properties);
  return declared < inBlock ? declared : inBlock;
}

i32 CSkinPart::GetFontNumber() const { return properties != nullptr && propertyCount > 1 ? i32(properties[0]) : -1; }

// In a block of two words, word 1 is already the terminator, so a sound number needs a third.
i32 CSkinPart::GetSoundNumber() const { return properties != nullptr && propertyCount > 2 ? i32(properties[1]) : -1; }

u32 CSkinPart::GetTextColour() const {
  const u32* colour = FindProperty(kPropertyTextColour);
  return colour != nullptr ? *colour : 0xFFFFFFFFu;
}

UIRect SkinPartInsets(const CSkinPart& part) {
  return {part.destination[kPieceLeft].Width(), part.destination[kPieceTop].Height(),
          part.destination[kPieceRight].Width(), part.destination[kPieceBottom].Height()};
}

CSkinPart* CSkin::GetPart(i32 partId) const {
  if (!parts.HasBuckets()) return nullptr;
  // The local reference ends with this call, so the caller gets an uncounted pointer that is good
  // as long as the map keeps the part.
  CRefPtr<CSkinPart> part;
  return parts.Lookup(u16(partId), part) ? part.Get() : nullptr;
}

CUIFont* CSkin::GetPartFont(i32 partId) const {
  const CSkinPart* part = GetPart(partId);
  return part != nullptr ? GetFont(part->GetFontNumber()) : nullptr;
}

const u32* CSkin::FindPartProperty(i32 partId, u32 id) const {
  const CSkinPart* part = GetPart(partId);
  return part != nullptr ? part->FindProperty(id) : nullptr;
}

i32 CSkin::GetPartSound(i32 partId) const {
  const CSkinPart* part = GetPart(partId);
  return part != nullptr ? part->GetSoundNumber() : -1;
}

bool CSkin::Load(CStream& stream, u32 version, u32 globalFlags) {
  stream.ReadU32(flags);
  flags |= globalFlags;
  scale = 1.0f;
  if (version >= 2) stream.ReadFloat(scale);
  if (!parts.HasBuckets()) parts.SetBucketCount(kSkinPartBuckets);
  // Index 0 serves the centre, index 1 the other eight pieces. With a skin scale of 2, UIScaleX of
  // 1.5 and the edge flag alone, the centre gets 2 and the edges 3.
  float xFactor[2] = {scale, scale}, yFactor[2] = {scale, scale};
  if (flags & kSkinScaleCentre) xFactor[0] *= UIScaleX, yFactor[0] *= UIScaleY;
  if (flags & kSkinScaleEdges) xFactor[1] *= UIScaleX, yFactor[1] *= UIScaleY;
  const bool scaled = (flags & (kSkinScaleCentre | kSkinScaleEdges)) != 0 || scale != 1.0f;
  while (stream.IsGood()) {
    i16 partId = -1;
    stream.ReadI16(partId);
    if (!stream.IsGood() || partId < 0) break;
    CRefPtr<CSkinPart> part;
    part.Attach(new CSkinPart);
    if (!ReadPart(stream, *part, xFactor, yFactor)) break;
    // Part 0 has to come first in the record: parts read before it keep their own rounding.
    const CSkinPart* zero = GetPart(0);
    if (scaled && partId != 0 && zero != nullptr) EqualiseWithPartZero(*part, *zero);
    parts.SetAt(u16(partId), part);
  }
  if (const CSkinPart* zero = GetPart(0)) {
    const UIRect insets = SkinPartInsets(*zero);
    const i32 frameWidth = insets.left + insets.right;
    const i32 frameHeight = insets.top + insets.bottom;
    if (flags & kSkinFixedWidth) {
      // The centre follows the screen scale here even without kSkinScaleCentre, and is truncated.
      // Frame widths of 3 and 3 around a centre of 10 at UIScaleX 1.5 give 21; without the flag
      // the result is -6, which marks the width as free.
      fixedWidth = frameWidth + i32(HeldToScreen(float(zero->source[kPieceCentre].Width()) * scale * UIScaleX));
      flags |= kSkinFixedWidthInForce;
    } else {
      fixedWidth = -frameWidth;
    }
    if (flags & kSkinFixedHeight) {
      fixedHeight = frameHeight + i32(HeldToScreen(float(zero->source[kPieceCentre].Height()) * scale * UIScaleY));
      flags |= kSkinFixedHeightInForce;
    } else {
      fixedHeight = -frameHeight;
    }
  }
  return stream.IsGood();
}

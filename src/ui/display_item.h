// CDisplayItem: one recorded interface quad in screen pixels, with its texture coordinates,
// vertex colour and the timing the interface gives text and images: an appear tick, a blink
// window inside a blink cycle and texture animation. Items come from a fixed pool of their
// own size; drawing one only replays what was recorded.
#pragma once

#include "core/base_objects.h"
#include "platform/types.h"
#include "platform/window.h"
#include "render/texture_cache.h"

struct UIRect {
  i32 left = 0, top = 0, right = 0, bottom = 0;
  i32 Width() const { return right - left; }
  i32 Height() const { return bottom - top; }
  bool Contains(i32 x, i32 y) const { return left <= x && x < right && top <= y && y < bottom; }
  bool operator==(const UIRect&) const = default;
};

// Frame word bits.
enum : u16 {
  kItemFrameCodeMask = 0x1FFF,
  kItemAlphaBlend = 0x2000,
  kItemBlinkHidden = 0x4000,
  kItemPointFilter = 0x8000,
};
// Animation word bits.
enum : u32 {
  kItemAnimated = 0x10000000,
  kItemAnimationRepeat = 0x20000000,
  kItemAnimationPingPong = 0x40000000,
};
// Render flags of Draw and of element rendering.
enum : u32 { kRenderNearDepth = 0x1, kRenderOnTop = 0x2 };

class CDisplayItem {
 public:
  explicit CDisplayItem(const UIRect& rect);
  ~CDisplayItem();
  CDisplayItem(const CDisplayItem&) = delete;
  CDisplayItem& operator=(const CDisplayItem&) = delete;
  // From the items' fixed pool; null when it is full.
  static void* operator new(size_t size) noexcept;
  static void operator delete(void* slot) noexcept;

  // New items sharing the look of item (one more reference on its texture); cuts, appear
  // tick, animation and clip range start afresh. Null when the pool is full.
  static CDisplayItem* Copy(const CDisplayItem& item);
  static CDisplayItem* CopyWithColour(const CDisplayItem& item, u32 colour);

  // blinkPeriod 0: no blinking; blinkOnLength 0: visible for one period of the cycle.
  i32 SetTexture(const float coordinates[4], CTexture* texture, u32 frameCode, u32 colour, u32 blinkPeriod,
                 bool pointFilter, bool alphaBlend, u32 blinkStart, u32 blinkOnLength, u32 appearTick);

  void Draw(u32 renderFlags);
  // Draws the clip range shifted by offset; 0 (nothing drawn) while the item has not appeared.
  i32 DrawClipped(i32 offset, u32 renderFlags);
  // Whether the blink window shows the item at this tick.
  bool IsBlinkVisible(u32 tick) const;
  void MoveBy(i32 dx, i32 dy);

  CRefPtr<CTexture> texture;
  UIRect rect;
  float uv[4] = {};  // left u, top v, right u, bottom v
  float topCut = 0.0f, bottomCut = 0.0f;
  u32 colour = 0;  // A8R8G8B8
  u16 frameWord = 0;
  u16 blinkCycle = 0;
  u16 blinkStart = 0, blinkEnd = 0;
  u32 appearTick = 0;
  u32 animationWord = 0;
  u32 animationStartTick = 0;
  i8 animationDirection = 0;
  CRefPtr<CRefCounted> sound;  // the typing sound of the character it shows
  i32 clipTop = 0, clipBottom = 0;

 private:
  void DrawQuad(float top, float bottom, float topV, float bottomV, u32 renderFlags);
  void StepAnimation(u32 tick);
};

// The drawing offset every interface quad is shifted by: the UI manager sets it from its own
// offset at the start of each frame.
extern i32 CurrentDrawOffset[2];

// Colours of interface quads are A8R8G8B8; the quad call takes the red and blue bytes the
// other way round.
u32 SwapRedBlue(u32 colour);

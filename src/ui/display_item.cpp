// Display items: the pool, the blink window and texture animation, and the one quad call.
#include "ui/display_item.h"

#include "core/fixed_pool.h"
#include "render/interface_render_state.h"
#include "render/render_device.h"
#include "render/render_driver.h"
#include "ui/ui_clock.h"

i32 CurrentDrawOffset[2] = {0, 0};

namespace {

CFixedPool& ItemPool() {
  // Made on first use, so it does not depend on the order in which global objects are constructed.
  static CFixedPool& pool = MakeLastingPool(sizeof(CDisplayItem), true);
  return pool;
}

}  // namespace

// Alpha and green stay in place: 0x80112233 becomes 0x80332211. Applying it twice gives the first
// value back.
u32 SwapRedBlue(u32 colour) {
  return (colour & 0xFF00FF00u) | ((colour & 0xFF) << 16) | ((colour >> 16) & 0xFF);
}

// Because this is noexcept, a null from the pool makes the new expression yield null without
// running the constructor. Callers must test the result, as CopyWithColour does.
void* CDisplayItem::operator new(size_t size) noexcept { return ItemPool().Alloc(u32(size)); }
void CDisplayItem::operator delete(void* slot) noexcept { ItemPool().Free(slot); }

CDisplayItem::CDisplayItem(const UIRect& r) : rect(r), clipTop(r.top), clipBottom(r.bottom) {}

CDisplayItem::~CDisplayItem() = default;

CDisplayItem* CDisplayItem::Copy(const CDisplayItem& item) { return CopyWithColour(item, item.colour); }

CDisplayItem* CDisplayItem::CopyWithColour(const CDisplayItem& item, u32 newColour) {
  // The constructor sets the clip range to the full rectangle; the fields not assigned below keep
  // their defaults, so the copy appears at once and is not animated.
  CDisplayItem* copy = new CDisplayItem(item.rect);
  if (copy == nullptr) return nullptr;
  copy->texture = item.texture;
  copy->colour = newColour;
  copy->frameWord = item.frameWord;
  copy->blinkCycle = item.blinkCycle;
  copy->blinkStart = item.blinkStart;
  copy->blinkEnd = item.blinkEnd;
  for (i32 i = 0; i < 4; ++i) copy->uv[i] = item.uv[i];
  return copy;
}

i32 CDisplayItem::SetTexture(const float coordinates[4], CTexture* newTexture, u32 frameCode, u32 newColour,
                             u32 blinkPeriod, bool pointFilter, bool alphaBlend, u32 start, u32 onLength,
                             u32 appear) {
  for (i32 i = 0; i < 4; ++i) uv[i] = coordinates[i];
  texture.Reset(newTexture);
  // The whole word is rebuilt, which also clears the blink-hidden bit until the next draw sets it
  // again.
  frameWord = u16((frameCode & kItemFrameCodeMask) | (pointFilter ? kItemPointFilter : 0) |
                  (alphaBlend ? kItemAlphaBlend : 0));
  colour = newColour;
  // The cycle is an on and an off period together. It is kept in 16 bits, so a period must stay
  // below 32768.
  blinkCycle = u16(2 * blinkPeriod);
  blinkStart = u16(start);
  // The end is taken modulo the cycle and may land before the start. With period 500, start 600
  // and no on-length, the cycle is 1000 and the end is 1100 % 1000 = 100.
  blinkEnd = blinkCycle == 0 ? 0 : u16((start + (onLength != 0 ? onLength : blinkPeriod)) % blinkCycle);
  appearTick = appear;
  clipTop = rect.top;
  clipBottom = rect.bottom;
  animationWord = 0;
  sound.Reset(nullptr);
  return 1;
}

// A start below the end is a plain window; a start above it wraps round the cycle, so 600 and 100
// show the item from 600 up and below 100. Equal ends are an empty window.
bool CDisplayItem::IsBlinkVisible(u32 tick) const {
  if (blinkCycle == 0) return true;
  const u32 r = tick % blinkCycle;
  if (blinkStart < blinkEnd) return blinkStart <= r && r < blinkEnd;
  if (blinkStart > blinkEnd) return r >= blinkStart || r < blinkEnd;
  return false;
}

// The clip range is in the same screen coordinates as the rectangle and must move with it, or
// DrawClipped would draw at the old place.
void CDisplayItem::MoveBy(i32 dx, i32 dy) {
  rect.left += dx, rect.right += dx;
  rect.top += dy, rect.bottom += dy;
  clipTop += dy, clipBottom += dy;
}

// The low 16 bits of the animation word are the ticks per frame, bits 16 to 27 the current frame.
// With 4 ticks per frame and a start at 100, draws at ticks 103 and 107 step.
void CDisplayItem::StepAnimation(u32 tick) {
  const u32 perFrame = animationWord & 0xFFFF;
  if (perFrame == 0) return;
  u32 frame = (animationWord >> 16) & 0xFFF;
  if ((tick - animationStartTick) % perFrame == perFrame - 1) {
    if (i32(frame) == texture->images.GetSize()) {
      if (animationWord & kItemAnimationPingPong) animationDirection = -1;
      else animationDirection = (animationWord & kItemAnimationRepeat) ? 1 : 0;
    }
    if (frame == 0) animationDirection = 1;
    // The direction is added in 12-bit arithmetic, so -1 takes frame 5 to 4.
    frame = (frame + u32(i32(animationDirection))) & 0xFFF;
    animationWord = (animationWord & ~0x0FFF0000u) | (frame << 16);
  }
}

// Shared by Draw and DrawClipped: they choose the vertical extent and its texture range, while the
// horizontal extent comes from the rectangle. The driver's entries may be null, so each is tested
// before its call.
void CDisplayItem::DrawQuad(float top, float bottom, float topV, float bottomV, u32 renderFlags) {
  const u32 tick = UITickCount.load();
  if (animationWord & kItemAnimated) {
    // Bound before the step, so a new frame number shows from the next draw on.
    texture->Bind((animationWord >> 16) & 0xFFF, 0x1000);
    StepAnimation(tick);
  } else {
    texture->Bind(frameWord & kItemFrameCodeMask, 0x1000);
  }
  if ((frameWord & kItemAlphaBlend) && RenderDriver.RenderSetAlphaBlend) RenderDriver.RenderSetAlphaBlend();
  const bool point = (frameWord & kItemPointFilter) != 0;
  if (RenderDriver.RenderSetFiltering) RenderDriver.RenderSetFiltering(point ? 0 : 1);
  const float* offsets = point ? InterfaceRenderState.pointOffsets : InterfaceRenderState.linearOffsets;
  const float dx = float(CurrentDrawOffset[0]), dy = float(CurrentDrawOffset[1]);
  // The first offset moves the left and top edges, the second the right and bottom ones; the pair
  // depends on the filtering chosen above.
  const float x0 = float(rect.left) + dx + offsets[0], x1 = float(rect.right) + dx + offsets[1];
  const float y0 = top + dy + offsets[0], y1 = bottom + dy + offsets[1];
  const bool always = InterfaceRenderState.alwaysDepthAvailable != 0;
  float depth = always ? 0.001f : 0.5f;
  if (renderFlags & kRenderOnTop) {
    depth = InterfaceRenderState.farDepth - 0.001f;
    if (always) {
      if (RenderDriver.RenderSetDepthFunc) RenderDriver.RenderSetDepthFunc(0);
    } else if (RenderDriver.RenderUnbindTexture) {
      RenderDriver.RenderUnbindTexture(nullptr);
    }
  } else if (renderFlags & kRenderNearDepth) {
    depth = 0.0005f;
  }
  if (RenderDriver.RenderDrawQuad) {
    RenderDriver.RenderDrawQuad(x0, x1, y0, y1, uv[0], uv[2], topV, bottomV, SwapRedBlue(colour), depth);
  }
  // The depth function and blending set for this quad are put back, so they do not carry over to
  // the next one.
  if ((renderFlags & kRenderOnTop) && always && RenderDriver.RenderSetDepthFunc) RenderDriver.RenderSetDepthFunc(1);
  if ((frameWord & kItemAlphaBlend) && RenderDriver.RenderDisableBlend) RenderDriver.RenderDisableBlend();
}

void CDisplayItem::Draw(u32 renderFlags) {
  const u32 tick = UITickCount.load();
  if (appearTick > tick) return;
  // Worked out again on each draw, so the hidden bit reflects the tick of the latest draw that got
  // past the appear test.
  if (IsBlinkVisible(tick)) frameWord &= u16(~kItemBlinkHidden);
  else frameWord |= kItemBlinkHidden;
  if (!texture || (frameWord & kItemBlinkHidden)) return;
  DrawQuad(float(rect.top), float(rect.bottom), uv[1], uv[3], renderFlags);
}

i32 CDisplayItem::DrawClipped(i32 offset, u32 renderFlags) {
  const u32 tick = UITickCount.load();
  // Tested before the clip range, so a character that is still to come returns 0 even when it is
  // scrolled out of view. Replay takes that 0 as the point where typing has got to.
  if (appearTick > tick) return 0;
  if (clipBottom <= clipTop) return 1;
  if (IsBlinkVisible(tick)) frameWord &= u16(~kItemBlinkHidden);
  else frameWord |= kItemBlinkHidden;
  if (!texture || (frameWord & kItemBlinkHidden)) return 1;
  // The cuts are in texture coordinates and belong to the clip range, so the visible part keeps
  // its scale instead of being squeezed.
  DrawQuad(float(clipTop + offset), float(clipBottom + offset), uv[1] + topCut, uv[3] - bottomCut, renderFlags);
  return 1;
}

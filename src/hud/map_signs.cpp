// The map signs over the mini-map: the entries kept in step with the level, their places in
// the window, their animation and their drawing.
#include "hud/map_signs.h"

#include <algorithm>

#include "gamedata/level.h"
#include "hud/map_window.h"
#include "hud/minimap.h"
#include "render/interface_render_state.h"
#include "render/render_driver.h"
#include "render/texture_cache.h"
#include "ui/dialog.h"
#include "ui/display_item.h"
#include "ui/skin_set.h"
#include "ui/ui_clock.h"

namespace {

// Keeps one entry, and where it is in view one control, for each map sign on the level's shown
// layer. SyncSigns compares the entries with the level, adds and places new ones, drops those no
// longer found and moves the animation on. PlaceSign works out a sign's rectangle and its visible
// part, and SetFrame turns these and the frame number into the texture coordinates that Render
// draws with. The entries stay sorted by sign number, which the search in SyncSigns depends on.
constexpr u32 kSignStyle = 0x90000000;

// Of the sign image's values: the hot spot, the back-and-forth switch and the frame time.
enum : i32 { kSignHotSpotX = 0, kSignHotSpotY = 1, kSignBackAndForth = 2, kSignFrameTime = 3 };

// A kind outside the texture's images falls back to image 0; null means there is no image at all.
CTextureImage* SignImage(CTexture* texture, i32 kind) {
  if (texture == nullptr || texture->images.GetSize() == 0) return nullptr;
  return texture->images[kind >= 0 && kind < texture->images.GetSize() ? kind : 0];
}

void RemoveControl(CDialog* parent, CMapSignEntry& entry) {
  if (!entry.control) return;
  // The parent lets go of the child first, while the entry's own reference still holds the
  // control.
  if (parent != nullptr) parent->RemoveChild(entry.control.Get());
  entry.control.Release();
}

}  // namespace

i32 MapSignFrame(i32 counter, i32 frameTime, bool backAndForth, i32* nextCounter) {
  // A frame time of 0 counts as 1, which avoids dividing by zero.
  const i32 s = counter / std::max(1, frameTime);
  static constexpr i32 kBack[6] = {0, 1, 2, 3, 2, 1};
  // With frame time 10 and back-and-forth on, counter 35 gives step 3 and frame 3, 45 gives frame
  // 2, and 60 is past the sixth step. The run then restarts with frame 0 and the counter goes to
  // 1, because this call already used up count 0.
  if (s < (backAndForth ? 6 : 4)) {
    *nextCounter = counter + 1;
    return backAndForth ? kBack[s] : s;
  }
  *nextCounter = 1;
  return 0;
}

CMapSignControl::~CMapSignControl() { texture.Release(); }

void CMapSignControl::SetFrame(i32 newFrame) {
  frame = newFrame;
  // A hidden sign only remembers its frame; the coordinates are not worked out until SetFrame is
  // called while it is visible.
  if (!visible) return;
  CTextureImage* img = SignImage(texture.Get(), image);
  const float iw = img != nullptr ? float(std::max(1u, img->width)) : 1.0f;
  const float ih = img != nullptr ? float(std::max(1u, img->height)) : 1.0f;
  const float ox = UITexelOffsets.linearStart * 32.0f / iw, oy = UITexelOffsets.linearStart * 32.0f / ih;
  // The image holds four frames in two columns and two rows, so frame 3 is the lower right
  // quarter.
  const float c = float(frame % 2), r = float(frame / 2);
  const float w = float(std::max(1, rect.Width())), h = float(std::max(1, rect.Height()));
  // The cut-off share of the rectangle is cut off the frame as well, so a sign at the window's
  // edge is cropped and not squeezed. Frame 1 with its left half hidden starts at (0.5 + 1) * 0.5
  // = 0.75, before the texel offset.
  uLeft = (float(clip.left - rect.left) / w + c) * 0.5f + ox;
  uRight = (c + 1.0f) * 0.5f - (float(rect.right - clip.right) / w) * 0.5f + ox;
  vTop = (float(clip.top - rect.top) / h + r) * 0.5f + oy;
  vBottom = (r + 1.0f) * 0.5f - (float(rect.bottom - clip.bottom) / h) * 0.5f + oy;
}

void CMapSignControl::Render(u32 renderFlags) {
  if (!visible || !texture || !RenderDriver.RenderDrawQuad) return;
  texture->Bind(u32(image), kFullTextureQuality);
  if (RenderDriver.RenderSetFiltering) RenderDriver.RenderSetFiltering(1);
  const float* offsets = InterfaceRenderState.linearOffsets;
  const bool always = InterfaceRenderState.alwaysDepthAvailable != 0;
  float depth = always ? 0.001f : 0.5f;
  // The on-top flag is tested first and so wins over the near depth when both are set.
  if (renderFlags & kRenderOnTop) {
    depth = InterfaceRenderState.farDepth - 0.001f;
    if (always && RenderDriver.RenderSetDepthFunc) RenderDriver.RenderSetDepthFunc(0);
    else if (!always && RenderDriver.RenderUnbindTexture) RenderDriver.RenderUnbindTexture(nullptr);
  } else if (renderFlags & kRenderNearDepth) {
    depth = 0.0005f;
  }
  RenderDriver.RenderDrawQuad(float(clip.left) + offsets[0], float(clip.right) + offsets[1], float(clip.top) + offsets[0],
                              float(clip.bottom) + offsets[1], uLeft, uRight, vTop, vBottom, 0xFFFFFFFF, depth);
  // Puts back the depth function changed above, under the same conditions, so later drawing does
  // not inherit it.
  if ((renderFlags & kRenderOnTop) && always && RenderDriver.RenderSetDepthFunc) RenderDriver.RenderSetDepthFunc(1);
}

i32 CMapSignControl::OnMove(i32 dx, i32 dy) {
  clip.left += dx, clip.right += dx, clip.top += dy, clip.bottom += dy;
  return 0;
}

void CMapWindow::SyncSigns(CLevel* level) {
  if (!signTexture) return;
  // Each entry must be found again in the level below; those still unmarked at the end are
  // removed.
  for (CMapSignEntry& entry : signs) entry.seen = false;
  if (level != nullptr) {
    const i32 layer = (level->levelFlags & kMapUndergroundObjects) ? 1 : 0;
    const i32 images = signTexture->images.GetSize();
    for (const CMapSign& sign : level->signs) {
      // Signs of the other layer are passed over and stay unmarked, so their entries disappear
      // when the layer changes.
      if (sign.layer != layer) continue;
      auto at = std::lower_bound(signs.begin(), signs.end(), sign.number,
                                 [](const CMapSignEntry& e, u32 number) { return e.number < number; });
      // Position and kind are copied only when a number first appears; for a known number the
      // entry is just marked.
      if (at == signs.end() || at->number != sign.number) {
        CMapSignEntry fresh;
        fresh.number = sign.number;
        fresh.x = sign.x, fresh.y = sign.y, fresh.layer = sign.layer;
        fresh.kind = sign.kind >= 0 && sign.kind < images ? sign.kind : 0;
        // Inserting at the found place keeps the order by number. The iterator is taken anew
        // because the insertion can make the old one invalid.
        at = signs.insert(at, std::move(fresh));
        // The window position has to be known before PlaceSign, which builds the rectangle from
        // it.
        CellToWindow(level, at->x, at->y, at->windowX, at->windowY);
        PlaceSign(*at);
      }
      at->seen = true;
    }
  }
  const u32 tick = UITickCount.load();
  // The animation moves at most one count per tick value, however often the signs are synchronised
  // within it.
  const bool animate = tick != lastSignTick;
  lastSignTick = tick;
  for (auto it = signs.begin(); it != signs.end();) {
    if (!it->seen) {
      // The control is taken out of the dialog before its entry is erased, or the dialog would go
      // on holding it.
      RemoveControl(parent, *it);
      it = signs.erase(it);
      continue;
    }
    if (animate) AnimateSign(*it);
    ++it;
  }
}

void CMapWindow::PlaceSign(CMapSignEntry& entry) {
  UIRect c{};
  GetClientRect(&c);
  CTextureImage* img = SignImage(signTexture.Get(), entry.kind);
  if (img == nullptr) return;
  // Half the image is the size of one frame, and the minimum of 2 keeps the divisor at 1 or more.
  const float halfW = float(std::max(2u, img->width) / 2), halfH = float(std::max(2u, img->height) / 2);
  const float hx = float(img->values[kSignHotSpotX]), hy = float(img->values[kSignHotSpotY]);
  UIRect r{};
  // The hot spot's share of the frame is laid on the sign's position. In a 64-pixel-wide image a
  // frame is 32 wide, so a hot spot at 16 puts half of the sign to the left of windowX.
  r.left = i32(float(entry.windowX) - hx / halfW * float(kMapSignUnits) * UIScaleY);
  r.right = i32(float(r.left) + float(kMapSignUnits) * UIScaleY);
  r.top = i32(float(entry.windowY) - hy / halfH * float(kMapSignUnits) * UIScaleX);
  r.bottom = i32(float(r.top) + float(kMapSignUnits) * UIScaleX);
  const UIRect inside{std::max(r.left, c.left), std::max(r.top, c.top), std::min(r.right, c.right),
                      std::min(r.bottom, c.bottom)};
  // A sign with no part inside the client area loses its control but keeps its entry, so a later
  // placement can create a control again.
  if (inside.left >= inside.right || inside.top >= inside.bottom) {
    RemoveControl(parent, entry);
    return;
  }
  if (!entry.control) {
    CRefPtr<CMapSignControl> control;
    control.Attach(new CMapSignControl);
    // The dialog's list adopts a reference of its own.
    control->AddRef();
    // If creation fails the entry stays without a control, and the local reference is given up on
    // return.
    if (!control->Create(kSignStyle, r, nullptr, parent, -1, kCreatePixels)) {
      if (parent != nullptr) parent->RemoveChild(control.Get());
      return;
    }
    control->texture = signTexture;
    control->image = entry.kind;
    entry.control = control;
  }
  CMapSignControl& control = *entry.control;
  control.SetRect(r);
  control.visible = false;
  control.clip = inside;
  // Must be set before SetFrame, which returns early for a hidden sign and would leave the old
  // texture coordinates in place.
  control.visible = true;
  // The frame number is unchanged; the call works out the coordinates for the new rectangle and
  // clip.
  control.SetFrame(control.frame);
}

void CMapWindow::AnimateSign(CMapSignEntry& entry) {
  // The counter lives in the control, so a sign out of view does not advance.
  if (!entry.control) return;
  CMapSignControl& control = *entry.control;
  CTextureImage* img = SignImage(signTexture.Get(), entry.kind);
  if (img == nullptr) return;
  i32 next = 0;
  const i32 frame = MapSignFrame(control.counter, i32(img->values[kSignFrameTime]), img->values[kSignBackAndForth] != 0, &next);
  control.counter = next;
  // The counter moves on each call, but the coordinates are worked out again only when the frame
  // changes.
  if (frame != control.frame) control.SetFrame(frame);
}

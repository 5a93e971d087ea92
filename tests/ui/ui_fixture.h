// What the interface tests share: the quads the render table's quad call receives, and skins
// built in code over textures made in memory.
#pragma once

#include <vector>

#include "core/memory.h"
#include "render/render_driver.h"
#include "render/texture_cache.h"
#include "ui/dialog.h"
#include "ui/skin.h"
#include "ui/skin_set.h"
#include "ui/ui_font.h"
#include "ui/ui_manager.h"

namespace ui_fixture {

struct DrawnQuad {
  float x0, x1, y0, y1;
  float u0, u1, v0, v1;
  u32 colour;
  float depth;
};

inline std::vector<DrawnQuad>& DrawnQuads() {
  static std::vector<DrawnQuad> quads;
  return quads;
}

// While alive, RenderDrawQuad records into DrawnQuads (emptied at the start); the rest of the
// table stays empty, as before any device.
class ScopedQuadLog {
 public:
  ScopedQuadLog() : saved(RenderDriver) {
    RenderDriver = CRenderDriver();
    DrawnQuads().clear();
    RenderDriver.RenderDrawQuad = [](float x0, float x1, float y0, float y1, float u0, float u1, float v0,
                                     float v1, u32 colour, float depth) {
      DrawnQuads().push_back({x0, x1, y0, y1, u0, u1, v0, v1, colour, depth});
    };
  }
  ~ScopedQuadLog() { RenderDriver = saved; }
  ScopedQuadLog(const ScopedQuadLog&) = delete;
  ScopedQuadLog& operator=(const ScopedQuadLog&) = delete;

 private:
  CRenderDriver saved;
};

// A part cutting a texture into a frame: edges `edge` thick around a width x height centre.
inline CRefPtr<CSkinPart> FramePart(i32 texture, i32 edge, i32 width, i32 height, std::vector<u32> properties = {}) {
  CRefPtr<CSkinPart> part;
  part.Attach(new CSkinPart);
  const i32 x1 = edge, x2 = edge + width, x3 = x2 + edge, y1 = edge, y2 = edge + height, y3 = y2 + edge;
  const UIRect pieces[kPieceCount] = {{x1, y1, x2, y2}, {x1, 0, x2, y1},  {x1, y2, x2, y3},
                                      {0, y1, x1, y2},  {x2, y1, x3, y2}, {0, 0, x1, y1},
                                      {x2, 0, x3, y1},  {0, y2, x1, y3},  {x2, y2, x3, y3}};
  for (i32 i = 0; i < kPieceCount; ++i) {
    part->source[i] = part->destination[i] = pieces[i];
    part->pieceTexture[i] = texture;
  }
  if (!properties.empty()) {
    properties.push_back(0xFFFFFFFFu);
    part->propertyCount = u32(properties.size());
    part->properties = static_cast<u32*>(AllocateZeroed(sizeof(u32) * properties.size()));
    for (size_t i = 0; i < properties.size(); ++i) part->properties[i] = properties[i];
  }
  return part;
}

// An empty dialog over the 640 x 480 screen, running on the window stack, which holds it; null
// when it could not be made.
inline CDialog* RunScreenDialog(u32 style, DialogProc procedure) {
  CDialog* dialog = new CDialog;
  if (dialog->Create(style, {0, 0, 640, 480}, nullptr) != 1 || dialog->Run(procedure, 0, 0, 0) != 1) {
    dialog->Release();
    return nullptr;
  }
  dialog->Release();
  return dialog;
}

inline void AddPart(CSkin& skin, i32 id, const CRefPtr<CSkinPart>& part) {
  if (!skin.parts.HasBuckets()) skin.parts.SetBucketCount(17);
  skin.parts.SetAt(u16(id), part);
}

}  // namespace ui_fixture

namespace ui_fixture {

// The interface of a control test: a 640 x 480 screen at scale 1, one 64 x 64 texture, one
// font (the caller's glyph source answers) and skins made by Skin; everything goes with it.
class ScopedInterface {
 public:
  ScopedInterface() {
    CUIManager::Shutdown();
    SetUIScreenSize(640, 480);
    UIScaleX = UIScaleY = 1.0f;
    texture.Attach(CTexture::Create(64, 64, 1, 0, nullptr, -1));
    textureNumber = AddSkinTexture(texture.Get());
    CUIFont* font = new CUIFont;
    font->CreateFromFields("Arial", 13, 400, false, 0, 0, 0xFFFFFFFF, 0);
    AddFont(font);
  }
  ~ScopedInterface() {
    CUIManager::Shutdown();
    SetUIScreenSize(0, 0);
  }
  ScopedInterface(const ScopedInterface&) = delete;
  ScopedInterface& operator=(const ScopedInterface&) = delete;

  // A skin whose parts are 2-texel frames around 16 x 8, font 0, sound `sound`, and the part
  // number in their colour; part 0 also carries `records` (id-sorted property records after
  // the colour's). Fixed sizes of 0 leave the skin free.
  CSkin* Skin(i32 number, std::vector<i32> parts, std::vector<u32> records = {}, i32 fixedWidth = 0,
              i32 fixedHeight = 0, i32 sound = -1) {
    CSkin* skin = new CSkin;
    for (i32 part : parts) {
      std::vector<u32> properties = {0, u32(sound), 0x00000001, 0xFFFFFF00u + u32(part)};
      if (part == 0) properties.insert(properties.end(), records.begin(), records.end());
      AddPart(*skin, part, FramePart(textureNumber, 2, 16, 8, properties));
    }
    skin->fixedWidth = fixedWidth != 0 ? fixedWidth : -4;
    skin->fixedHeight = fixedHeight != 0 ? fixedHeight : -4;
    SetSkin(number, skin);
    return skin;
  }

  CRefPtr<CTexture> texture;
  i32 textureNumber = 0;
};

}  // namespace ui_fixture

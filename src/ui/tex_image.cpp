// Pictures: finding the texture by name, the tile layouts and the mosaic look.
#include "ui/tex_image.h"

#include "core/file_system.h"
#include "core/resource_strings.h"
#include "render/texture_cache.h"

namespace {

constexpr u32 kInterfacePictureFormat = 0x1608;  // "Interface\%s.tex"
constexpr u32 kPixelRect = 0x80000000;

// The image count is the product of the grid, and the part is left, right, top, bottom. For 6
// images, 3 columns of 252 texels make 756, of which 640 show, and 2 rows make 504, of which 480
// show.
struct FixedLayout {
  i32 images;
  i32 grid[3];
  float part[4];
};
// 252 texels of every 256-texel tile show; the pictures are 640 x 480, 1008 x 756, 1024 x 768.
constexpr FixedLayout kFixedLayouts[] = {
    {6, {3, 2, 1}, {0.0f, 640.0f / 756.0f, 0.0f, 480.0f / 504.0f}},
    {12, {4, 3, 1}, {0.0f, 1.0f, 0.0f, 1.0f}},
    {20, {5, 4, 1}, {0.0f, 1024.0f / 1260.0f, 0.0f, 768.0f / 1008.0f}},
};

// One backslash or dot anywhere is enough: "a.b" counts as a file name, "ab" as an interface
// picture.
bool NamesAFile(const char* name) {
  for (const char* c = name; *c != 0; ++c) {
    if (*c == '\\' || *c == '.') return true;
  }
  return false;
}

}  // namespace

CTexImage::~CTexImage() = default;

i32 CTexImage::Create(const CWideString* name, u32 itemStyle, u32 exStyle, const UIRect& r, CDialog* newParent,
                      i32 id) {
  CRefPtr<CTexture> found;
  const CNarrowString narrow = name != nullptr ? name->ToNarrow() : CNarrowString();
  if (narrow.Length() > 0) {
    CNarrowString path;
    if (!NamesAFile(narrow.Text())) {
      MakeResourcePath(path, kInterfacePictureFormat, nullptr, narrow.Text());
    } else if (IsConfinedName(narrow.Text())) {
      // Screens pass names from files and peers: a name that leaves the data gives no picture.
      path = narrow;
    }
    // The path is still empty here when a file name was refused; the control is then made without
    // a picture.
    if (path.Length() > 0) found.Attach(CTexture::GetByName(path.Text(), 0, nullptr));
    if (found) KeepTexture(found.Get());
  }
  return CreateWithTexture(found.Get(), itemStyle, exStyle, r, newParent, id);
}

i32 CTexImage::CreateFromFile(const CNarrowString& name, u32 itemStyle, u32 exStyle, const UIRect& r,
                              CDialog* newParent, i32 id) {
  const CWideString wide = name.ToWide();
  return Create(&wide, itemStyle, exStyle, r, newParent, id);
}

i32 CTexImage::CreateFromString(const char* name, u32 itemStyle, u32 exStyle, const UIRect& r, CDialog* newParent,
                                i32 id) {
  if (name == nullptr) return Create(nullptr, itemStyle, exStyle, r, newParent, id);
  return CreateFromFile(CNarrowString(name), itemStyle, exStyle, r, newParent, id);
}

i32 CTexImage::CreateWithTexture(CTexture* newTexture, u32 itemStyle, u32 exStyle, const UIRect& r,
                                 CDialog* newParent, i32 id) {
  texture.Reset(newTexture);
  const i32 images = newTexture != nullptr ? newTexture->images.GetSize() : 0;
  if ((itemStyle & kTexFixedLayout) && newTexture != nullptr) {
    const FixedLayout* layout = nullptr;
    for (const FixedLayout& candidate : kFixedLayouts) {
      if (candidate.images == images) layout = &candidate;
    }
    // This leaves before CControl::Create, so an image count outside the table makes no control
    // and keeps no texture.
    if (layout == nullptr) {
      texture.Release();
      return 0;
    }
    for (i32 i = 0; i < 3; ++i) grid[i] = layout->grid[i];
    for (i32 i = 0; i < 4; ++i) visiblePart[i] = layout->part[i];
  } else {
    if (images > 1) {
      // Three hex digits of the style hold frames, columns and rows, and a frame digit of 0 means
      // 1. A style ending in 0x043 gives 4 columns, 3 rows and 1 frame.
      const i32 frames = i32((itemStyle >> 8) & 0xF);
      grid[0] = i32((itemStyle >> 4) & 0xF), grid[1] = i32(itemStyle & 0xF), grid[2] = frames != 0 ? frames : 1;
    } else {
      grid[0] = grid[1] = grid[2] = 1;
    }
    const float unit = (itemStyle & kTexSixteenths) ? 16.0f : 255.0f;
    // The bytes run left, top, right, bottom from the highest down, but visiblePart is left,
    // right, top, bottom, hence the crossed shifts. In sixteenths, 0x00001008 gives left 0, top 0,
    // right 1.0 and bottom 0.5.
    visiblePart[0] = float((exStyle >> 24) & 0xFF) / unit;
    visiblePart[1] = float((exStyle >> 8) & 0xFF) / unit;
    visiblePart[2] = float((exStyle >> 16) & 0xFF) / unit;
    visiblePart[3] = float(exStyle & 0xFF) / unit;
  }
  u32 newState = StyleToControlState(itemStyle);
  if (itemStyle & kTexNoGutterStyle) newState |= kTexNoGutter;
  CControl::Create(newState, r, nullptr, newParent, id, (itemStyle & kPixelRect) ? kCreatePixels : 0);
  // PaintImage answers 0 without a texture, so a control made without a picture reports 1 here
  // instead.
  return texture ? PaintImage() : 1;
}

i32 CTexImage::SetImage(CTexture* newTexture, const float part[4], const i32 newGrid[3]) {
  texture.Reset(newTexture);
  if (part != nullptr) {
    for (i32 i = 0; i < 4; ++i) visiblePart[i] = part[i];
  }
  // A null grid keeps the previous one for a texture of several images; after a single image that
  // is 1, 1, 1.
  if (newTexture != nullptr && newTexture->images.GetSize() > 1) {
    if (newGrid != nullptr) {
      for (i32 i = 0; i < 3; ++i) grid[i] = newGrid[i];
    }
  } else {
    grid[0] = grid[1] = grid[2] = 1;
  }
  return PaintImage();
}

i32 CTexImage::PaintImage() {
  if (!texture) {
    // Dropping the recorded layers keeps the former picture from being drawn after its texture is
    // gone.
    cache.RemoveAll();
    return 0;
  }
  return AddTextureMosaicLayer(texture.Get(), visiblePart, grid, !(controlState & kTexNoGutter), 0);
}

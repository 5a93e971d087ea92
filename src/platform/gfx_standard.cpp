// What both graphics back ends share: format sizes, adapters from the display list, the GL
// back end's answers and capabilities, the object count and the back-end choice.
#include "platform/gfx_standard.h"

#include <stdlib.h>
#include <strings.h>

#include <cstring>

#include "platform/diagnostics.h"
#include "platform/gfx_null.h"

namespace platform::gfx {
namespace {

// Holds the rules both back ends answer by: it sizes formats, vertices and rows, turns displays
// into adapters with mode lists, plans copies, checks index ranges and picks the back end to
// create. The format answers build on the small format predicates, and PlanCopyRects builds on
// RectInside. The shared mutable state is this counter, which CountedObject raises on construction
// and lowers on destruction. CreateGfxSystem without an argument asks ChosenGfxKind, which reads
// the environment first and then the active video back end.
std::atomic<u32> gLiveObjects{0};

struct Size {
  u32 width, height;
};
// Candidates for AdaptersFromDisplays, which offers those that fit the desktop in both directions;
// their order here becomes the order of the mode list.
constexpr Size kCommonSizes[] = {{640, 480},   {800, 600},   {1024, 768},  {1152, 864}, {1280, 720},
                                 {1280, 960},  {1280, 1024}, {1366, 768},  {1440, 900}, {1600, 900},
                                 {1600, 1200}, {1680, 1050}, {1920, 1080}, {1920, 1200}, {2560, 1440}};

// Modes keep the order in which they are first added; a later equal one is dropped.
void AddMode(std::vector<GfxDisplayMode>& modes, const GfxDisplayMode& mode) {
  for (const GfxDisplayMode& kept : modes) {
    if (kept == mode) return;
  }
  modes.push_back(mode);
}

}  // namespace

// Unused and stencil bits count too, so D24X8 is 32. Each listed format fills whole bytes, which
// lets SurfacePitch divide by 8 without a remainder; an unlisted format gives 0.
u32 GetFormatBitsPerPixel(u32 format) {
  switch (format) {
    case kFormatR8G8B8: return 24;
    case kFormatA8R8G8B8: case kFormatX8R8G8B8: case kFormatX8L8V8U8: case kFormatQ8W8V8U8:
    case kFormatV16U16: case kFormatW11V11U10: case kFormatD32: case kFormatD24S8:
    case kFormatD24X8: case kFormatD24X4S4:
      return 32;
    case kFormatR5G6B5: case kFormatX1R5G5B5: case kFormatA1R5G5B5: case kFormatA4R4G4B4:
    case kFormatA8R3G3B2: case kFormatX4R4G4B4: case kFormatA8P8: case kFormatA8L8: case kFormatV8U8:
    case kFormatL6V5U5: case kFormatD16Lockable: case kFormatD15S1: case kFormatD16:
      return 16;
    case kFormatR3G3B2: case kFormatA8: case kFormatP8: case kFormatL8: case kFormatA4L4:
      return 8;
    default:
      return 0;
  }
}

// Adds up the packed parts of a vertex. Transformed position, diffuse and one texture set give 16
// + 4 + 8 = 28 bytes. An unknown position type adds nothing, but the other parts still count.
u32 FvfStride(u32 fvf) {
  u32 bytes = 0;
  switch (fvf & kFvfPositionMask) {
    case kFvfXyz: bytes = 12; break;
    case kFvfXyzRhw: bytes = 16; break;
    case kFvfXyzB1: bytes = 16; break;
    case kFvfXyzB2: bytes = 20; break;
    // Each blend value after the 12 bytes of position takes 4 more: 12 + 3 * 4 = 24.
    case kFvfXyzB3: bytes = 24; break;
    case kFvfXyzB4: bytes = 28; break;
    case kFvfXyzB5: bytes = 32; break;
    default: break;
  }
  if ((fvf & kFvfNormal) != 0) bytes += 12;
  if ((fvf & kFvfPSize) != 0) bytes += 4;
  if ((fvf & kFvfDiffuse) != 0) bytes += 4;
  if ((fvf & kFvfSpecular) != 0) bytes += 4;
  // Each texture coordinate set is counted as two floats, whatever size bits the format carries.
  bytes += 8 * ((fvf & kFvfTexCountMask) >> kFvfTexCountShift);
  return bytes;
}

// An unknown type gives 0, a size no listed type has.
u32 DeclTypeBytes(u32 type) {
  switch (type) {
    case kDeclFloat1: case kDeclColor: case kDeclUByte4: case kDeclShort2: return 4;
    case kDeclFloat2: case kDeclShort4: return 8;
    case kDeclFloat3: return 12;
    case kDeclFloat4: return 16;
    default: return 0;
  }
}

// Strips and fans share vertices between neighbours: three triangles take 9 vertices as a list but
// 5 as a strip or fan. An unknown primitive gives 0.
u32 PrimitiveVertexCount(u32 primitive, u32 primitiveCount) {
  switch (primitive) {
    case kPrimitivePointList: return primitiveCount;
    case kPrimitiveLineList: return primitiveCount * 2;
    case kPrimitiveLineStrip: return primitiveCount + 1;
    case kPrimitiveTriangleList: return primitiveCount * 3;
    case kPrimitiveTriangleStrip:
    case kPrimitiveTriangleFan: return primitiveCount + 2;
    default: return 0;
  }
}

// Any depth other than 16, 24 included, is treated as 32-bit.
u32 DisplayFormatOfBits(u32 bitsPerPixel) { return bitsPerPixel == 16 ? kFormatR5G6B5 : kFormatX8R8G8B8; }

std::vector<GfxAdapter> AdaptersFromDisplays(const std::vector<DisplayDevice>& displays) {
  std::vector<GfxAdapter> adapters;
  for (const DisplayDevice& display : displays) {
    GfxAdapter adapter;
    adapter.identifier.driver = "orvanta";
    adapter.identifier.description = display.name;
    adapter.desktop = {static_cast<u32>(display.current.width), static_cast<u32>(display.current.height), 0,
                       DisplayFormatOfBits(display.current.bitsPerPixel)};
    // The whole 16-bit group precedes the 32-bit one, whatever depth the desktop runs at.
    for (u32 bits : {16u, 32u}) {
      for (const Size& size : kCommonSizes) {
        // One side too large is enough to drop a size: a 1366x768 desktop keeps 1280x720 but not
        // 1152x864.
        if (size.width > adapter.desktop.width || size.height > adapter.desktop.height) continue;
        AddMode(adapter.modes, {size.width, size.height, 0, DisplayFormatOfBits(bits)});
      }
      // Offers the desktop size even when it is not a common one; AddMode drops it when the loop
      // above already added it.
      AddMode(adapter.modes, {adapter.desktop.width, adapter.desktop.height, 0, DisplayFormatOfBits(bits)});
    }
    for (const DisplayMode& mode : display.modes) {
      // The display's own modes have a lower bound only, so one larger than the desktop is kept.
      if (mode.width < 640 || mode.height < 480) continue;
      AddMode(adapter.modes, {static_cast<u32>(mode.width), static_cast<u32>(mode.height), mode.refreshRate,
                              DisplayFormatOfBits(mode.bitsPerPixel)});
    }
    adapters.push_back(std::move(adapter));
  }
  return adapters;
}

bool StandardBackBufferFormat(u32 format) {
  switch (format) {
    case kFormatA8R8G8B8: case kFormatX8R8G8B8: case kFormatR5G6B5: case kFormatX1R5G5B5:
    case kFormatA1R5G5B5: case kFormatX4R4G4B4: case kFormatA4R4G4B4:
      return true;
    default:
      return false;
  }
}

// Narrower than the list in GetFormatBitsPerPixel: D32, D15S1, D24X4S4 and the lockable D16 have a
// size there but are refused here.
bool StandardDepthFormat(u32 format) {
  return format == kFormatD16 || format == kFormatD24X8 || format == kFormatD24S8;
}

bool StandardTextureFormat(u32 format) { return StandardBackBufferFormat(format); }

// Render target usage is tested first, then depth usage; without either, the resource type decides
// and other usage bits are ignored.
GfxResult StandardFormatAnswer(u32 usage, u32 resourceType, u32 format) {
  if ((usage & kUsageRenderTarget) != 0) {
    // The usage must be exactly render target, so combining it with any other bit is refused.
    return usage == kUsageRenderTarget && resourceType == kResourceTexture &&
                   (format == kFormatX8R8G8B8 || format == kFormatA8R8G8B8)
               ? kGfxOk
               : kGfxNotAvailable;
  }
  if ((usage & kUsageDepthStencil) != 0) {
    return resourceType == kResourceSurface && StandardDepthFormat(format) ? kGfxOk : kGfxNotAvailable;
  }
  switch (resourceType) {
    case kResourceTexture:
    case kResourceCubeTexture: return StandardTextureFormat(format) ? kGfxOk : kGfxNotAvailable;
    case kResourceSurface: return StandardBackBufferFormat(format) ? kGfxOk : kGfxNotAvailable;
    case kResourceVertexBuffer: return kGfxOk;
    case kResourceIndexBuffer: return format == kFormatIndex16 || format == kFormatIndex32 ? kGfxOk : kGfxNotAvailable;
    default: return kGfxNotAvailable;
  }
}

// Only the gamma bit depends on the argument and only the vertex shader version on the
// environment; the rest is fixed.
GfxCaps StandardCaps(bool fullScreenGamma) {
  GfxCaps caps;
  caps.caps2 = fullScreenGamma ? static_cast<u32>(kCaps2FullScreenGamma) : 0u;
  caps.cursorCaps = kCursorCapsColor;
  caps.devCaps = kDevCapsHwTransformAndLight;
  caps.rasterCaps = kRasterCapsDither | kRasterCapsFogVertex;
  caps.zCmpCaps = kCmpCapsAll;
  caps.alphaCmpCaps = kCmpCapsAll;
  caps.srcBlendCaps = kBlendCapsAll;
  caps.destBlendCaps = kBlendCapsAll;
  caps.textureFilterCaps = 0x03030300;  // point and linear for min, mip and mag
  caps.textureAddressCaps = 0x7;        // wrap, mirror, clamp
  caps.maxTextureWidth = 4096;
  caps.maxTextureHeight = 4096;
  caps.maxAnisotropy = 1;
  // Bits 0-13 give 0x3FFF, bit 15 adds 0x8000 and bit 23 adds 0x800000; bit 14 stays clear, so
  // operation 15 is not offered.
  caps.textureOpCaps = 0x0080BFFF;  // the operations the programs build: 1-14, 16 and DOTPRODUCT3 (op n at bit n - 1)
  caps.maxTextureBlendStages = 2;
  caps.maxSimultaneousTextures = 2;
  caps.maxActiveLights = 8;
  caps.maxVertexBlendMatrices = 4;
  caps.maxPrimitiveCount = 0xFFFFF;
  caps.maxVertexIndex = 0xFFFFFF;
  caps.maxStreams = 1;
  caps.maxStreamStride = 256;
  // ORVANTA_GFX_VS=0 acts as a T&L card without vertex shaders, so the renderer takes its
  // fixed-function paths; its shaders still run under software vertex processing.
  const char* vertexShaders = getenv("ORVANTA_GFX_VS");
  // Only the exact text "0" turns vertex shaders off; an unset variable or any other value leaves
  // version 1.1.
  const bool noVertexShaders = vertexShaders != nullptr && std::strcmp(vertexShaders, "0") == 0;
  caps.vertexShaderVersion = noVertexShaders ? 0 : VertexShaderVersion(1, 1);
  caps.maxVertexShaderConst = 96;
  caps.pixelShaderVersion = PixelShaderVersion(1, 4);
  return caps;
}

// Rows carry no padding: 3 pixels of R8G8B8 take 9 bytes. A format of unknown size gives 0.
u32 SurfacePitch(u32 format, u32 width) { return width * (GetFormatBitsPerPixel(format) / 8); }

// Halves the side once per level and stops at 1: 256 at level 3 is 32, and 4 at level 5 is 1. The
// level must stay below 32, the width of the shift.
u32 MipLevelSide(u32 side, u32 level) { return side >> level > 0 ? side >> level : 1; }

// Counts until the longer side has shrunk to nothing: 256x64 gives 9 levels, the last ones one
// pixel high.
u32 FullMipChain(u32 width, u32 height) {
  u32 levels = 1;
  while ((width >> levels) > 0 || (height >> levels) > 0) ++levels;
  return levels;
}

// Either every rectangle is planned or the list comes back empty, so a caller never sees part of a
// plan. Null rects mean one copy of the whole source, with count ignored; null points keep each
// rectangle's position. When given, points must hold one entry per rectangle.
bool PlanCopyRects(const GfxSurfaceDesc& source, const GfxRect* rects, u32 count, const GfxSurfaceDesc& dest,
                   const GfxPoint* points, std::vector<GfxCopy>* copies) {
  copies->clear();
  if (source.format != dest.format || (rects != nullptr && count == 0)) return false;
  const GfxRect whole{0, 0, static_cast<i32>(source.width), static_cast<i32>(source.height)};
  const u32 total = rects != nullptr ? count : 1;
  for (u32 i = 0; i < total; ++i) {
    const GfxRect& from = rects != nullptr ? rects[i] : whole;
    const GfxPoint to = points != nullptr ? points[i] : GfxPoint{from.left, from.top};
    // The source size moved to the target point: {10, 10, 30, 20} sent to (100, 50) covers {100,
    // 50, 120, 60}. Copies are never scaled.
    const GfxRect placed{to.x, to.y, to.x + (from.right - from.left), to.y + (from.bottom - from.top)};
    if (from.right <= from.left || from.bottom <= from.top || !RectInside(&from, source.width, source.height) ||
        !RectInside(&placed, dest.width, dest.height)) {
      copies->clear();
      return false;
    }
    copies->push_back({from, to});
  }
  return true;
}

bool RectInside(const GfxRect* rect, u32 width, u32 height) {
  // The signs are settled before the casts: with left and top at least 0 and right and bottom
  // beyond them, no negative value can turn into a large unsigned one.
  return rect == nullptr || (rect->left >= 0 && rect->top >= 0 && rect->left < rect->right &&
                             rect->top < rect->bottom && static_cast<u32>(rect->right) <= width &&
                             static_cast<u32>(rect->bottom) <= height);
}

// An empty list passes. The index size must not exceed the 4 bytes of the local it is copied into.
bool IndicesInRange(const u8* indices, u32 indexBytes, u64 count, u64 base, u64 low, u64 high) {
  for (u64 i = 0; i < count; ++i) {
    u32 index = 0;
    // Copying into a zeroed u32 reads 2-byte and 4-byte indices alike on a little-endian machine,
    // with no demand on the alignment of the data.
    std::memcpy(&index, indices + i * indexBytes, indexBytes);
    // The sum is 64 bits wide, so a large index plus base does not wrap back into the range.
    const u64 vertex = index + base;
    if (vertex < low || vertex >= high) return false;
  }
  return true;
}

bool IndexedDrawInRange(const u8* indices, u32 indexBytes, u64 count, u64 base, u64 minIndex, u64 vertexCount,
                        u64 streamVertices) {
  for (u64 i = 0; i < count; ++i) {
    u32 index = 0;
    std::memcpy(&index, indices + i * indexBytes, indexBytes);
    // The first two tests use the raw index, the last one the index with base added. With minIndex
    // 10, vertexCount 5, base 100 and 114 stream vertices, index 14 passes the first two but fails
    // as vertex 114.
    if (index < minIndex || index >= minIndex + vertexCount || index + base >= streamVertices) return false;
  }
  return true;
}

// The reference count starts at 1, so the creator owns a reference and must release it.
CountedObject::CountedObject() { gLiveObjects.fetch_add(1); }
CountedObject::~CountedObject() { gLiveObjects.fetch_sub(1); }

u32 CountedObject::DropReference() {
  // The result is kept in a local because the member is gone once the object deletes itself.
  const u32 left = --references_;
  if (left == 0) delete this;
  return left;
}

u32 GfxLiveObjectCount() { return gLiveObjects.load(); }

// An empty variable counts as unset and case does not matter. An unknown value is reported, then
// treated as if nothing had been asked.
GfxKind ChosenGfxKind() {
  const char* asked = getenv("ORVANTA_GFX");
  if (asked != nullptr && *asked != '\0') {
    if (strcasecmp(asked, "null") == 0) return GfxKind::Null;
    if (strcasecmp(asked, "gl") == 0) return GfxKind::Gl;
    ReportProblem("ORVANTA_GFX=%s is neither \"null\" nor \"gl\"; choosing by the video back end", asked);
  }
  return ActiveVideoBackEnd() == VideoBackEndKind::Sdl ? GfxKind::Gl : GfxKind::Null;
}

IGfxSystem* CreateGfxSystem() { return CreateGfxSystem(ChosenGfxKind()); }

// A request for GL returns whatever the GL factory gives, null included; the null system does not
// step in for it.
IGfxSystem* CreateGfxSystem(GfxKind kind) {
  if (kind == GfxKind::Gl) return CreateGlGfxSystem();
  return CreateNullGfxSystem(DefaultNullFixture());
}

#if !ORVANTA_HAVE_GL
// Stands in when GL is not built in, so callers must be ready for a null system.
IGfxSystem* CreateGlGfxSystem() { return nullptr; }
std::string GlUnavailableReason() { return "built without OpenGL and EGL"; }
#endif

}  // namespace platform::gfx

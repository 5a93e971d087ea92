// The mini-map's set-up: its colour tables, the texture of the shown world, the world and the
// viewer, the zoom and the layout, and the refresh that the tick and the frame drive.
#include "hud/minimap.h"

#include <cmath>
#include <cstring>

#include "core/console_variables.h"
#include "core/strings.h"
#include "gamedata/level.h"
#include "gamedata/worlds.h"
#include "gamedata/mission_host.h"
#include "hud/game_views.h"
#include "hud/interface_manager.h"
#include "hud/map_window.h"
#include "hud/minimap_state.h"
#include "mesh/camera.h"
#include "players/global_player.h"
#include "terrain/terrain_shading_server.h"

// The minimap's console variables, in their registration order: type, name, default and what
// each does.
#define MINIMAP_VARIABLES(VARIABLE)                                                 \
  VARIABLE(i32, MiniMapTintBlue, 0, "added to the blue of every minimap pixel")     \
  VARIABLE(i32, MiniMapTintGreen, 100, "added to the green of every minimap pixel") \
  VARIABLE(i32, MiniMapTintRed, 0, "added to the red of every minimap pixel")       \
  VARIABLE(i32, MiniMapFollowCamera, 1, "1 keeps the minimap centred on the camera")

// Holds the one state record behind the mini-map and decides when its pixels are made again.
// SetWorld stores the world's clamped rectangle and centre, has CreateBitmap size the texture if a
// window is registered, and then rebuilds. Rebuild works out the viewer's bit and the world
// picture first, because the cell drawing reads them, then redraws the area and calls Update.
// Update works off the pending cells, moves the camera's tint and reports the changed images to
// the texture. Between those updates FrameUpdate follows the camera by laying out the window
// again.
MINIMAP_VARIABLES(ORVANTA_CONSOLE_STORAGE)

namespace {

constexpr CConsoleVariableRow kMiniMapVariables[] = {MINIMAP_VARIABLES(ORVANTA_CONSOLE_ROW)};
#undef MINIMAP_VARIABLES

CMiniMapState miniMapState;

constexpr i32 kTextureCount = 4;
constexpr u32 kImageAlphaClear = 0x50, kImageAlphaSet = 0x20;
// A right click's glide to the cell takes this many camera steps.
constexpr i32 kMapLookAtSteps = 8;

// Copies what the texture's first image has, at most count pixels; false when it cannot be read.
bool CopyTexturePixels(const char* name, u32* out, i32 count) {
  if (name == nullptr || *name == 0) return false;
  CNarrowString path("Interface\\");
  path += name;
  CTexture* texture = CTexture::GetByName(path.Text(), 0);
  if (texture == nullptr) return false;
  const u32 index = texture->ImageIndex(0);
  CTextureImage* image = index < u32(texture->images.GetSize()) ? texture->images[i32(index)] : nullptr;
  if (image != nullptr && image->BytesPerPixel() == 4) {
    // The smallest of three counts wins: the image's dimensions, the whole pixels its buffer holds
    // and the room in out. The product is made in 64 bits so that it cannot wrap at 32.
    const u64 have = std::min<u64>(u64(image->width) * image->height, image->pixels.size() / 4);
    const i32 n = i32(std::min<u64>(have, u64(count)));
    std::memcpy(out, image->Pixels32(), std::size_t(n) * 4);
  }
  texture->Release();
  return true;
}

CCamera* MapViewCamera() {
  const CGameView* view = GetGameView(-1);
  return view != nullptr ? CameraAt(view->currentCamera) : nullptr;
}

i32 CameraHeading() {
  const CCamera* camera = MapViewCamera();
  return camera != nullptr ? (camera->yawByte & 255) : 0;
}

i32 Truncate(float v) { return i32(v); }

}  // namespace

CMiniMapState& MiniMap() { return miniMapState; }

i32 CMapView::LoadColourTables(const char* legendName, const char* sideColoursName) {
  CMiniMapState& m = MiniMap();
  if (!CopyTexturePixels(legendName, m.legend, kLegendSize)) return 0;
  if (!CopyTexturePixels(sideColoursName, m.sideColours, kSideColourCount)) return 0;
  // The top byte is replaced whatever the texture held, since UpdateObject later ORs its mark bits
  // into that byte.
  for (u32& colour : m.sideColours) colour = (colour & 0x00FFFFFF) | kSideColourAlpha;
  return 1;
}

void CMapView::DropBitmap() {
  CMiniMapState& m = MiniMap();
  m.frameOn = false;
  // These pointers lead into the texture's own pixel buffers, so they go before the texture is
  // released.
  for (i32 i = 0; i < kMapImageCount; ++i) {
    m.images[i] = nullptr;
    m.dirty[i] = false;
  }
  m.texture.Release();
  m.shift = 0;
  m.picture.Release();
  m.picturePixels = nullptr;
  m.pictureWidth = m.pictureHeight = 0;
}

void CMapView::Reset() {
  DropBitmap();
  CMiniMapState& m = MiniMap();
  m.window = nullptr;
  // The worlds and players of the game torn down go with it.
  ClearWorld();
  ClearViewer();
  // ClearViewer leaves the viewer's bit standing, so it is cleared here.
  m.viewerBit = 0;
  m.viewRect = CCellRect{};
  m.savedViewRect = CCellRect{};
  m.pending.SetSize(0);
}

void CMapView::SetWindow(CMapWindow* window) { MiniMap().window = window; }

void CMapView::ForgetWindow(CMapWindow* window) {
  if (MiniMap().window == window) MiniMap().window = nullptr;
}

void CMapView::CreateBitmap() {
  CMiniMapState& m = MiniMap();
  DropBitmap();
  if (m.world == nullptr) return;
  const i32 d = std::max(m.worldRect.x1 - m.worldRect.x0, m.worldRect.y1 - m.worldRect.y0);
  // One texel serves one cell, so the longer side of the world picks the size: 100 by 60 cells
  // give a 128 texture and shift 7, the side being 1 << shift.
  const i32 size = d > 128 ? 256 : d > 64 ? 128 : 64;
  m.shift = size == 256 ? 8 : size == 128 ? 7 : 6;
  CTexture* texture = CTexture::Create(u32(size), u32(size), kTextureCount, kTextureAlphaBlended, nullptr, -1);
  if (texture == nullptr) return;
  m.texture.Attach(texture);
  for (i32 i = 0; i < kMapImageCount; ++i) {
    const u32 index = texture->ImageIndex(u32(i));
    CTextureImage* image = index < u32(texture->images.GetSize()) ? texture->images[i32(index)] : nullptr;
    // The drawing code tests just the texture before it writes through the image pointers, so one
    // missing or short image gives up the whole bitmap.
    if (image == nullptr || image->pixels.size() < std::size_t(size) * size * 4) {
      DropBitmap();
      return;
    }
    image->flags = (image->flags & ~kImageAlphaClear) | kImageAlphaSet;
    m.images[i] = image->Pixels32();
    std::memset(m.images[i], 0, std::size_t(size) * size * 4);
    m.dirty[i] = true;
  }
  const CGameRect rect = m.world->missionHost ? m.world->missionHost->GetGameRect() : CGameRect{};
  // A rectangle whose right and bottom are both below 1 means no frame; this covers a world
  // without a mission host.
  m.frameOn = !(rect.right < 1 && rect.bottom < 1);
  if (m.frameOn) DrawGameRectFrame(rect, 1);
}

float CMapView::FitZoom() {
  const CMiniMapState& m = MiniMap();
  if (m.world == nullptr || m.window == nullptr) return -1.0f;
  const i32 b = m.world->borderWidth;
  // A world no wider than its border still fits at a zoom of the window's width.
  const float w = float(std::max(1, m.worldRect.x1 - m.worldRect.x0 - 2 * b));
  const float h = float(std::max(1, m.worldRect.y1 - m.worldRect.y0 - 2 * b));
  const float width = float(m.window->rect.Width());
  // A turning map must fit at every heading, so the diagonal counts. With a window 200 wide and 60
  // by 80 cells inside the border, the zoom is 200 / 100 = 2.0 here and 200 / 80 = 2.5 below.
  if (m.rotateWithCamera) return width / std::sqrt(w * w + h * h);
  return width / std::max(w, h);
}

void CMapView::Rebuild(i32 fitZoom) {
  CMiniMapState& m = MiniMap();
  if (m.world == nullptr || m.viewer == nullptr) return;
  const u32 flags = m.world->levelFlags;
  m.viewerBit = m.viewer->playerBit;
  // Collects the players whose objects the level's flags let the map show; a group whose flag is
  // off adds nothing.
  u16 mask = 0;
  if (flags & kMapOwnObjects) mask |= m.viewer->playerBit;
  if (flags & kMapAlliedObjects) mask |= m.viewer->allyMask;
  if (flags & kMapNeutralObjects) mask |= m.viewer->neutralMask;
  if (flags & kMapEnemyObjects) mask |= m.viewer->enemyMask;
  m.shownPlayerMask = mask;
  m.picture.Release();
  m.picturePixels = nullptr;
  m.pictureWidth = m.pictureHeight = 0;
  if (flags & kMapPicture) {
    if (CTexture* picture = ShadeTextureOf(*m.world); picture != nullptr && picture->images.GetSize() > 0) {
      CTextureImage* image = picture->images[0];
      // The picture is taken only with four-byte pixels and a full buffer, because CellColour
      // indexes it without testing the size again. Otherwise picturePixels stays null and cells
      // get their computed colours.
      if (image != nullptr && image->BytesPerPixel() == 4 &&
          image->pixels.size() >= std::size_t(image->width) * image->height * 4) {
        m.picture.Reset(picture);
        m.picturePixels = image->Pixels32();
        m.pictureWidth = i32(image->width);
        m.pictureHeight = i32(image->height);
      }
    }
  }
  if (fitZoom && m.window != nullptr) {
    const float fit = FitZoom();
    // Zero counts as no zoom chosen yet and becomes the fitting one. A chosen zoom is raised to
    // the fit but not lowered: with a fit of 2.0, 1.5 becomes 2.0 and 3.0 stays.
    if (m.world->miniMapZoom == 0.0f) m.world->miniMapZoom = fit;
    m.world->miniMapZoom = std::max(m.world->miniMapZoom, fit);
    Layout(-1, -1);
  }
  // The full redraw drops the tint bits and the pending cells, so Update has to follow it to tint
  // the camera's view again and report the images.
  RedrawArea(-1, -1, -1, -1, 1);
  Update();
}

void CMapView::SetWorld(CLevel* level) {
  CMiniMapState& m = MiniMap();
  // CreateBitmap releases the picture too, but it is skipped without a window or a world, and the
  // old world's picture must not outlive the change.
  m.picture.Release();
  m.picturePixels = nullptr;
  m.world = level;
  // Set before CreateBitmap, which takes the texture's size from this rectangle.
  m.worldRect = level != nullptr ? ClampToMap(level->rect) : CCellRect{};
  if (level != nullptr) m.centreX = level->centreColumn, m.centreY = level->centreRow;
  if (m.window != nullptr && level != nullptr) CreateBitmap();
  if (MapDraws()) Rebuild(1);
}

void CMapView::SwitchWorld(CLevel* level) {
  CMiniMapState& m = MiniMap();
  if (level != nullptr && level == m.world) return;
  if (level == nullptr) {
    i32 shown = -1;
    for (i32 i = 0; i < kWorldCount; ++i)
      if (worlds[i] != nullptr && worlds[i] == m.world) shown = i;
    // Starts behind the shown slot and wraps round, skipping empty slots; the last step returns to
    // the shown slot itself, so a lone world finds itself and nothing changes. If the shown world
    // is not in the table, the search starts at slot 0.
    for (i32 step = 1; step <= kWorldCount && level == nullptr; ++step) {
      const i32 i = shown < 0 ? step - 1 : (shown + step) % kWorldCount;
      level = worlds[i];
    }
    if (level == nullptr || level == m.world) return;
  }
  SetWorld(level);
}

void CMapView::ClearWorld() {
  CMiniMapState& m = MiniMap();
  m.world = nullptr;
  m.worldRect = CCellRect{};
}

void CMapView::SetViewer(CGlobalPlayer* player) {
  CMiniMapState& m = MiniMap();
  m.viewer = player;
  // The viewer's bit and masks are taken over in Rebuild, so a new viewer needs one before cells
  // are drawn for him.
  if (m.window != nullptr && m.world != nullptr && player != nullptr) Rebuild(1);
}

void CMapView::ClearViewer() {
  CMiniMapState& m = MiniMap();
  m.viewer = nullptr;
  m.shownPlayerMask = 0;
}

void CMapView::SetRotateWithCamera(i32 on) {
  CMiniMapState& m = MiniMap();
  const bool changed = m.rotateWithCamera != (on != 0);
  m.rotateWithCamera = on != 0;
  // The fitting zoom depends on rotation, so the zoom is fitted again: 2.0 may be enough while
  // turning and too small once the map stands still.
  if (changed && MapDraws()) Rebuild(1);
}

void CMapView::Refresh() {
  if (!MapDraws()) return;
  CLevel* before = currentWorld;
  // RedrawArea switches the current world for its own part; the switch here also covers the Update
  // that Rebuild ends with. Passing 0 leaves zoom and layout as they are.
  currentWorld = MiniMap().world;
  Rebuild(0);
  currentWorld = before;
}

void CMapView::OnWorldPictureChanged() {
  CMiniMapState& m = MiniMap();
  if (m.world == nullptr || !(m.world->levelFlags & kMapPicture)) return;
  if (ShadeTextureOf(*m.world) == m.picture.Get()) return;
  Refresh();
}

void CMapView::ZoomIn() {
  CMiniMapState& m = MiniMap();
  if (m.world == nullptr || m.window == nullptr) return;
  float& zoom = m.world->miniMapZoom;
  if (!(zoom < kMiniMapMaxZoom)) return;
  // Steps to the next whole zoom, 1.5 to 2 and 2 to 3, and stops at the maximum. The outer max
  // lets the fitting zoom win even where it lies above that maximum.
  zoom = std::max(FitZoom(), std::min(float(Truncate(zoom) + 1), kMiniMapMaxZoom));
  Layout(-1, -1);
}

void CMapView::ZoomOut() {
  CMiniMapState& m = MiniMap();
  if (m.world == nullptr || m.window == nullptr) return;
  const float fit = FitZoom();
  float& zoom = m.world->miniMapZoom;
  if (!(zoom > fit)) return;
  // Goes one below the whole part and stops at the fit: 3.0 becomes 2.0, while 2.5 would become
  // 1.0 and ends at a fit of 1.3.
  zoom = std::max(fit, float(Truncate(zoom) - 1));
  Layout(-1, -1);
}

void CMapView::Layout(i32 hScroll, i32 vScroll) {
  CMiniMapState& m = MiniMap();
  if (m.world == nullptr || m.window == nullptr || !m.texture) return;
  m.heading = m.rotateWithCamera ? CameraHeading() : 0;
  i32 cx = m.centreX, cy = m.centreY;
  // Without following, or without a camera, the last centre is used again. followX and followY
  // keep the cell laid out for, which FrameUpdate compares with the camera's.
  if (MiniMapFollowCamera) {
    if (const CCamera* camera = MapViewCamera()) {
      cx = Truncate(camera->x);
      cy = Truncate(camera->y);
      m.followX = cx;
      m.followY = cy;
    }
  }
  m.window->Layout(m.texture.Get(), m.world, m.world->miniMapZoom, m.heading, cx, cy, hScroll, vScroll);
  m.centreX = cx;
  m.centreY = cy;
}

void CMapView::FrameUpdate() {
  CMiniMapState& m = MiniMap();
  // The signs are synchronised even when there is no texture or world to lay out.
  if (m.window != nullptr) m.window->SyncSigns(m.world);
  if (!m.texture || m.world == nullptr || m.window == nullptr) return;
  // One Layout takes both heading and position from the camera, so a turn needs no position check
  // after it.
  if (m.rotateWithCamera && CameraHeading() != m.heading) {
    Layout(-1, -1);
    return;
  }
  if (!MiniMapFollowCamera) return;
  const CCamera* camera = MapViewCamera();
  if (camera != nullptr && (Truncate(camera->x) != m.followX || Truncate(camera->y) != m.followY)) Layout(-1, -1);
}

i32 CMapView::Update() {
  CMiniMapState& m = MiniMap();
  if (!m.texture) return 0;
  // Keys of one 4 x 4 block lie together; each block is redrawn once.
  const i32 count = m.pending.GetSize();
  for (i32 i = 0; i < count;) {
    // The mask keeps the block part of the key and drops the cell's own x and y.
    const u32 block = m.pending[i] & 0x0FFF0000;
    i32 minX = 255, maxX = 0, minY = 255, maxY = 0;
    for (; i < count && (m.pending[i] & 0x0FFF0000) == block; ++i) {
      const i32 x = i32(m.pending[i] & 0xFF), y = i32((m.pending[i] >> 8) & 0xFF);
      minX = std::min(minX, x), maxX = std::max(maxX, x);
      minY = std::min(minY, y), maxY = std::max(maxY, y);
    }
    // The upper bounds are exclusive, hence the + 1. Terrain pixels stay, as only the object marks
    // are in doubt.
    RedrawArea(minX, minY, maxX + 1, maxY + 1, 0);
  }
  // RedrawArea empties the list just for the whole world, so it is emptied here after the blocks.
  m.pending.SetSize(0);
  const CCamera* camera = MapViewCamera();
  // The tint belongs to the world the camera looks at; while another one is on the map, its tint
  // is left alone. The cell noted here is what UpdateWhilePaused compares with.
  if (camera != nullptr && m.world != nullptr && GetCameraWorld(camera) == m.world) {
    UpdateViewTint();
    m.tintCameraX = Truncate(camera->x);
    m.tintCameraY = Truncate(camera->y);
  }
  // The pixels were already written through the image pointers; the empty edit just names the
  // image that changed.
  for (i32 i = 0; i < kMapImageCount; ++i) {
    if (!m.dirty[i]) continue;
    m.texture->BeginEdit();
    m.texture->EndEdit(i32(m.texture->ImageIndex(u32(i))));
    m.dirty[i] = false;
  }
  return 0;
}

void CMapView::UpdateWhilePaused() {
  CMiniMapState& m = MiniMap();
  const CCamera* camera = MapViewCamera();
  const bool moved = camera != nullptr && (Truncate(camera->x) != m.tintCameraX || Truncate(camera->y) != m.tintCameraY);
  if (moved || m.pending.GetSize() > 0) Update();
}

i32 CMapView::LookAtMapPoint(i32 px, i32 py) {
  CMiniMapState& m = MiniMap();
  if (m.world == nullptr || m.window == nullptr) return 1;
  i32 x = px, y = py;
  // x and y go in as the window point and are used from here on as the cell that was hit.
  if (!m.window->HitCell(m.world, x, y)) return 1;
  if (InterfaceState & kStateCameraLocked) return 1;
  const CGameRect rect = m.world->missionHost ? m.world->missionHost->GetGameRect() : CGameRect{};
  // Left and top are inside, right and bottom outside, and a right or bottom of 0 sets no limit on
  // that side.
  if (x < rect.left || y < rect.top || (rect.right != 0 && x >= rect.right) || (rect.bottom != 0 && y >= rect.bottom))
    return 1;
  if (!SwitchViewToWorld(m.world, -1, 0)) return 1;
  // The half added aims at the middle of the cell. The view has to show this world first, hence
  // the switch above.
  CCamera::MoveViewCamera(kMapLookAtSteps, float(x) + 0.5f, float(y) + 0.5f, -1.0f, -1.0f, -1.0f, 0, CurrentViewIndex);
  return 1;
}

CLevel* CMapView::GetWorld() { return MiniMap().world; }
CGlobalPlayer* CMapView::GetViewer() { return MiniMap().viewer; }
CMapWindow* CMapView::GetWindow() { return MiniMap().window; }
CTexture* CMapView::GetTexture() { return MiniMap().texture.Get(); }
i32 CMapView::GetShift() { return MiniMap().shift; }
u32* CMapView::Image(i32 image) { return image >= 0 && image < kMapImageCount ? MiniMap().images[image] : nullptr; }
bool CMapView::IsDirty(i32 image) { return image >= 0 && image < kMapImageCount && MiniMap().dirty[image]; }
i32 CMapView::PendingCount() { return MiniMap().pending.GetSize(); }
u32 CMapView::Legend(i32 row, i32 column) { return LegendAt(row, column); }
// The mask wraps the index into the table, which relies on the table's size being a power of two.
u32 CMapView::SideColour(i32 index) { return MiniMap().sideColours[index & (kSideColourCount - 1)]; }
u16 CMapView::ShownPlayerMask() { return MiniMap().shownPlayerMask; }
u16 CMapView::ViewerBit() { return MiniMap().viewerBit; }
bool CMapView::FrameShown() { return MiniMap().frameOn; }
i32 CMapView::GetHeading() { return MiniMap().heading; }
bool CMapView::RotatesWithCamera() { return MiniMap().rotateWithCamera; }

u32 CMapView::Pixel(i32 image, i32 x, i32 y) {
  const u32* pixels = Image(image);
  return pixels != nullptr && MapHoldsCell(x, y) ? pixels[MapPixelIndex(x, y)] : 0;
}

u32 CMapView::CellKey(i32 x, i32 y) {
  // The block comes first so that sorting groups the cells of a block. Cell (13, 6) lies in block
  // (3, 1) and gives 0x0043060D. Coordinates must lie in 0 to 255, as each has eight bits.
  return u32((y >> 2) << 22) | u32((x >> 2) << 16) | u32(y << 8) | u32(x);
}

i32 RegisterMiniMapConsoleEntries() { return RegisterConsoleVariables(kMiniMapVariables); }

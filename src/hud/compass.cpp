// The compass texture of the scheme and its drawing over the current view.
#include "hud/compass.h"

#include "core/base_objects.h"
#include "core/resource_strings.h"
#include "hud/interface_manager.h"
#include "hud/view_layout.h"
#include "mesh/camera.h"
#include "render/texture_cache.h"
#include "render_world/player_banners.h"

namespace {

constexpr u32 kInterfaceTextureFormat = 0x1608;  // "Interface\%s.tex"

// The one reference that keeps the texture alive between frames; loading, releasing and drawing
// all go through it.
CRefPtr<CTexture>& CompassTexture() {
  static CRefPtr<CTexture> texture;
  return texture;
}

}  // namespace

void LoadCompassTexture(const char* name) {
  CRefPtr<CTexture>& held = CompassTexture();
  if (name == nullptr || name[0] == '\0') {
    held.Release();
    return;
  }
  CNarrowString path;
  MakeResourcePath(path, kInterfaceTextureFormat, nullptr, name);
  // If the lookup gives null, HasCompassTexture turns false and DrawViewCompass draws nothing.
  held.Attach(CTexture::GetByName(path.Text(), 1, nullptr));
}

void ReleaseCompassTexture() { CompassTexture().Release(); }

bool HasCompassTexture() { return CompassTexture().Get() != nullptr; }

void DrawViewCompass() {
  // All conditions are tested before the yaw is read, so a negative view index never reaches the
  // camera. Interface modes from 4 up show no compass.
  if (GetInterfaceMode() >= 4 || !(InterfaceState & kStateShowCompass) ||
      (InterfaceState & kStateViewsHidden) || !HasCompassTexture() || CurrentViewIndex < 0)
    return;
  // The square is read anew at each draw, so a changed layout needs no call here.
  const CScreenRect& r = WorldIndicatorRect;
  DrawCompass(float(r.left), float(r.top), float(r.right), float(r.bottom),
              u8(CCamera::GetViewYawByte(CurrentViewIndex)), CompassTexture().Get());
}

// Loading and releasing the engine's resources around the render engine's start and stop.
#include "render_world/engine_resources.h"

#include "mesh/camera_settings.h"
#include "render/render_engine.h"
#include "render/render_state.h"
#include "render_world/engine_switches.h"
#include "render_world/frame_render.h"
#include "render_world/light_sets.h"
#include "render_world/player_banners.h"
#include "render_world/screen_overlays.h"
#include "render_world/software_cursor.h"
#include "render_world/visible_objects.h"

// The order is fixed: entry i names the mesh in StatusMeshes[i], and kNoiseStatusMesh and
// kScreamStatusMesh index both arrays.
const char* const kStatusMeshNames[kStatusMeshCount] = {"Noise", "Scream", "Disable", "DisableBuilding",
                                                        "NoPower"};
CMeshRef StatusMeshes[kStatusMeshCount];
CTextureRef SideColorDebugTexture;
CTextureRef SideColorTexture;
CTextureRef SideColorBTexture;
CTextureRef LeaderTexture;
CTextureRef SelectionTexture;
CTextureRef UnitTypeTexture;
CTextureRef TreeShadowTexture;

namespace {

void LoadTexture(CTextureRef& slot, const char* name) { slot.Attach(CTexture::GetByName(name, 1, nullptr)); }

// Adapts the free functions to the interface behind renderEngine. The leading :: is needed where a
// member has the same name; without it the member would call itself without end.
class CEngineResourceServer : public IRenderEngine {
 public:
  bool LoadEngineResources(i32 deviceIndex, platform::WindowHandle mainWindow) override {
    return ::LoadEngineResources(deviceIndex, mainWindow) != 0;
  }
  void ReleaseEngineResources(i32 flag) override { StopEngineResources(flag); }
  bool RenderFrame(i32 flag) override { return ::RenderFrame(flag); }
};

}  // namespace

// Brings everything up in order, with the camera settings before the engine and the engine before
// the first texture or mesh. A failed engine start returns 0 at once; a missing texture or mesh
// does not change the result of 1.
i32 LoadEngineResources(i32 deviceIndex, platform::WindowHandle window) {
  LoadCameraSettings("Interface\\Camera.dat");
  if (StartRenderEngine(deviceIndex, window) == 0) return 0;
  SetFrameWindow(window);
  SizeVisibleObjectLists();
  LoadTexture(CursorTexture, "Interface\\CursorsMM.tex");
  LoadTexture(SideColorDebugTexture, "Textures\\sidecolor.tex");
  for (i32 i = 0; i < kStatusMeshCount; ++i) StatusMeshes[i].Attach(CMesh::GetByName(kStatusMeshNames[i], -1));
  LoadTexture(SideColorTexture, "Textures\\SideColor.tex");
  LoadTexture(SideColorBTexture, "Textures\\SideColorB.tex");
  LoadTexture(LeaderTexture, "Textures\\Leader.tex");
  LoadTexture(SelectionTexture, "Textures\\Selection.tex");
  LoadTexture(UnitTypeTexture, "Textures\\UnitType.tex");
  LoadTexture(TreeShadowTexture, "Textures\\TreeShadows.tex");
  CreatePlayerBannerTexture();
  LogoCounter = 0;
  ResetEngineStartSwitches();
  // UpdateEnvironmentAt leaves a colour alone when its list yields nothing, so these zeros stand
  // until a fog list supplies values.
  for (float& c : environmentState.fogColor) c = 0.0f;
  for (float& c : environmentState.waterFogColor) c = 0.0f;
  LoadEnvironmentLights(nullptr);
  return 1;
}

// The cursor and debug textures go before StopRenderEngine and the others after it, so those are
// released with the engine already stopped.
void StopEngineResources(i32 flag) {
  CursorTexture.Release();
  SideColorDebugTexture.Release();
  StopRenderEngine(flag);
  SelectionTexture.Release();
  UnitTypeTexture.Release();
  TreeShadowTexture.Release();
  PlayerBannerTexture.Release();
  ReleaseLogoTextures();
  ReleaseTexelTestTextures();
  for (CMeshRef& mesh : StatusMeshes) mesh.Release();
  SideColorTexture.Release();
  SideColorBTexture.Release();
  LeaderTexture.Release();
}

void RegisterEngineResourceServices() {
  // Static because the slot is handed a pointer to it, which must stay valid after this function
  // returns.
  static CEngineResourceServer server;
  if (!renderEngine.IsServed()) renderEngine.Install(&server);
}

// The moving water surface: a height field simulated on the graphics card. A fixed number of
// times a second five full-target passes turn the height and velocity images into new ones and
// derive a normal map, while random droplets disturb the velocity; the shader path's water pass
// samples the normal map. The pattern restarts from its initial images every WaterRestartSteps
// steps. Main thread only; the step and the debug view restore the frame's render target.
//
// Invariants: between ReleaseTargets (a device reset) and the next Init, Step does nothing;
// every device object held is counted and released by Release.
#pragma once

#include "core/grow_array.h"
#include "platform/gfx_device.h"
#include "platform/types.h"

inline constexpr u32 kWaterTargetCount = 7;
inline constexpr u32 kWaterShaderCount = 9;
inline constexpr u32 kNoWaterShader = 0xFFFFFFFF;
inline constexpr u32 kWaterMidGrey = 0xFF808080;
inline constexpr const char* kWaterResourceFolder = "WaterResources\\";

// Indices into the roles: which target each image of a step reads or writes.
enum WaterRole : u32 {
  kRoleHeightIn = 0, kRoleHeightOut, kRoleVelocityIn, kRoleVelocityOut, kRoleForce1, kRoleForce2, kRoleNormal,
};
// Indices into the shader handles, in the order they are looked up by name.
enum WaterShader : u32 {
  kWaterVertexShader = 0, kWaterPsF1, kWaterPsF2, kWaterPsAF, kWaterPsAV, kWaterPsEqAvg, kWaterPsGenNormal,
};

struct CWaterDroplet {
  float x = 0.0f, y = 0.0f, size = 0.0f;
};

class CWaterSimulation {
 public:
  CWaterSimulation() = default;
  virtual ~CWaterSimulation();
  CWaterSimulation(const CWaterSimulation&) = delete;
  CWaterSimulation& operator=(const CWaterSimulation&) = delete;

  virtual u32 GetClassId() const { return 0; }
  // Shaders, quad, targets and bitmaps for the current device; the result of restoring the
  // frame's render target.
  virtual platform::gfx::GfxResult Init(u32 width, u32 height, u32 stepsPerSecond);
  virtual i32 Release();
  // As many steps as are due by the tick count; the number run (0 when none was due).
  virtual i32 Step();
  // Before a device reset: everything but the quad buffer.
  virtual i32 ReleaseTargets();

  void RestartClock();
  // The tick count in ms; while frames are captured, the capture's pace instead, advanced by
  // one captured frame when frame is set.
  u32 Now(bool frame);
  void DrawDebugView();
  // Target index as a 24-bit bitmap at the virtual name (written under the output folder); 1
  // written, 0 when the file cannot be opened.
  i32 SaveTargetBitmap(const char* fileName, u32 index);
  // What the water pass samples: the normal map, or null before the first Init.
  platform::gfx::IGfxTexture* OutputTexture() const;
  bool HasTargets() const { return targets[0] != nullptr; }

  // The first Step after program start runs one step whatever the time.
  static inline bool firstStep = true;

  platform::gfx::GfxMatrix quadTransform;  // transposed
  u32 width = 0, height = 0;
  u32 stepCounter = 0;
  u32 lastStepTime = 0;
  float texelStepX = 0.0f, texelStepY = 0.0f;
  float halfStepX = 0.0f, halfStepY = 0.0f;
  u32 phase = 0;
  float offsetScale = 1.0f;
  float outerOffsetBlend = 1.0f;
  float velocityConstant = 0.5f;
  float forceConstant = 0.25f;
  float forceScale = 1.0f;
  float normalScale = 0.8f;
  u32 stepsPerSecond = 20;
  platform::gfx::IGfxVertexBuffer* quadBuffer = nullptr;
  CGrowArray<CWaterDroplet, CUnsavedRecordTraits<CWaterDroplet>> droplets;
  float dropletChance = 0.1f;
  platform::gfx::IGfxTexture* droplet = nullptr;
  platform::gfx::IGfxTexture* initial = nullptr;
  platform::gfx::IGfxTexture* secondInitial = nullptr;
  // Held only while Init or a step draws into the targets.
  platform::gfx::IGfxSurface* frameTarget = nullptr;
  platform::gfx::IGfxSurface* frameDepth = nullptr;
  // Setting a target resets the viewport to the whole of it: the frame's view is put back too.
  platform::gfx::GfxViewport frameViewport;
  bool frameViewportKept = false;
  platform::gfx::IGfxTexture* targets[kWaterTargetCount] = {};
  platform::gfx::IGfxSurface* targetSurfaces[kWaterTargetCount] = {};
  platform::gfx::IGfxBaseTexture* source = nullptr;  // not counted: one of the textures above
  i32 roles[kWaterTargetCount] = {-1, -1, -1, -1, -1, -1, -1};
  u32 shaders[kWaterShaderCount] = {kNoWaterShader, kNoWaterShader, kNoWaterShader, kNoWaterShader, kNoWaterShader,
                                    kNoWaterShader, kNoWaterShader, kNoWaterShader, kNoWaterShader};
  u32 addressMode = platform::gfx::kAddressWrap;
  bool capturePaced = false;
  u32 captureTime = 0;

 private:
  void KeepFrameTargets();
  void DropFrameTargets();
  platform::gfx::GfxResult RestoreFrameTargets();
  void LoadShaders();
  void CreateQuad();
  void CreateTargets();
  void LoadBitmaps();
  void SetOffsetConstants();
  void SetQuadTransform();
  void SetPassStates();
  void RunStep();
  void BeginPhase();
  void DrawPass(u32 shader, u32 selector, platform::gfx::IGfxBaseTexture* const stages[4], u32 role);
  void QueueDroplet();
  void DrawDroplets();
  void ReleaseTextures();
  platform::gfx::IGfxTexture* Target(u32 role) const;
};

// The terrain's simulation, made by CTerrainX::Startup while WaterSimulation is on; else null.
extern CWaterSimulation* WaterSimulationObject;

// The loss handling's slot: release before a device reset, Init(256, 256, 15) after it.
void RegisterWaterResources();

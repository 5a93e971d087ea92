// The water simulation's device work: shaders by name, the quad, the seven targets, the
// bitmaps, the step schedule with its five passes and the droplets, the debug view and the
// saved targets.
#include "terrain/water_simulation.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "core/random.h"
#include "core/virtual_file.h"
#include "platform/bitmap_image.h"
#include "platform/clock.h"
#include "platform/gfx_math.h"
#include "render/frame_capture.h"
#include "render/render_device.h"
#include "render/render_driver.h"
#include "render/shader_effects.h"
#include "render/water_resources.h"
#include "terrain/shader_terrain_path.h"
#include "terrain/terrain_console.h"
#include "terrain/terrain_core.h"

using namespace platform::gfx;

// Advances a water surface on the graphics device and leaves its normals in a texture. Init builds
// the resources; Step then turns elapsed time into fixed steps, and RunStep draws a quad through
// five passes: two for forces, then velocity, height and normals. Random droplets are added to the
// velocity before the height pass reads it. The passes address the seven targets through the roles
// table, which BeginPhase rearranges so that a step reads what the last one wrote. Step holds the
// frame's targets and states around all this.
CWaterSimulation* WaterSimulationObject = nullptr;

namespace {

constexpr u32 kQuadStride = 20;
constexpr u32 kQuadBytes = 4 * kQuadStride;
constexpr u32 kDropletHint = 1u << 20;
constexpr u32 kTransformRegister = 2;
constexpr u32 kOffsetRegister = 8;
constexpr u32 kLevelsRegister = 30;
constexpr u32 kAxisRegister = 31;
constexpr u32 kSelectorRegister = 50;
constexpr u32 kPassStages = 4;
constexpr u32 kWrapStates = 8;
constexpr float kRandMax = 32767.0f;
constexpr u32 kBitmapHeaderBytes = 54;
constexpr u32 kLongestStallSeconds = 4;

struct CQuadVertex {
  float x, y, z, u, v;
};
// The corners run around the quad, so a fan of two triangles covers it. v falls as y rises, which
// puts the top row of a texture at the top.
constexpr CQuadVertex kQuad[4] = {{-1, -1, 0, 0, 1}, {1, -1, 0, 1, 1}, {1, 1, 0, 1, 0}, {-1, 1, 0, 0, 0}};

// The order must match the shader indices, since LoadShaders stores the handle of name i in
// shaders[i].
const char* const kShaderNames[] = {"vsWaterGenShader",    "psWaterGenShader_F1", "psWaterGenShader_F2",
                                    "psWaterGenShader_AF", "psWaterGenShader_AV", "psEqAvg",
                                    "psGenNormal"};

// The roles at a restart: height in, height out, velocity in, velocity out, force 1, force 2, normal.
constexpr i32 kRestartRoles[kWaterTargetCount] = {4, 0, 1, 2, 3, 5, 6};

// Nulling the pointer makes a repeated release do nothing, so the creating methods can start with
// it and run again on the same members.
template <class T>
void ReleaseHeld(T*& held) {
  if (held != nullptr) held->Release();
  held = nullptr;
}

void Vector(u32 reg, float x, float y, float z, float w) {
  const float v[4] = {x, y, z, w};
  renderDevice->SetVertexShaderConstant(reg, v, 1);
}
void Pixel(u32 reg, float x, float y, float z, float w) {
  const float v[4] = {x, y, z, w};
  renderDevice->SetPixelShaderConstant(reg, v, 1);
}

// Transposed scaling x look-at from (0, 0, -5) x orthographic; what a quad of +-1 maps through.
GfxMatrix QuadMatrix(float scale, float atX, float atY, float orthoSide) {
  // The eye stays put and only the look-at point moves, so the quad shifts the opposite way: with
  // atX = 1 its centre lands at -5 / sqrt(26), about -0.98.
  const GfxVector eye{0.0f, 0.0f, -5.0f}, at{atX, atY, 0.0f}, up{0.0f, 1.0f, 0.0f};
  GfxMatrix scaling, view, projection, product, transposed;
  MatrixScaling(&scaling, scale, scale, 1.0f);
  MatrixLookAtLH(&view, &eye, &at, &up);
  MatrixOrthoLH(&projection, orthoSide, orthoSide, 0.2f, 20.0f);
  MatrixMultiply(&product, &scaling, &view);
  MatrixMultiply(&product, &product, &projection);
  // After the transposition each of the four shader registers holds one column of the product,
  // ready for a dot product with the position.
  MatrixTranspose(&transposed, &product);
  return transposed;
}

// A file that does not load gives null without a trace; one that does not convert is traced and
// gives whatever texture the conversion left, null if it set none.
IGfxTexture* LoadBitmapTexture(const char* name, u32 hint) {
  CNarrowString path(kWaterResourceFolder);
  path += name;
  const u8* bytes = nullptr;
  u32 size = 0;
  if (CTerrainX::LoadFile(path.Text(), &bytes, &size, hint) != 1) return nullptr;
  IGfxTexture* texture = nullptr;
  const BitmapResult result = CreateTextureFromBitmap(renderDevice, bytes, size, &texture);
  if (result != BitmapResult::kOk) DebugTrace("water bitmap '%s': %s\n", path.Text(), BitmapResultName(result));
  return texture;
}

// The device states a step changes, read before it and put back after it, so that what the
// frame draws later looks the same whether a step ran in its frame or not. A device that
// cannot answer a state keeps what the step left.
class CStateGuard {
 public:
  // Covers the render states, the stage states of the first four stages and the vertex shader.
  // Textures, shader constants, the stream source and the pixel shader are outside it.
  CStateGuard() {
    for (u32 state = 0; state < kRsStateCount; ++state)
      render_[state].kept = renderDevice->GetRenderState(state, &render_[state].value) == kGfxOk;
    for (u32 stage = 0; stage < kPassStages; ++stage)
      for (u32 type = 0; type < kTssStateCount; ++type)
        stages_[stage][type].kept = renderDevice->GetTextureStageState(stage, type, &stages_[stage][type].value) == kGfxOk;
    shaderKept_ = renderDevice->GetVertexShader(&shader_) == kGfxOk;
  }
  ~CStateGuard() {
    for (u32 state = 0; state < kRsStateCount; ++state)
      if (render_[state].kept) renderDevice->SetRenderState(state, render_[state].value);
    for (u32 stage = 0; stage < kPassStages; ++stage)
      for (u32 type = 0; type < kTssStateCount; ++type)
        if (stages_[stage][type].kept) renderDevice->SetTextureStageState(stage, type, stages_[stage][type].value);
    if (shaderKept_) renderDevice->SetVertexShader(shader_);
  }
  // A copy would put the same states back a second time, at the end of its own life.
  CStateGuard(const CStateGuard&) = delete;
  CStateGuard& operator=(const CStateGuard&) = delete;

 private:
  struct CKept {
    u32 value = 0;
    bool kept = false;
  };
  CKept render_[kRsStateCount];
  CKept stages_[kPassStages][kTssStateCount];
  u32 shader_ = 0;
  bool shaderKept_ = false;
};

// Low byte first, the order bitmap headers use: 0x1234 becomes 34 12.
void PutU16(std::vector<u8>& out, u32 v) {
  out.push_back(u8(v));
  out.push_back(u8(v >> 8));
}
void PutU32(std::vector<u8>& out, u32 v) {
  PutU16(out, v & 0xFFFF);
  PutU16(out, v >> 16);
}

}  // namespace

CWaterSimulation::~CWaterSimulation() {
  Release();
}

// Goes from role to target index to texture. The answer is null for an index out of range and for
// a target whose creation failed.
IGfxTexture* CWaterSimulation::Target(u32 role) const {
  const i32 index = roles[role];
  return index >= 0 && index < i32(kWaterTargetCount) ? targets[index] : nullptr;
}

// No phase moves the normal role, so the result stays in the same target from step to step.
IGfxTexture* CWaterSimulation::OutputTexture() const { return Target(kRoleNormal); }

// The result reports only whether the frame's own targets went back. Resources that could not be
// made stay null, or kNoWaterShader for a shader.
GfxResult CWaterSimulation::Init(u32 targetWidth, u32 targetHeight, u32 steps) {
  width = targetWidth;
  height = targetHeight;
  stepsPerSecond = steps;
  if (renderDevice == nullptr) return kGfxInvalidCall;
  // CreateTargets binds the new targets, so the frame's target must be taken before it and put
  // back at the end.
  KeepFrameTargets();
  LoadShaders();
  renderDevice->SetVertexShader(shaders[kWaterVertexShader]);
  CreateQuad();
  CreateTargets();
  LoadBitmaps();
  SetOffsetConstants();
  SetQuadTransform();
  std::copy_n(kRestartRoles, kWaterTargetCount, roles);
  const GfxResult restored = RestoreFrameTargets();
  DropFrameTargets();
  return restored;
}

void CWaterSimulation::KeepFrameTargets() {
  // Surfaces still held from an earlier call are released first, or their references would be lost
  // when the members are overwritten.
  DropFrameTargets();
  if (renderDevice->GetRenderTarget(&frameTarget) != kGfxOk) frameTarget = nullptr;
  if (renderDevice->GetDepthStencilSurface(&frameDepth) != kGfxOk) frameDepth = nullptr;
  frameViewportKept = renderDevice->GetViewport(&frameViewport) == kGfxOk;
}

void CWaterSimulation::DropFrameTargets() {
  ReleaseHeld(frameTarget);
  ReleaseHeld(frameDepth);
}

GfxResult CWaterSimulation::RestoreFrameTargets() {
  const GfxResult result = renderDevice->SetRenderTarget(frameTarget, frameDepth);
  // The viewport comes second because in Direct3D a change of render target resets it to the whole
  // target.
  if (frameViewportKept) renderDevice->SetViewport(&frameViewport);
  return result;
}

void CWaterSimulation::LoadShaders() {
  SelectShaderEffect(kEffectWater);
  CShaderEffect& effect = CurrentEffect();
  for (u32 i = 0; i < std::size(kShaderNames); ++i) {
    shaders[i] = kNoWaterShader;
    u32 handle = 0;
    // Entry kWaterVertexShader is looked up among the vertex shaders, the others among the pixel
    // shaders. A failed lookup keeps the kNoWaterShader set above.
    if (i == kWaterVertexShader ? effect.GetVertexShader(kShaderNames[i], &handle) == kGfxOk
                                : effect.GetPixelShader(kShaderNames[i], &handle) == kGfxOk)
      shaders[i] = handle;
  }
}

void CWaterSimulation::CreateQuad() {
  ReleaseHeld(quadBuffer);
  // The managed pool lets the buffer outlive a device reset, unlike the default-pool targets
  // below.
  if (renderDevice->CreateVertexBuffer(kQuadBytes, kUsageWriteOnly, 0, kPoolManaged, &quadBuffer) != kGfxOk) {
    quadBuffer = nullptr;
    return;
  }
  u8* data = nullptr;
  if (quadBuffer->Lock(0, 0, &data, 0) == kGfxOk) {
    std::memcpy(data, kQuad, kQuadBytes);
    quadBuffer->Unlock();
  }
}

void CWaterSimulation::CreateTargets() {
  for (u32 i = 0; i < kWaterTargetCount; ++i) {
    ReleaseHeld(targetSurfaces[i]);
    ReleaseHeld(targets[i]);
    // Render targets have to lie in the default pool, which is why they must be released before a
    // device reset and built again after it.
    if (renderDevice->CreateTexture(width, height, 1, kUsageRenderTarget, kFormatX8R8G8B8, kPoolDefault, &targets[i]) !=
        kGfxOk) {
      targets[i] = nullptr;
      continue;
    }
    if (targets[i]->GetSurfaceLevel(0, &targetSurfaces[i]) != kGfxOk) targetSurfaces[i] = nullptr;
    // This leaves a water target bound when the loop ends; Init undoes it through
    // RestoreFrameTargets.
    renderDevice->SetRenderTarget(targetSurfaces[i], nullptr);
  }
}

// Each image may end up null: without the droplet no drops are drawn, and without the second
// initial image BeginPhase clears the velocity instead.
void CWaterSimulation::LoadBitmaps() {
  ReleaseHeld(droplet);
  ReleaseHeld(initial);
  ReleaseHeld(secondInitial);
  droplet = LoadBitmapTexture("w_droplet.bmp", kDropletHint);
  initial = LoadBitmapTexture("w_initial.bmp", 0);
  secondInitial = LoadBitmapTexture("w_initial2.bmp", 0);
}

void CWaterSimulation::SetOffsetConstants() {
  // One texel when offsetScale is 1: a width of 256 gives t = 1/256 and h = 1/512. The lower bound
  // of 1 avoids a division by zero.
  const float t = offsetScale / float(std::max(width, 1u));
  const float h = t / 2.0f, b = outerOffsetBlend;
  texelStepX = texelStepY = t;
  halfStepX = halfStepY = h;
  // Entry [j][k] goes to register 8 + 5j + k, so the table fills 8 to 27. Column 0 is the
  // unshifted point for all four rows; column 4 holds the neighbours one step left, right, down
  // and up.
  const float sets[4][5][2] = {
      {{h, h}, {h, h}, {h, h}, {h + t * b, h}, {h - t, h}},
      {{h, h}, {h - t, h}, {h, h - t}, {h - t * b, h}, {h + t, h}},
      {{h, h}, {h + t, h}, {h, h}, {h, h + t * b}, {h, h + t}},
      {{h, h}, {h, h + t}, {h, h}, {h, h - t * b}, {h, h - t}},
  };
  // The step fields above are set even without a device; only the upload needs one.
  if (renderDevice == nullptr) return;
  for (u32 j = 0; j < 4; ++j) {
    for (u32 k = 0; k < 5; ++k) Vector(kOffsetRegister + 5 * j + k, sets[j][k][0], sets[j][k][1], 0.0f, 0.0f);
  }
}

// Scale 2 takes a corner from 1 to 2, and half the side of 4 brings it back to 1, so the quad
// fills the target exactly.
void CWaterSimulation::SetQuadTransform() { quadTransform = QuadMatrix(2.0f, 0.0f, 0.0f, 4.0f); }

// Sets a known base for the passes whatever the frame drew before. RunStep calls it first and then
// replaces the U and V addressing and the two point filters with its own.
void CWaterSimulation::SetPassStates() {
  for (u32 stage = 0; stage < kPassStages; ++stage) {
    for (u32 address : {kTssAddressU, kTssAddressV, kTssAddressW})
      renderDevice->SetTextureStageState(stage, address, kAddressClamp);
    renderDevice->SetTextureStageState(stage, kTssMagFilter, kFilterPoint);
    renderDevice->SetTextureStageState(stage, kTssMinFilter, kFilterPoint);
    renderDevice->SetTextureStageState(stage, kTssMipFilter, kFilterNone);
    // Each stage samples with its own coordinate set, so four stages can read four different
    // offsets.
    renderDevice->SetTextureStageState(stage, kTssTexCoordIndex, stage);
    renderDevice->SetTextureStageState(stage, kTssResultArg, kTaCurrent);
  }
  for (u32 wrap = 0; wrap < kWrapStates; ++wrap) renderDevice->SetRenderState(kRsWrap0 + wrap, 0);
  renderDevice->SetTextureStageState(0, kTssColorOp, kTopSelectArg1);
  for (u32 state : {kRsAlphaBlendEnable, kRsZEnable, kRsZWriteEnable, kRsFogEnable, kRsDitherEnable,
                    kRsAlphaTestEnable, kRsSpecularEnable, kRsStencilEnable, kRsLighting, kRsColorVertex})
    renderDevice->SetRenderState(state, 0);
  // One and zero replace the target's content; DrawDroplets switches to one and one for its
  // additive quads.
  renderDevice->SetRenderState(kRsSrcBlend, kBlendOne);
  renderDevice->SetRenderState(kRsDestBlend, kBlendZero);
  renderDevice->SetRenderState(kRsFillMode, 3);
  renderDevice->SetRenderState(kRsCullMode, kCullNone);
}

// Gives the machine's tick count, or during a frame capture a clock that gains kCaptureFrameMs for
// each call with frame set, so captured water moves at a fixed pace however long a frame takes.
u32 CWaterSimulation::Now(bool frame) {
  if (frameCaptureState.capturing == 0) {
    const u32 now = platform::GetTickCountMs();
    // Back on the machine's clock, which the capture's pace may have run ahead of.
    if (capturePaced) lastStepTime = now;
    capturePaced = false;
    return now;
  }
  if (!capturePaced) {
    capturePaced = true;
    // Starting from the last step makes the first captured frame see exactly one kCaptureFrameMs
    // of elapsed time.
    captureTime = lastStepTime;
  }
  if (frame) captureTime += kCaptureFrameMs;
  return captureTime;
}

// Phase 0 makes the next step load the initial state again. The clock is read without advancing
// the capture time, as no frame passes here.
void CWaterSimulation::RestartClock() {
  phase = 0;
  stepCounter = 0;
  lastStepTime = Now(false);
}

// Returns the number of steps run, 0 when nothing was due or the simulation cannot run.
i32 CWaterSimulation::Step() {
  if (renderDevice == nullptr || !HasTargets() || stepsPerSecond == 0) return 0;
  const u32 now = Now(true);
  const float interval = 1000.0f / float(stepsPerSecond);
  // A clock behind the last step runs nothing; a stall longer than a few seconds runs only
  // their steps, so that the frame after it does not freeze.
  const i32 elapsed = i32(now - lastStepTime);
  // At 40 steps a second the interval is 25 ms: 60 ms gives 2 steps, and a stall of 10 s is held
  // to 40 * 4 = 160 instead of 400.
  u32 due = elapsed > 0 ? std::min(u32(float(elapsed) / interval), stepsPerSecond * kLongestStallSeconds) : 0;
  // The first call runs exactly one step whatever the clock says, so the output is drawn at once.
  if (firstStep) {
    due = 1;
    firstStep = false;
  }
  // lastStepTime stays as it was here, so frames shorter than an interval add up until a step is
  // due. Leaving before the guard also spares them its many state reads.
  if (due == 0) return 0;
  const CStateGuard states;
  KeepFrameTargets();
  for (u32 i = 0; i < due; ++i) {
    ++stepCounter;
    // With WaterRestartSteps at 100, every hundredth step starts over from the initial images.
    if (stepCounter == WaterRestartSteps) {
      stepCounter = 0;
      phase = 0;
    }
    // The clock moves to now, not to the end of the last whole interval: the 10 ms left over from
    // 60 ms at 25 ms a step are not carried on.
    lastStepTime = now;
    RunStep();
    RestoreFrameTargets();
  }
  DropFrameTargets();
  return i32(due);
}

// Chooses what the step reads and writes. Phase 0 starts afresh from the images; phases 1 and 2
// then alternate.
void CWaterSimulation::BeginPhase() {
  if (phase == 0) {
    std::copy_n(kRestartRoles, kWaterTargetCount, roles);
    source = initial;
    if (secondInitial == nullptr) {
      // Target 1 is the incoming velocity under the restart roles, the only velocity this step
      // reads before writing.
      renderDevice->SetRenderTarget(targetSurfaces[1], nullptr);
      renderDevice->Clear(0, nullptr, kClearTarget, kWaterMidGrey, 1.0f, 0);
    } else {
      IGfxSurface* from = nullptr;
      if (secondInitial->GetSurfaceLevel(0, &from) == kGfxOk) {
        // Null rectangles copy the whole surface. Both velocity targets get the image.
        for (u32 i : {1u, 2u}) renderDevice->CopyRects(from, nullptr, 0, targetSurfaces[i], nullptr);
        from->Release();
      }
    }
    return;
  }
  // The last output becomes the input: after a restart wrote target 0, phase 1 reads 0 and writes
  // 4, and phase 2 reads 4 and writes 0.
  std::swap(roles[kRoleHeightIn], roles[kRoleHeightOut]);
  source = Target(kRoleHeightIn);
  // Target 2 received the velocity in phase 0, so phase 1 reads 2 and writes 1, and phase 2 turns
  // that round.
  roles[kRoleVelocityIn] = phase == 1 ? 2 : 1;
  roles[kRoleVelocityOut] = phase == 1 ? 1 : 2;
}

// Draws the full quad into the target of the given role. That target must not be among the stages,
// since Direct3D does not define reading a texture while it is rendered to.
void CWaterSimulation::DrawPass(u32 shader, u32 selector, IGfxBaseTexture* const stages[4], u32 role) {
  const i32 index = roles[role];
  if (index < 0 || index >= i32(kWaterTargetCount)) return;
  renderDevice->SetRenderTarget(targetSurfaces[index], nullptr);
  renderDevice->SetRenderState(kRsAlphaBlendEnable, 0);
  renderDevice->SetVertexShaderConstant(kTransformRegister, quadTransform.m, 4);
  Vector(kSelectorRegister, float(selector), 1.0f, 0.0f, 0.0f);
  renderDevice->SetPixelShader(shaders[shader]);
  // Null entries matter too: they unbind what an earlier pass left on a stage, which may be the
  // target of this one.
  for (u32 stage = 0; stage < kPassStages; ++stage) renderDevice->SetTexture(stage, stages[stage]);
  renderDevice->DrawPrimitive(kPrimitiveTriangleFan, 0, 2);
}

// The order of the passes is fixed by their data: each reads a target that an earlier pass of the
// step, or the previous step, has filled.
void CWaterSimulation::RunStep() {
  BeginPhase();
  SetOffsetConstants();
  SetPassStates();
  renderDevice->SetVertexShader(shaders[kWaterVertexShader]);
  renderDevice->SetStreamSource(0, quadBuffer, kQuadStride);
  Vector(kAxisRegister, 0.0f, 1.0f, 0.0f, 0.0f);
  Pixel(2, forceScale, forceScale, forceScale, 1.0f);
  Pixel(1, 0.5f, 0.5f, 0.5f, 1.0f);
  renderDevice->SetRenderState(kRsFillMode, 3);
  Vector(kLevelsRegister, 0.0f, 0.5f, 1.0f, 2.0f);
  for (u32 stage = 0; stage < kPassStages; ++stage) {
    // These replace the clamp and point sampling of SetPassStates; the W address and the mip
    // filter keep its values.
    renderDevice->SetTextureStageState(stage, kTssAddressU, addressMode);
    renderDevice->SetTextureStageState(stage, kTssAddressV, addressMode);
    renderDevice->SetTextureStageState(stage, kTssMagFilter, kFilterLinear);
    renderDevice->SetTextureStageState(stage, kTssMinFilter, kFilterLinear);
  }

  IGfxBaseTexture* const f1[4] = {source, source, source, source};
  DrawPass(kWaterPsF1, 1, f1, kRoleForce1);
  IGfxBaseTexture* const f2[4] = {source, source, Target(kRoleForce1), nullptr};
  DrawPass(kWaterPsF2, 2, f2, kRoleForce2);
  // Pixel constant 0 is shared: the force constant serves this pass, and the velocity constant
  // must replace it before the height pass.
  Pixel(0, forceConstant, forceConstant, forceConstant, 1.0f);
  IGfxBaseTexture* const af[4] = {Target(kRoleVelocityIn), Target(kRoleForce2), nullptr, nullptr};
  DrawPass(kWaterPsAF, 0, af, kRoleVelocityOut);
  // Droplets go in after the velocity target has been written, as the pass would overwrite them,
  // and before the height pass reads it.
  QueueDroplet();
  DrawDroplets();
  renderDevice->SetStreamSource(0, quadBuffer, kQuadStride);
  renderDevice->SetRenderState(kRsAlphaBlendEnable, 0);
  Pixel(0, velocityConstant, velocityConstant, velocityConstant, 1.0f);
  IGfxBaseTexture* const av[4] = {source, Target(kRoleVelocityOut), nullptr, nullptr};
  DrawPass(kWaterPsAV, 0, av, kRoleHeightOut);
  Pixel(5, normalScale, 0.0f, 0.0f, 0.0f);
  Pixel(6, 0.0f, normalScale, 0.0f, 0.0f);
  IGfxTexture* heights = Target(kRoleHeightOut);
  IGfxBaseTexture* const normal[4] = {heights, heights, heights, heights};
  DrawPass(kWaterPsGenNormal, 4, normal, kRoleNormal);
  renderDevice->SetPixelShader(0);
  // Phase 0 occurs only at a restart; from it the sequence runs 1, 2, 1, 2.
  phase = phase == 1 ? 2 : 1;
}

// Adds at most one droplet a step. One random number is drawn in any case and three more when a
// drop falls, so the order and number of calls shape the random sequence.
void CWaterSimulation::QueueDroplet() {
  const float r = float(CrtRand()) / kRandMax;
  // A chance of 0 gives no drops, because r is never below 0.
  if (!(r < dropletChance)) return;
  CWaterDroplet drop;
  drop.x = float(CrtRand()) / kRandMax;
  drop.y = float(CrtRand()) / kRandMax;
  // Sizes run from 10 to 35. DrawDroplets divides by them, so a larger number gives a smaller
  // drop.
  drop.size = float(CrtRand()) / kRandMax * 25.0f + 10.0f;
  droplets.Add(drop);
}

void CWaterSimulation::DrawDroplets() {
  // Without the droplet image a drawn quad would add flat white: droplets add nothing then.
  const i32 index = roles[kRoleVelocityOut];
  if (droplet != nullptr && droplets.GetSize() > 0 && index >= 0) {
    renderDevice->SetRenderTarget(targetSurfaces[index], nullptr);
    // Without a pixel shader the texture stage states set below decide the colour: the droplet
    // image alone.
    renderDevice->SetPixelShader(0);
    renderDevice->SetVertexShader(shaders[kWaterVertexShader]);
    renderDevice->SetTexture(0, droplet);
    renderDevice->SetRenderState(kRsAlphaBlendEnable, 1);
    renderDevice->SetRenderState(kRsSrcBlend, kBlendOne);
    // One and one add the image to the velocity already there, and overlapping drops add up until
    // a channel saturates.
    renderDevice->SetRenderState(kRsDestBlend, kBlendOne);
    renderDevice->SetTextureStageState(0, kTssColorOp, kTopSelectArg1);
    renderDevice->SetTextureStageState(0, kTssColorArg1, kTaTexture);
    renderDevice->SetTextureStageState(0, kTssColorArg2, kTaTFactor);
    renderDevice->SetTextureStageState(0, kTssAlphaOp, kTopDisable);
    renderDevice->SetTextureStageState(1, kTssColorOp, kTopDisable);
    for (const CWaterDroplet& drop : droplets) {
      // Size 10 makes the quad a tenth of the target's width, size 35 a thirty-fifth. x and y are
      // spread from 0..1 to -1..1 for the look-at point.
      const GfxMatrix transform = QuadMatrix(1.0f / drop.size, 2.0f * drop.x - 1.0f, 2.0f * drop.y - 1.0f, 2.0f);
      renderDevice->SetVertexShaderConstant(kTransformRegister, transform.m, 4);
      renderDevice->DrawPrimitive(kPrimitiveTriangleFan, 0, 2);
    }
    renderDevice->SetVertexShaderConstant(kTransformRegister, quadTransform.m, 4);
    RestoreFrameTargets();
  }
  // Emptied even when nothing was drawn, so the queue cannot grow while the droplet image is
  // absent.
  droplets.SetSize(0);
}

void CWaterSimulation::DrawDebugView() {
  // Maps the console value to a picture: 0 is the droplet, 1 the initial image, 2 and 3 the height
  // targets 0 and 4, and so on. Values past the table show target 0.
  static constexpr i32 kShown[] = {-1, -2, 0, 4, 1, 2, 3, 5, 6};
  const i32 pick = WaterDebugTexture < std::size(kShown) ? kShown[WaterDebugTexture] : 0;
  IGfxBaseTexture* texture = pick == -1 ? droplet : pick == -2 ? initial : targets[pick];
  if (renderDevice == nullptr) return;
  renderDevice->SetTexture(0, texture);
  if (RenderDriver.RenderDrawSprite != nullptr)
    RenderDriver.RenderDrawSprite(0.0f, 256.0f, 0.0f, 256.0f, 0.0f, 1.0f, 0.0f, 1.0f, 0xFFFFFFFF, 0.001f);
}

// Writes a 24-bit bitmap and returns 0 when the file cannot be opened or closed properly. A target
// that cannot be read back still yields a file, with black pixels.
i32 CWaterSimulation::SaveTargetBitmap(const char* fileName, u32 index) {
  CVirtualFile file;
  if (fileName == nullptr || !file.Open(fileName, kModeWrite) || file.GetState() != kStreamGood) return 0;
  // Bitmap rows are padded to a multiple of 4 bytes: 5 pixels take 15 bytes and are stored as 16.
  const u32 rowBytes = (width * 3 + 3) / 4 * 4;
  std::vector<u8> bytes;
  bytes.reserve(kBitmapHeaderBytes + size_t(rowBytes) * height);
  bytes.push_back('B');
  bytes.push_back('M');
  PutU32(bytes, rowBytes * height + kBitmapHeaderBytes);
  PutU32(bytes, 0);
  PutU32(bytes, kBitmapHeaderBytes);
  for (u32 v : {40u, width, height}) PutU32(bytes, v);
  PutU16(bytes, 1);
  PutU16(bytes, 24);
  for (u32 v : {0u, 0u, 100u, 100u, 0u, 0u}) PutU32(bytes, v);
  std::vector<u32> pixels(size_t(width) * height, 0);
  IGfxTexture* copy = nullptr;
  IGfxSurface* to = nullptr;
  // The target is first copied into a managed texture, since a default-pool render target texture
  // cannot be locked for reading.
  if (renderDevice != nullptr && index < kWaterTargetCount && targetSurfaces[index] != nullptr &&
      renderDevice->CreateTexture(width, height, 1, 0, kFormatX8R8G8B8, kPoolManaged, &copy) == kGfxOk &&
      copy->GetSurfaceLevel(0, &to) == kGfxOk &&
      renderDevice->CopyRects(targetSurfaces[index], nullptr, 0, to, nullptr) == kGfxOk) {
    GfxLockedRect locked;
    if (copy->LockRect(0, &locked, nullptr, kLockReadOnly) == kGfxOk) {
      // Copied row by row because the locked pitch may be larger than width * 4.
      for (u32 y = 0; y < height; ++y)
        std::memcpy(pixels.data() + size_t(y) * width, static_cast<const u8*>(locked.bits) + size_t(y) * locked.pitch,
                    size_t(width) * 4);
      copy->UnlockRect(0);
    }
  }
  ReleaseHeld(to);
  ReleaseHeld(copy);
  // A positive height in the header means the bottom row comes first. The test before the
  // decrement ends the unsigned loop after row 0.
  for (u32 row = height; row-- > 0;) {
    const size_t start = bytes.size();
    for (u32 x = 0; x < width; ++x) {
      const u32 p = pixels[size_t(row) * width + x];
      // The low byte of X8R8G8B8 is blue, so the bytes leave in the blue, green, red order a
      // bitmap expects.
      bytes.push_back(u8(p));
      bytes.push_back(u8(p >> 8));
      bytes.push_back(u8(p >> 16));
    }
    bytes.resize(start + rowBytes, 0);
  }
  file.Write(bytes.data(), u32(bytes.size()));
  return file.Close() ? 1 : 0;
}

void CWaterSimulation::ReleaseTextures() {
  for (u32 i = 0; i < kWaterTargetCount; ++i) {
    ReleaseHeld(targetSurfaces[i]);
    ReleaseHeld(targets[i]);
  }
  ReleaseHeld(droplet);
  ReleaseHeld(initial);
  ReleaseHeld(secondInitial);
  // source is borrowed from the initial image or a height target, so it must not outlive them;
  // BeginPhase sets it again.
  source = nullptr;
}

i32 CWaterSimulation::Release() {
  ReleaseHeld(quadBuffer);
  DropFrameTargets();
  ReleaseTextures();
  return 0;
}

// Leaves the managed quad buffer alone and drops what the device must be rid of before a reset.
i32 CWaterSimulation::ReleaseTargets() {
  ReleaseTextures();
  return 0;
}

namespace {

// Lets the render side release and rebuild the water without knowing the simulation; each call
// does nothing while no simulation object exists.
class CWaterResourcesServer : public IWaterResources {
 public:
  bool Exists() override { return WaterSimulationObject != nullptr; }
  void ReleaseDriverResources() override {
    if (WaterSimulationObject != nullptr) WaterSimulationObject->ReleaseTargets();
  }
  void CreateDriverResources(u32 width, u32 height, u32 steps) override {
    if (WaterSimulationObject == nullptr) return;
    WaterSimulationObject->Init(width, height, steps);
    // Init resets the roles but not the phase, and the new targets hold no water yet, so the next
    // step has to begin at phase 0.
    WaterSimulationObject->RestartClock();
  }
};
CWaterResourcesServer waterResourcesServer;

}  // namespace

// The installed object is static, so the pointer stays valid while the program runs.
void RegisterWaterResources() { waterResources.Install(&waterResourcesServer); }

// The table's fills: what the device back end offers for each slot and the fixed defaults of
// the slots it has nothing for.
#include "render/render_driver.h"

#include "platform/message_box.h"
#include "render/back_buffer_capture.h"
#include "render/batch_cache.h"
#include "render/driver_texture.h"
#include "render/render_device.h"
#include "render/render_state_slots.h"
#include "render/screen_drawing.h"
#include "render/screen_triangles.h"

// Every member has a null initialiser, so the table is constant-initialised and code running
// during static start-up already sees null slots.
CRenderDriver RenderDriver;

namespace {

// Passes the box's answer through. Stubs 1, 2, 5 and 8 hand it on to their caller, while 3, 4 and
// 6 drop it and answer 1.
i32 ShowStubBox(const char* text) { return platform::ShowMessageBox(text, "", platform::kMessageBoxOk); }

i32 StubD3D1() { return ShowStubBox("D3D1"); }
i32 StubD3D2() { return ShowStubBox("D3D2"); }
i32 StubD3D3() {
  ShowStubBox("D3D3");
  return 1;
}
i32 StubD3D4() {
  ShowStubBox("D3D4");
  return 1;
}
i32 StubD3D5() { return ShowStubBox("D3D5"); }
// Sits in RenderPassHookA. SelectPassHook only copies the pointer at each begun scene, so no box
// appears unless something calls the hook.
i32 StubD3D6() {
  ShowStubBox("D3D6");
  return 1;
}
i32 StubD3D8() { return ShowStubBox("D3D8"); }
// Called for every entry of a list every frame: a box each time would stop the game, so it
// answers 0 without one.
i32 DrawListEntryNothing(u32) { return 0; }

}  // namespace

i32 RenderReturnMinusOne() { return -1; }
i32 RenderReturnZero() { return 0; }

// Only stores function addresses and needs no device, so a second run gives the same entries. The
// slots it leaves out, such as RenderFlushVertexBatch and RenderSetGamma, keep what they held, as
// does currentPassHook.
void FillRenderDriver() {
  CRenderDriver& d = RenderDriver;
  d.RenderReserved1 = RenderReturnMinusOne;
  d.RenderReserved2 = RenderReturnMinusOne;
  d.RenderReserved3 = RenderReturnMinusOne;
  d.RenderSetDepthRange = ::RenderSetDepthRange;
  d.RenderDrawIndexedTriangles = ::RenderDrawIndexedTriangles;
  d.RenderDrawQuad = ::RenderDrawQuad;
  d.RenderDrawListEntry = DrawListEntryNothing;
  // DebugTrace is a template and the slot's type picks the instance: no argument here, one i32 for
  // RenderNotify, two for RenderCapacityHint. All three ignore what they get.
  d.RenderReserved4 = DebugTrace;
  d.RenderDrawSprite = ::RenderDrawSprite;
  d.RenderSupportsVertexFog = ::RenderSupportsVertexFog;
  d.RenderNotify = DebugTrace;
  d.RenderCapacityHint = DebugTrace;
  d.RenderWriteBackBuffer = ::RenderWriteBackBuffer;
  d.RenderCaptureBackBuffer = ::RenderCaptureBackBuffer;
  d.RenderSetAdditiveBlend = ::RenderSetAdditiveBlend;
  d.RenderDisableBlend = ::RenderDisableBlend;
  d.RenderSetAlphaBlend = ::RenderSetAlphaBlend;
  d.RenderSetModulatedAdditiveBlend = ::RenderSetModulatedAdditiveBlend;
  d.RenderSetDepthWrite = ::RenderSetDepthWrite;
  d.RenderSetDepthFunc = ::RenderSetDepthFunc;
  d.RenderSetTextureAddress = ::RenderSetTextureAddress;
  d.RenderSetFog = ::RenderSetFog;
  d.RenderBeginFrame = ::RenderBeginFrame;
  d.RenderEndFrame = ::RenderEndFrame;
  // The stub numbers do not follow the slot numbers: RenderReserved5 shows "D3D2" and
  // RenderReserved7 "D3D5". To find the slot behind a box, look its text up here.
  d.RenderReserved5 = StubD3D2;
  d.RenderReserved6 = StubD3D1;
  d.RenderReserved7 = StubD3D5;
  d.RenderReserved8 = StubD3D3;
  d.RenderUnbindTexture = ::RenderUnbindTexture;
  d.RenderBindTexture = ::RenderBindTexture;
  d.RenderCreateTexture = ::RenderCreateTexture;
  d.RenderReleaseTexture = ::RenderReleaseTexture;
  d.RenderSetFiltering = ::RenderSetFiltering;
  d.RenderSetFilter = ::RenderSetFilter;
  d.RenderSetSpecular = ::RenderSetSpecular;
  d.RenderSetDither = ::RenderSetDither;
  d.RenderSetFogColor = ::RenderSetFogColor;
  d.RenderDrawTriangle = ::RenderDrawTriangle;
  d.RenderDrawTriangleFog = ::RenderDrawTriangleFog;
  d.RenderDrawTriangleFogAlpha = ::RenderDrawTriangleFogAlpha;
  d.RenderDrawTriangleFogCulled = ::RenderDrawTriangleFogCulled;
  d.RenderDrawTriangleRgba = ::RenderDrawTriangleRgba;
  d.RenderDrawWorldTriangle = ::RenderDrawWorldTriangle;
  d.RenderQueueTriangle = ::RenderQueueTriangle;
  d.RenderQueueQuad = ::RenderQueueQuad;
  d.RenderFlushBatch = ::RenderFlushBatch;
  d.RenderFlushAllBatches = ::RenderFlushAllBatches;
  d.RenderClearBatchCache = ::RenderClearBatchCache;
  d.RenderDrawTriangleRgbaFogCulled = ::RenderDrawTriangleRgbaFogCulled;
  d.RenderDrawTriangleSpecular = ::RenderDrawTriangleSpecular;
  d.RenderReserved9 = StubD3D4;
  d.RenderReserved10 = RenderReturnZero;
  d.RenderPassHookA = StubD3D6;
  d.RenderPassHookB = RenderReturnZero;
  d.RenderReserved11 = StubD3D8;
}

// Copies what the slot holds at the time of the call, so it belongs after FillRenderDriver; before
// that, pass 1 stores null. With pass 3 neither test holds and the earlier hook stays.
void SelectPassHook(i32 pass) {
  if (pass == 1) RenderDriver.currentPassHook = RenderDriver.RenderPassHookA;
  if (pass == 0 || pass == 2) RenderDriver.currentPassHook = RenderDriver.RenderPassHookB;
}

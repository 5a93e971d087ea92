// The render-function table: the slots through which drawing callers reach the device. The
// device creation fills it (FillRenderDriver, then the capability step, then slot 1 last);
// before the first creation every slot is null. Releasing the device keeps the slots, which
// then touch nothing. Main thread only.
#pragma once

#include "platform/gfx_device.h"
#include "platform/types.h"
#include "render/color_values.h"
#include "render/texture_image.h"

// A forward declaration is enough, since the table passes CTexture by pointer only.
class CTexture;
using platform::gfx::GfxResult;

// Slot numbers count the members from 1 in declared order and leave out currentPassHook:
// RenderSetCursorPosition is 5, RenderSetGamma 14, RenderReserved11 61. Moving or inserting a
// member makes the numbers given at FillRenderDriver wrong. A call through a null slot is
// undefined behaviour, so slots the fill leaves out need a test first.
struct CRenderDriver {
  // Slot 1 is not set by FillRenderDriver, which is why the frame code tests it for null before
  // each call.
  void (*RenderFlushVertexBatch)() = nullptr;
  i32 (*RenderReserved1)() = nullptr;
  i32 (*RenderReserved2)() = nullptr;
  i32 (*RenderReserved3)() = nullptr;
  // FillRenderDriver skips this slot, so a filled table does not prove that it can be called; test
  // it for null.
  void (*RenderSetCursorPosition)(float x, float y) = nullptr;
  void (*RenderSetDepthRange)(float nearDepth, float farDepth) = nullptr;
  void (*RenderDrawIndexedTriangles)(const float* xy, const float* uv, u32 vertexCount, u32 triangleCount,
                                     const u16* indices, float z) = nullptr;
  void (*RenderDrawQuad)(float x0, float x1, float y0, float y1, float tu0, float tu1, float tv0, float tv1,
                         u32 colour, float z) = nullptr;
  // The present fill answers 0 for every entry and draws nothing.
  i32 (*RenderDrawListEntry)(u32 entry) = nullptr;
  void (*RenderReserved4)() = nullptr;
  void (*RenderDrawSprite)(float x0, float x1, float y0, float y1, float tu0, float tu1, float tv0, float tv1,
                           u32 colour, float z) = nullptr;
  // Answers from vertexFogAvailable without asking the device, so it also works while none exists.
  u32 (*RenderSupportsVertexFog)() = nullptr;
  void (*RenderNotify)(i32 value) = nullptr;
  void (*RenderSetGamma)(float red, float green, float blue) = nullptr;
  void (*RenderCapacityHint)(i32 vertices, i32 indices) = nullptr;
  void (*RenderWriteBackBuffer)(i32 left, i32 top, i32 right, i32 bottom, const u32* pixels) = nullptr;
  // The caller supplies the pixel memory. The start-up trace passes 0, 0, 0, 0 with room for one
  // pixel, which takes the right and bottom bounds as inclusive.
  void (*RenderCaptureBackBuffer)(i32 left, i32 top, i32 right, i32 bottom, u32* out) = nullptr;
  // Each blend setter stays in force until another one changes the same states, so a caller sets
  // the mode it needs before drawing.
  GfxResult (*RenderSetAdditiveBlend)() = nullptr;
  GfxResult (*RenderDisableBlend)() = nullptr;
  GfxResult (*RenderSetAlphaBlend)() = nullptr;
  GfxResult (*RenderSetModulatedAdditiveBlend)() = nullptr;
  GfxResult (*RenderSetDepthWrite)(u32 enable) = nullptr;
  // The argument is a switch and not a comparison code: 0 lets every depth pass, any other value
  // selects less-or-equal.
  GfxResult (*RenderSetDepthFunc)(u32 test) = nullptr;
  // Not 0 wraps and 0 clamps, in both texture directions of stage 0.
  GfxResult (*RenderSetTextureAddress)(u32 wrap) = nullptr;
  GfxResult (*RenderSetFog)(u32 enable) = nullptr;
  // On 0 no scene is open and RenderEndFrame must not follow; IRenderEngine::RenderFrame returns
  // at once in that case.
  u32 (*RenderBeginFrame)(const CColor* clearColour, u32 clear) = nullptr;
  u32 (*RenderEndFrame)(u32 present) = nullptr;
  i32 (*RenderReserved5)() = nullptr;
  i32 (*RenderReserved6)() = nullptr;
  i32 (*RenderReserved7)() = nullptr;
  i32 (*RenderReserved8)() = nullptr;
  void (*RenderUnbindTexture)(void* texture) = nullptr;
  void (*RenderBindTexture)(CTextureImage* image, u32 stage) = nullptr;
  u32 (*RenderCreateTexture)(CTextureImage* image) = nullptr;
  void (*RenderReleaseTexture)(CTextureImage* image) = nullptr;
  // Images of a second kind would use these; every image is of the first kind.
  void (*RenderBindTexture2)(CTextureImage* image) = nullptr;
  void (*RenderCreateTexture2)(CTextureImage* image) = nullptr;
  void (*RenderReleaseTexture2)(CTextureImage* image) = nullptr;
  // Takes a switch and sets both filters alike, whereas RenderSetFilter takes the device's own
  // filter codes, one for each.
  void (*RenderSetFiltering)(u32 linear) = nullptr;
  void (*RenderSetFilter)(u32 minFilter, u32 magFilter) = nullptr;
  GfxResult (*RenderSetSpecular)(u32 enable) = nullptr;
  GfxResult (*RenderSetDither)(u32 enable) = nullptr;
  GfxResult (*RenderSetFogColor)(const float rgb[3]) = nullptr;
  // The arguments come in three groups of the same shape, one per corner. The compiler cannot tell
  // one float or float pointer from another, so a swapped pair goes unnoticed.
  void (*RenderDrawTriangle)(const float* p0, const float* rgb0, float u0, float v0, const float* p1,
                             const float* rgb1, float u1, float v1, const float* p2, const float* rgb2, float u2,
                             float v2) = nullptr;
  void (*RenderDrawTriangleFog)(const float* p0, const float* rgb0, float u0, float v0, float fog0,
                                const float* p1, const float* rgb1, float u1, float v1, float fog1,
                                const float* p2, const float* rgb2, float u2, float v2, float fog2) = nullptr;
  // Fog is given per corner, but the one alpha at the end serves the whole triangle.
  void (*RenderDrawTriangleFogAlpha)(const float* p0, const float* rgb0, float u0, float v0, float fog0,
                                     const float* p1, const float* rgb1, float u1, float v1, float fog1,
                                     const float* p2, const float* rgb2, float u2, float v2, float fog2,
                                     float alpha) = nullptr;
  void (*RenderDrawTriangleFogCulled)(const float* p0, const float* rgb0, float u0, float v0, float fog0,
                                      const float* p1, const float* rgb1, float u1, float v1, float fog1,
                                      const float* p2, const float* rgb2, float u2, float v2,
                                      float fog2) = nullptr;
  void (*RenderDrawTriangleRgba)(const float* p0, const CColor* c0, float u0, float v0, const float* p1,
                                 const CColor* c1, float u1, float v1, const float* p2, const CColor* c2, float u2,
                                 float v2) = nullptr;
  void (*RenderDrawWorldTriangle)(const float* p0, const CColor* c0, float u0, float v0, float fog0,
                                  const float* p1, const CColor* c1, float u1, float v1, float fog1,
                                  const float* p2, const CColor* c2, float u2, float v2, float fog2) = nullptr;
  // Nine positions are three corners of three floats and six uv values three pairs; colour and fog
  // are single and hold for the whole triangle. The array sizes are not checked by the compiler,
  // so a shorter array would be read past its end.
  void (*RenderQueueTriangle)(const float positions[9], const CColor* colour, const float uv[6], float fog,
                              CTexture* texture, u32 mode) = nullptr;
  // Twelve positions make four corners, but there are only four uv values and two colours, so the
  // corners cannot each have a pair or a colour of their own.
  void (*RenderQueueQuad)(const float positions[12], const CColor* colourA, const CColor* colourB,
                          const float uv[4], float fog, CTexture* texture, u32 mode) = nullptr;
  void (*RenderFlushBatch)(CTexture* texture, u32 kind, u32 mode) = nullptr;
  void (*RenderFlushAllBatches)() = nullptr;
  // The frame calls this after RenderEndFrame, so triangles still queued at that point have missed
  // the frame.
  void (*RenderClearBatchCache)() = nullptr;
  void (*RenderDrawTriangleRgbaFogCulled)(const float* p0, const CColor* c0, float u0, float v0, float fog0,
                                          const float* p1, const CColor* c1, float u1, float v1, float fog1,
                                          const float* p2, const CColor* c2, float u2, float v2,
                                          float fog2) = nullptr;
  void (*RenderDrawTriangleSpecular)(const float* p0, const CColor* c0, const float* s0, float u0, float v0,
                                     float fog0, const float* p1, const CColor* c1, const float* s1, float u1,
                                     float v1, float fog1, const float* p2, const CColor* c2, const float* s2,
                                     float u2, float v2, float fog2) = nullptr;
  // Copied from RenderPassHookA or B by SelectPassHook; nothing calls it.
  i32 (*currentPassHook)() = nullptr;
  i32 (*RenderReserved9)() = nullptr;
  i32 (*RenderReserved10)() = nullptr;
  // SelectPassHook takes a copy, so a new value here reaches currentPassHook only at its next call
  // with pass 1.
  i32 (*RenderPassHookA)() = nullptr;
  i32 (*RenderPassHookB)() = nullptr;
  i32 (*RenderReserved11)() = nullptr;
};
extern CRenderDriver RenderDriver;

// Slots 2 to 61 except 5, 14 and 36 to 38, right after a device was created.
void FillRenderDriver();
// Pass 1 copies RenderPassHookA into the current pass hook, passes 0 and 2 RenderPassHookB;
// other values change nothing.
void SelectPassHook(i32 pass);

// The shared fills: the empty function, the constant answers and the message-box stubs
// (the box's answer, or 1 for those that answer 1).
template <typename... Args>
void DebugTrace(Args...) {}
// Plain functions with one body in the source file, while DebugTrace needs its body here so that
// each slot type can instantiate it.
i32 RenderReturnMinusOne();
i32 RenderReturnZero();

// The null graphics device's calls: each is checked as a real device would check it, recorded
// with its result and, where a lock or a copy needs them, done on real bytes.
#include "platform/gfx_null_device.h"

#include <algorithm>
#include <cstring>

#include "platform/gfx_shader_check.h"
#include "platform/window.h"

namespace platform::gfx::null_gfx {

// Checks graphics calls against a little device state and hands the outcome to the system's Note,
// whose return value becomes the call's result; nothing is rendered. BeginScene and EndScene
// bracket the draws, while Present and Reset need the scene closed. SetStreamSource and SetIndices
// store the buffers whose sizes and contents the draws are checked against, SetRenderTarget picks
// the target that GetRenderTarget wraps, and Forget clears those plain pointers. Shader handles
// live in two lists, one for vertex and one for pixel shaders. Track counts default-pool
// resources, and Reset is refused while that count is above zero.
void NullDevice::Track(u32 pool, int step) {
  if (pool == kPoolDefault) defaultPoolLive_ += step;
}

GfxResult NullDevice::TestCooperativeLevel() {
  if (system_->Refused("TestCooperativeLevel")) return kGfxInvalidCall;
  // The answer comes from the fixture's script; none of the device's own fields change, whatever
  // it is.
  return system_->Note("TestCooperativeLevel", system_->NextCooperativeLevel());
}

GfxResult NullDevice::Reset(GfxPresentParameters* parameters) {
  if (system_->Refused("Reset")) return kGfxInvalidCall;
  // ApplyParameters refills the back buffer's storage, so a reset must not run while that buffer
  // is locked. The live default-pool count is recorded with the refusal, which shows in the log
  // how many resources were still held.
  if (parameters == nullptr || inScene_ || defaultPoolLive_ > 0 || backBufferLocked) {
    return system_->Note("Reset", kGfxInvalidCall, defaultPoolLive_);
  }
  // The scripted failure comes before any change, so the target, the depth flag, the parameters
  // and the back buffer's bytes stay as they were.
  if (system_->Fixture().failReset) return system_->Note("Reset", kGfxDeviceLost);
  // Rendering goes back to the back buffer with depth on. The stream, the indices and the shader
  // lists carry over a reset.
  target_ = nullptr;
  depthOn_ = true;
  ApplyParameters(*parameters);
  // These are the sizes after ApplyParameters, so a windowed request for 0 x 0 is recorded with
  // the size that was filled in.
  return system_->Note("Reset", kGfxOk, parameters_.backBufferWidth, parameters_.backBufferHeight,
                       parameters_.backBufferFormat);
}

GfxResult NullDevice::GetDeviceCaps(GfxCaps* caps) {
  // The type can be fixed here because NullSystem::CreateDevice makes devices for kDeviceHal
  // alone.
  return system_->GetDeviceCaps(adapter_, kDeviceHal, caps);
}

GfxResult NullDevice::BeginScene() {
  if (system_->Refused("BeginScene")) return kGfxInvalidCall;
  // Scenes do not nest: a second BeginScene is refused and leaves the first one open, so one
  // EndScene still closes it.
  if (inScene_) return system_->Note("BeginScene", kGfxInvalidCall);
  inScene_ = true;
  return system_->Note("BeginScene", kGfxOk);
}

GfxResult NullDevice::EndScene() {
  if (system_->Refused("EndScene")) return kGfxInvalidCall;
  if (!inScene_) return system_->Note("EndScene", kGfxInvalidCall);
  inScene_ = false;
  return system_->Note("EndScene", kGfxOk);
}

GfxResult NullDevice::Clear(u32 count, const GfxRect* rects, u32 flags, u32 color, float z, u32 stencil) {
  if (system_->Refused("Clear")) return kGfxInvalidCall;
  (void)z;
  (void)stencil;
  // A count without an array is refused, but a count of 0 is accepted with or without one. No open
  // scene is asked for.
  return system_->Note("Clear", count > 0 && rects == nullptr ? kGfxInvalidCall : kGfxOk, count, flags, color);
}

GfxResult NullDevice::Present(const GfxRect*, const GfxRect*, WindowHandle window, const void*) {
  if (system_->Refused("Present")) return kGfxInvalidCall;
  // An open scene outranks the scripted fault: with both, the answer is kGfxInvalidCall, not
  // kGfxDeviceLost. Neither failure reaches PresentWindow.
  const GfxResult result = inScene_ ? kGfxInvalidCall : system_->Fixture().failPresent ? kGfxDeviceLost : kGfxOk;
  // The window counts the present, as it counts what any back end shows in it.
  if (result == kGfxOk) PresentWindow(window != 0 ? window : parameters_.deviceWindow);
  // The window is recorded as passed, so a 0 here on success means the device window was used.
  return system_->Note("Present", result, window);
}

GfxResult NullDevice::GetBackBuffer(u32 index, u32 type, IGfxSurface** surface) {
  if (system_->Refused("GetBackBuffer")) return kGfxInvalidCall;
  // There is one back buffer, so index 0 is the sole valid one; type is recorded without being
  // checked. Success makes a new surface object on each call, so two calls give two different
  // pointers to the same pixels.
  if (index != 0 || surface == nullptr) return system_->Note("GetBackBuffer", kGfxInvalidCall, index, type);
  *surface = new NullBackBuffer(this);
  return system_->Note("GetBackBuffer", kGfxOk, index, type);
}

GfxResult NullDevice::GetRenderTarget(IGfxSurface** surface) {
  if (system_->Refused("GetRenderTarget")) return kGfxInvalidCall;
  if (surface == nullptr) return system_->Note("GetRenderTarget", kGfxInvalidCall);
  // A null target_ stands for the back buffer and is recorded as serial 0. Level 0 is right for a
  // texture because SetRenderTarget takes no other level.
  if (target_ != nullptr)
    *surface = new NullTextureSurface(target_, 0);
  else
    *surface = new NullBackBuffer(this);
  return system_->Note("GetRenderTarget", kGfxOk, target_ != nullptr ? target_->Serial() : 0);
}

GfxResult NullDevice::GetDepthStencilSurface(IGfxSurface** surface) {
  if (system_->Refused("GetDepthStencilSurface")) return kGfxInvalidCall;
  if (surface == nullptr) return system_->Note("GetDepthStencilSurface", kGfxInvalidCall);
  // Without an automatic depth buffer there is no surface to give, which is answered differently
  // from a bad argument.
  if (!parameters_.enableAutoDepthStencil) return system_->Note("GetDepthStencilSurface", kGfxNotAvailable);
  *surface = new DepthSurface(this, parameters_);
  return system_->Note("GetDepthStencilSurface", kGfxOk);
}

GfxResult NullDevice::SetViewport(const GfxViewport* viewport) {
  if (system_->Refused("SetViewport")) return kGfxInvalidCall;
  if (viewport == nullptr) return system_->Note("SetViewport", kGfxInvalidCall);
  return system_->Note("SetViewport", kGfxOk, viewport->x, viewport->y, viewport->width, viewport->height);
}

GfxResult NullDevice::SetTransform(u32 state, const GfxMatrix* matrix) {
  if (system_->Refused("SetTransform")) return kGfxInvalidCall;
  // The map holds one matrix for each state, so a later call for the same state replaces the
  // earlier value. A null matrix changes nothing.
  if (matrix != nullptr && system_->Fixture().transforms != nullptr) (*system_->Fixture().transforms)[state] = *matrix;
  return system_->Note("SetTransform", matrix == nullptr ? kGfxInvalidCall : kGfxOk, state);
}

GfxResult NullDevice::SetRenderState(u32 state, u32 value) {
  if (system_->Refused("SetRenderState")) return kGfxInvalidCall;
  // This state is kept because ShaderAccepted passes it on to the shader check. It counts for
  // shaders created afterwards; those already in the lists are not checked again.
  if (state == kRsSoftwareVertexProcessing) software_ = value != 0;
  return system_->Note("SetRenderState", state < kRsStateCount ? kGfxOk : kGfxInvalidCall, state, value);
}

GfxResult NullDevice::SetTextureStageState(u32 stage, u32 type, u32 value) {
  if (system_->Refused("SetTextureStageState")) return kGfxInvalidCall;
  const bool valid = stage < kMaxTextureStages && type < kTssStateCount;
  return system_->Note("SetTextureStageState", valid ? kGfxOk : kGfxInvalidCall, stage, type, value);
}

GfxResult NullDevice::GetTextureStageState(u32 stage, u32 type, u32*) {
  // No stage state is stored, so there is nothing to read back: the call is refused for every
  // stage and type, and the caller's value is left untouched.
  return system_->Note("GetTextureStageState", kGfxInvalidCall, stage, type);
}

GfxResult NullDevice::SetTexture(u32 stage, IGfxBaseTexture* texture) {
  if (system_->Refused("SetTexture")) return kGfxInvalidCall;
  // The cast gives null both for a null texture and for one that is not a NullResource. The first
  // unbinds the stage and is accepted, the second is refused, which is why valid looks at texture
  // as well as resource.
  const auto* resource = dynamic_cast<NullResource*>(texture);
  const u32 serial = resource != nullptr ? resource->Serial() : 0;
  const bool valid = stage < kMaxTextureStages && (texture == nullptr || resource != nullptr);
  return system_->Note("SetTexture", valid ? kGfxOk : kGfxInvalidCall, stage, serial,
                       texture != nullptr ? texture->GetType() : 0);
}

GfxResult NullDevice::CreateTexture(u32 width, u32 height, u32 levels, u32 usage, u32 format, u32 pool,
                                  IGfxTexture** texture) {
  if (system_->Refused("CreateTexture")) return kGfxInvalidCall;
  const bool target = (usage & kUsageRenderTarget) != 0;
  // A render target must be in the default pool and may ask for at most one level. The format
  // answer depends on usage, so a format that is fine for plain textures can still be refused as a
  // target.
  if (texture == nullptr || width == 0 || height == 0 || pool > kPoolScratch ||
      system_->FormatAnswer(usage, kResourceTexture, format) != kGfxOk ||
      (target && (pool != kPoolDefault || levels > 1))) {
    return system_->Note("CreateTexture", kGfxInvalidCall, width, height, format, pool);
  }
  const u32 chain = FullMipChain(width, height);
  // Zero, or more levels than exist, becomes the full chain: a 256 x 64 texture has 9 levels, from
  // 256 down to 1. A render target asking for 0 gets a single level instead.
  if (levels == 0 || levels > chain) levels = target ? 1 : chain;
  const u64 bytes = NullTexture::Bytes(width, height, levels, format);
  // The budget is asked only after the arguments have passed, so a refused call uses none of it.
  // The texture is handed the same byte count that was charged here.
  if (!system_->Allocate(bytes)) return system_->Note("CreateTexture", kGfxOutOfVideoMemory, width, height, format, pool);
  *texture = new NullTexture(this, width, height, levels, usage, format, pool, bytes);
  return system_->Note("CreateTexture", kGfxOk, width, height, format, pool);
}

GfxResult NullDevice::CreateCubeTexture(u32 edge, u32 levels, u32 usage, u32 format, u32 pool,
                                      IGfxCubeTexture** texture) {
  if (system_->Refused("CreateCubeTexture")) return kGfxInvalidCall;
  // Cubes can be neither render targets nor depth buffers here, so those usages are refused before
  // the fixture's format rules are asked.
  if (texture == nullptr || edge == 0 || pool > kPoolScratch || (usage & (kUsageRenderTarget | kUsageDepthStencil)) != 0 ||
      system_->FormatAnswer(usage, kResourceCubeTexture, format) != kGfxOk) {
    return system_->Note("CreateCubeTexture", kGfxInvalidCall, edge, levels, format, pool);
  }
  // From here on the log shows the corrected level count: a request for 0 levels at edge 64 is
  // recorded as 7, while the refusal above records the number as asked.
  const u32 chain = FullMipChain(edge, edge);
  if (levels == 0 || levels > chain) levels = chain;
  const u64 bytes = NullCubeTexture::Bytes(edge, levels, format);
  if (!system_->Allocate(bytes)) return system_->Note("CreateCubeTexture", kGfxOutOfVideoMemory, edge, levels, format, pool);
  *texture = new NullCubeTexture(this, edge, levels, usage, format, pool, bytes);
  return system_->Note("CreateCubeTexture", kGfxOk, edge, levels, format, pool);
}

GfxResult NullDevice::CreateVertexBuffer(u32 length, u32 usage, u32 fvf, u32 pool, IGfxVertexBuffer** buffer) {
  if (system_->Refused("CreateVertexBuffer")) return kGfxInvalidCall;
  // The usage and vertex format are not checked, just recorded and stored in the buffer's
  // description.
  if (buffer == nullptr || length == 0 || pool > kPoolScratch) {
    return system_->Note("CreateVertexBuffer", kGfxInvalidCall, length, usage, fvf, pool);
  }
  if (!system_->Allocate(length)) return system_->Note("CreateVertexBuffer", kGfxOutOfVideoMemory, length, usage, fvf, pool);
  *buffer = new NullVertexBuffer(this, {kFormatUnknown, kResourceVertexBuffer, usage, pool, length, fvf});
  return system_->Note("CreateVertexBuffer", kGfxOk, length, usage, fvf, pool);
}

GfxResult NullDevice::CreateIndexBuffer(u32 length, u32 usage, u32 format, u32 pool, IGfxIndexBuffer** buffer) {
  if (system_->Refused("CreateIndexBuffer")) return kGfxInvalidCall;
  // Indices are either 16-bit or 32-bit. The format is fixed at creation, and DrawIndexedPrimitive
  // later takes the index width from the buffer, not from its caller.
  if (buffer == nullptr || length == 0 || pool > kPoolScratch ||
      (format != kFormatIndex16 && format != kFormatIndex32)) {
    return system_->Note("CreateIndexBuffer", kGfxInvalidCall, length, usage, format, pool);
  }
  if (!system_->Allocate(length)) return system_->Note("CreateIndexBuffer", kGfxOutOfVideoMemory, length, usage, format, pool);
  *buffer = new NullIndexBuffer(this, {format, kResourceIndexBuffer, usage, pool, length, 0});
  return system_->Note("CreateIndexBuffer", kGfxOk, length, usage, format, pool);
}

GfxResult NullDevice::SetVertexShader(u32 handle) {
  if (system_->Refused("SetVertexShader")) return kGfxInvalidCall;
  // CreateVertexShader gives out odd handles, so only an odd value is looked up; an even one, 0
  // included, passes without a lookup.
  const bool known = (handle & 1) == 0 || std::find(shaders_.begin(), shaders_.end(), handle) != shaders_.end();
  return system_->Note("SetVertexShader", known ? kGfxOk : kGfxInvalidCall, handle);
}

GfxResult NullDevice::CreateVertexShader(const u32* declaration, const u32* function, u32* handle, u32 usage) {
  if (system_->Refused("CreateVertexShader")) return kGfxInvalidCall;
  std::vector<GfxVertexElement> elements;
  u32 stride = 0;
  // The elements and the stride are thrown away; what counts is whether the declaration can be
  // read. A null function is accepted, as a shader may consist of its declaration alone, and the
  // log's second argument tells the two cases apart.
  if (handle == nullptr || !ReadDeclaration(declaration, &elements, &stride) ||
      (function != nullptr && !ShaderAccepted(function, true))) {
    return system_->Note("CreateVertexShader", kGfxInvalidCall, 0, function != nullptr ? 1 : 0, usage);
  }
  *handle = (system_->NextSerial() << 1) | 1;
  // A serial of 5 gives handle 11: shifted left and with the low bit set. Being in this list is
  // what makes the handle known to SetVertexShader and ValidateShaders.
  shaders_.push_back(*handle);
  return system_->Note("CreateVertexShader", kGfxOk, *handle, function != nullptr ? 1 : 0, usage);
}

GfxResult NullDevice::DeleteVertexShader(u32 handle) {
  if (system_->Refused("DeleteVertexShader")) return kGfxInvalidCall;
  auto found = std::find(shaders_.begin(), shaders_.end(), handle);
  // Even values are never in the list, so they are refused here although SetVertexShader accepts
  // them. Deleting the same handle twice fails the second time.
  if (found == shaders_.end()) return system_->Note("DeleteVertexShader", kGfxInvalidCall, handle);
  shaders_.erase(found);
  return system_->Note("DeleteVertexShader", kGfxOk, handle);
}

GfxResult NullDevice::SetVertexShaderConstant(u32 reg, const void* data, u32 count) {
  if (system_->Refused("SetVertexShaderConstant")) return kGfxInvalidCall;
  // The limit here is the fixture's maxVertexShaderConst, while KeepConstants has its own of
  // kGlslVertexConstants. A write that passes the first but goes beyond the second succeeds
  // without being kept.
  const bool valid = data != nullptr && reg + count <= system_->Fixture().caps.maxVertexShaderConst;
  if (valid) KeepConstants(system_->Fixture().vertexConstants, kGlslVertexConstants, reg, data, count);
  return system_->Note("SetVertexShaderConstant", valid ? kGfxOk : kGfxInvalidCall, reg, count);
}

GfxResult NullDevice::CreatePixelShader(const u32* function, u32* handle) {
  if (system_->Refused("CreatePixelShader")) return kGfxInvalidCall;
  // Unlike a vertex shader, a pixel shader has no declaration to stand on, so a null function is
  // refused.
  if (handle == nullptr || function == nullptr || !ShaderAccepted(function, false)) {
    return system_->Note("CreatePixelShader", kGfxInvalidCall);
  }
  // Pixel handles are even serials, so they never pass for vertex shader handles.
  *handle = system_->NextSerial() << 1;
  pixelShaders_.push_back(*handle);
  return system_->Note("CreatePixelShader", kGfxOk, *handle);
}

GfxResult NullDevice::DeletePixelShader(u32 handle) {
  if (system_->Refused("DeletePixelShader")) return kGfxInvalidCall;
  auto found = std::find(pixelShaders_.begin(), pixelShaders_.end(), handle);
  // Handle 0 is fine for SetPixelShader but is not in the list, so it cannot be deleted.
  if (found == pixelShaders_.end()) return system_->Note("DeletePixelShader", kGfxInvalidCall, handle);
  pixelShaders_.erase(found);
  return system_->Note("DeletePixelShader", kGfxOk, handle);
}

GfxResult NullDevice::SetPixelShader(u32 handle) {
  if (system_->Refused("SetPixelShader")) return kGfxInvalidCall;
  return system_->Note("SetPixelShader", KnownPixelShader(handle) ? kGfxOk : kGfxInvalidCall, handle);
}

GfxResult NullDevice::SetPixelShaderConstant(u32 reg, const void* data, u32 count) {
  if (system_->Refused("SetPixelShaderConstant")) return kGfxInvalidCall;
  // The same constant is passed to KeepConstants, so the check here and the one there agree.
  const bool valid = data != nullptr && reg + count <= kGlslPixelConstants;
  if (valid) KeepConstants(system_->Fixture().pixelConstants, kGlslPixelConstants, reg, data, count);
  return system_->Note("SetPixelShaderConstant", valid ? kGfxOk : kGfxInvalidCall, reg, count);
}

GfxResult NullDevice::ValidateShaders(u32 vertexShader, u32 pixelShader) {
  if (system_->Refused("ValidateShaders")) return kGfxInvalidCall;
  // Each handle is looked up by itself; whether the two shaders fit together is not examined.
  const bool known = ((vertexShader & 1) == 0 ||
                      std::find(shaders_.begin(), shaders_.end(), vertexShader) != shaders_.end()) &&
                     KnownPixelShader(pixelShader);
  return system_->Note("ValidateShaders", known ? kGfxOk : kGfxInvalidCall, vertexShader, pixelShader);
}

GfxResult NullDevice::SetStreamSource(u32 stream, IGfxVertexBuffer* buffer, u32 stride) {
  if (system_->Refused("SetStreamSource")) return kGfxInvalidCall;
  // Just stream 0 exists. A refused call leaves the earlier buffer and stride in place.
  if (stream != 0) return system_->Note("SetStreamSource", kGfxInvalidCall, stream);
  // The cast is unchecked, so the buffer must be one made by this back end. Null unbinds the
  // stream, after which the draws that read it are refused. No reference is taken; Forget has to
  // clear the pointer before the buffer goes away.
  stream_ = static_cast<NullVertexBuffer*>(buffer);
  stride_ = stride;
  return system_->Note("SetStreamSource", kGfxOk, stream, stream_ != nullptr ? stream_->Serial() : 0, stride);
}

GfxResult NullDevice::SetIndices(IGfxIndexBuffer* buffer, u32 baseVertexIndex) {
  if (system_->Refused("SetIndices")) return kGfxInvalidCall;
  // The same rules hold as for the stream: a buffer of this back end or null, held without a
  // reference until Forget. The base vertex is kept for the range check in DrawIndexedPrimitive.
  indices_ = static_cast<NullIndexBuffer*>(buffer);
  baseVertex_ = baseVertexIndex;
  return system_->Note("SetIndices", kGfxOk, indices_ != nullptr ? indices_->Serial() : 0, baseVertexIndex);
}

GfxResult NullDevice::DrawPrimitive(u32 primitive, u32 startVertex, u32 primitiveCount) {
  if (system_->Refused("DrawPrimitive")) return kGfxInvalidCall;
  // The sum is 64-bit, so a start vertex near the top of u32 does not wrap round to a small end.
  const u64 end = static_cast<u64>(startVertex) + PrimitiveVertexCount(primitive, primitiveCount);
  // The stride is tested before the division that needs it. A 960-byte buffer with a stride of 32
  // holds 30 vertices: a list of 10 triangles fits from vertex 0 but is refused from vertex 1.
  const bool valid = inScene_ && stream_ != nullptr && stride_ > 0 && primitiveCount > 0 &&
                     end <= stream_->Size() / stride_;
  return system_->Note("DrawPrimitive", valid ? kGfxOk : kGfxInvalidCall, primitive, startVertex, primitiveCount);
}

GfxResult NullDevice::DrawIndexedPrimitive(u32 primitive, u32 minIndex, u32 vertexCount, u32 startIndex,
                                         u32 primitiveCount) {
  if (system_->Refused("DrawIndexedPrimitive")) return kGfxInvalidCall;
  bool valid = inScene_ && stream_ != nullptr && indices_ != nullptr && stride_ > 0 && primitiveCount > 0;
  if (valid) {
    const u32 indexBytes = indices_->IndexBytes();
    const u64 count = PrimitiveVertexCount(primitive, primitiveCount);
    // The span of indices must lie inside the buffer before IndexedDrawInRange may read it, so the
    // order of the two tests matters. Starting at 6 with 30 indices of 2 bytes needs 72 bytes.
    valid = (static_cast<u64>(startIndex) + count) * indexBytes <= indices_->Size() &&
            IndexedDrawInRange(indices_->Bytes() + static_cast<size_t>(startIndex) * indexBytes, indexBytes, count,
                               baseVertex_, minIndex, vertexCount, stream_->Size() / stride_);
  }
  return system_->Note("DrawIndexedPrimitive", valid ? kGfxOk : kGfxInvalidCall, primitive, vertexCount,
                       startIndex, primitiveCount);
}

GfxResult NullDevice::DrawPrimitiveUP(u32 primitive, u32 primitiveCount, const void* vertices, u32 stride) {
  if (system_->Refused("DrawPrimitiveUP")) return kGfxInvalidCall;
  // The vertex count is tested besides primitiveCount, so a primitive type that yields no vertices
  // is refused.
  const bool valid = inScene_ && vertices != nullptr && stride > 0 && primitiveCount > 0 &&
                     PrimitiveVertexCount(primitive, primitiveCount) > 0;
  if (valid) system_->KeepDrawn(vertices, PrimitiveVertexCount(primitive, primitiveCount) * stride, nullptr, 0);
  return system_->Note("DrawPrimitiveUP", valid ? kGfxOk : kGfxInvalidCall, primitive, primitiveCount, stride);
}

GfxResult NullDevice::DrawIndexedPrimitiveUP(u32 primitive, u32 minIndex, u32 vertexCount, u32 primitiveCount,
                                           const void* indices, u32 indexFormat, const void* vertices, u32 stride) {
  if (system_->Refused("DrawIndexedPrimitiveUP")) return kGfxInvalidCall;
  // An unknown format also gets 2 here, but the format test in valid comes before any index is
  // read, so it is refused and not taken as 16-bit.
  const u32 indexBytes = indexFormat == kFormatIndex32 ? 4 : 2;
  const u64 count = PrimitiveVertexCount(primitive, primitiveCount);
  // User-pointer indices have no base vertex, so 0 is passed. With minIndex 4 and vertexCount 8
  // the limit is 12, added in 64 bits so that it cannot wrap.
  const bool valid = inScene_ && indices != nullptr && vertices != nullptr && stride > 0 && count > 0 &&
                     (indexFormat == kFormatIndex16 || indexFormat == kFormatIndex32) &&
                     IndicesInRange(static_cast<const u8*>(indices), indexBytes, count, 0, minIndex,
                                  static_cast<u64>(minIndex) + vertexCount);
  // The fixture's drawnIndices holds 16-bit values, so a 32-bit draw is checked and recorded but
  // leaves neither its vertices nor its indices behind.
  if (valid && indexFormat == kFormatIndex16)
    system_->KeepDrawn(vertices, u64(vertexCount) * stride, static_cast<const u16*>(indices), count);
  return system_->Note("DrawIndexedPrimitiveUP", valid ? kGfxOk : kGfxInvalidCall, primitive, vertexCount,
                       primitiveCount, stride);
}

GfxResult NullDevice::SetLight(u32 index, const GfxLight* light) {
  if (system_->Refused("SetLight")) return kGfxInvalidCall;
  // A light set again under the same index replaces the former one.
  if (light != nullptr && system_->Fixture().lights != nullptr) (*system_->Fixture().lights)[index] = *light;
  return system_->Note("SetLight", light != nullptr ? kGfxOk : kGfxInvalidCall, index,
                       light != nullptr ? light->type : 0);
}

GfxResult NullDevice::LightEnable(u32 index, bool enable) {
  if (system_->Refused("LightEnable")) return kGfxInvalidCall;
  // No list of lights is held, so an index is accepted whether or not SetLight was called for it.
  return system_->Note("LightEnable", kGfxOk, index, enable ? 1 : 0);
}

GfxResult NullDevice::SetMaterial(const GfxMaterial* material) {
  if (system_->Refused("SetMaterial")) return kGfxInvalidCall;
  if (material != nullptr && system_->Fixture().material != nullptr) *system_->Fixture().material = *material;
  return system_->Note("SetMaterial", material != nullptr ? kGfxOk : kGfxInvalidCall);
}

void NullDevice::SetGammaRamp(u32 flags, const GfxGammaRamp* ramp) {
  if (system_->Refused("SetGammaRamp")) return;
  // Only the last entry of each channel is recorded, as the log has four arguments and the flags
  // take one. An identity ramp shows as 65535 three times.
  system_->Note("SetGammaRamp", ramp != nullptr ? kGfxOk : kGfxInvalidCall, flags,
                ramp != nullptr ? ramp->red[255] : 0, ramp != nullptr ? ramp->green[255] : 0,
                ramp != nullptr ? ramp->blue[255] : 0);
}

void NullDevice::GetGammaRamp(GfxGammaRamp* ramp) {
  if (system_->Refused("GetGammaRamp")) return;
  // The identity ramp: no state is kept, so the device always reads as uncalibrated.
  if (ramp != nullptr) {
    // Multiplying by 257 spreads 8 bits over the full 16-bit range: 0 stays 0, 128 becomes 32896
    // and 255 becomes 65535.
    for (u32 i = 0; i < 256; ++i) ramp->red[i] = ramp->green[i] = ramp->blue[i] = static_cast<u16>(i * 257);
  }
  system_->Note("GetGammaRamp", ramp != nullptr ? kGfxOk : kGfxInvalidCall);
}

void NullDevice::SetCursorPosition(i32 x, i32 y, u32 flags) {
  if (system_->Refused("SetCursorPosition")) return;
  // Negative positions are recorded as their unsigned bit pattern, so -1 appears as 0xFFFFFFFF.
  system_->Note("SetCursorPosition", kGfxOk, static_cast<u32>(x), static_cast<u32>(y), flags);
}

bool NullDevice::ShowCursor(bool show) {
  if (system_->Refused("ShowCursor")) return false;
  system_->Note("ShowCursor", kGfxOk, show ? 1 : 0);
  // No earlier visibility is kept to answer with, so false comes back whatever was asked.
  return false;
}

void NullDevice::Forget(const void* resource) {
  // Addresses are compared as const void*, so the caller must pass the object pointer in the form
  // stored here, not one adjusted to a base class. Losing the target brings rendering back to the
  // back buffer.
  if (resource == stream_) stream_ = nullptr;
  if (resource == indices_) indices_ = nullptr;
  if (resource == target_) target_ = nullptr;
}

void NullDevice::ApplyParameters(const GfxPresentParameters& parameters) {
  parameters_ = parameters;
  if (parameters_.windowed) {
    Rect client;
    const bool known = parameters_.deviceWindow != 0 && GetClientRect(parameters_.deviceWindow, &client);
    // Width and height are filled in separately and only where 0 was asked. An 800-wide client
    // area gives 800; no window, a failed query or an empty client area gives 640 x 480.
    // Fullscreen sizes are taken as given.
    if (parameters_.backBufferWidth == 0) parameters_.backBufferWidth = known && client.Width() > 0 ? client.Width() : 640;
    if (parameters_.backBufferHeight == 0) parameters_.backBufferHeight = known && client.Height() > 0 ? client.Height() : 480;
  }
  // Assigning clears the whole buffer, so no pixels outlive a reset even when the size stays the
  // same.
  backBuffer_.assign(static_cast<size_t>(SurfacePitch(parameters_.backBufferFormat, parameters_.backBufferWidth)) *
                         parameters_.backBufferHeight, 0);
  const std::vector<u8>& fill = system_->Fixture().backBufferBytes;
  // The shorter length wins: surplus fixture bytes are ignored, and a short fixture leaves the
  // rest at zero.
  std::copy_n(fill.begin(), std::min(fill.size(), backBuffer_.size()), backBuffer_.begin());
}

bool NullDevice::ShaderAccepted(const u32* function, bool vertex) {
  const GfxCaps& caps = system_->Fixture().caps;
  ShaderGlsl glsl;
  std::string reason;
  // The version limit comes from the fixture's capabilities, so a test can lower it to see shaders
  // refused. The translated text and the reason are dropped; only the verdict is used.
  return CheckShaderFunction(function, vertex, vertex ? caps.vertexShaderVersion : caps.pixelShaderVersion,
                             software_, &glsl, &reason);
}

void NullDevice::KeepConstants(std::vector<float>* kept, u32 registers, u32 reg, const void* data, u32 count) {
  if (kept == nullptr || reg + count > registers) return;
  // Room is made for every register at four floats each. Registers not yet written read as zero
  // when the vector started empty, and later calls keep what earlier ones wrote.
  kept->resize(registers * 4);
  // Writing 2 registers from c3 copies 32 bytes to floats 12 to 19.
  std::memcpy(kept->data() + reg * 4, data, count * 4 * sizeof(float));
}

bool NullDevice::KnownPixelShader(u32 handle) const {
  // Zero stands for no pixel shader and needs no entry in the list.
  return handle == 0 || std::find(pixelShaders_.begin(), pixelShaders_.end(), handle) != pixelShaders_.end();
}

GfxResult NullDevice::SetRenderTarget(IGfxSurface* target, IGfxSurface* depth) {
  if (system_->Refused("SetRenderTarget")) return kGfxInvalidCall;
  auto* level = dynamic_cast<NullTextureSurface*>(target);
  const bool backBuffer = dynamic_cast<NullBackBuffer*>(target) != nullptr;
  // Three kinds of target pass: null, the back buffer, and level 0 of a texture created as a
  // render target.
  const bool validTarget = target == nullptr || backBuffer ||
                           (level != nullptr && level->Level() == 0 && level->Texture()->IsRenderTarget());
  const bool validDepth = depth == nullptr || dynamic_cast<DepthSurface*>(depth) != nullptr;
  // All checks come before the first assignment, so a refused call changes neither the target nor
  // the depth flag.
  if (!validTarget || !validDepth || backBufferLocked) {
    return system_->Note("SetRenderTarget", kGfxInvalidCall, level != nullptr ? level->Texture()->Serial() : 0);
  }
  // A null target matches neither line and so keeps the current one, whereas a null depth surface
  // turns depth off.
  if (backBuffer) target_ = nullptr;
  if (level != nullptr) target_ = level->Texture();
  depthOn_ = depth != nullptr;
  // This description serves the log alone: it gives the size of the target now in force, also when
  // the call kept the old one.
  const GfxSurfaceDesc desc =
      target_ != nullptr ? target_->LevelDesc(0)
                         : GfxSurfaceDesc{parameters_.backBufferFormat, kResourceSurface, kUsageRenderTarget, kPoolDefault, 0,
                                          parameters_.backBufferWidth, parameters_.backBufferHeight};
  return system_->Note("SetRenderTarget", kGfxOk, target_ != nullptr ? target_->Serial() : 0, depthOn_ ? 1 : 0,
                       desc.width, desc.height);
}

GfxResult NullDevice::CopyRects(IGfxSurface* source, const GfxRect* rects, u32 count, IGfxSurface* dest,
                                const GfxPoint* points) {
  if (system_->Refused("CopyRects")) return kGfxInvalidCall;
  auto* from = dynamic_cast<NullPixels*>(source);
  auto* to = dynamic_cast<NullPixels*>(dest);
  std::vector<GfxCopy> copies;
  // The whole list is planned before a pixel moves, so one bad rectangle refuses the call without
  // a partial copy. The null tests come first because the plan needs both descriptions.
  if (from == nullptr || to == nullptr || !PlanCopyRects(from->PixelDesc(), rects, count, to->PixelDesc(), points, &copies)) {
    return system_->Note("CopyRects", kGfxInvalidCall, count);
  }
  const GfxSurfaceDesc fromDesc = from->PixelDesc(), toDesc = to->PixelDesc();
  const u32 pixelBytes = GetFormatBitsPerPixel(fromDesc.format) / 8;
  const u32 fromPitch = SurfacePitch(fromDesc.format, fromDesc.width), toPitch = SurfacePitch(toDesc.format, toDesc.width);
  std::vector<u8>& fromBytes = from->PixelBytes();
  std::vector<u8>& toBytes = to->PixelBytes();
  for (const GfxCopy& copy : copies) {
    // With 4-byte pixels, a rectangle from left 2 to right 10 copies 32 bytes a row, starting 8
    // bytes into the source row. The two pitches may differ, so source and destination rows are
    // located separately.
    const u32 rowBytes = static_cast<u32>(copy.source.right - copy.source.left) * pixelBytes;
    for (i32 row = 0; row < copy.source.bottom - copy.source.top; ++row) {
      // memmove: a surface may be copied onto itself.
      std::memmove(toBytes.data() + static_cast<size_t>(copy.to.y + row) * toPitch + copy.to.x * pixelBytes,
                   fromBytes.data() + static_cast<size_t>(copy.source.top + row) * fromPitch + copy.source.left * pixelBytes,
                   rowBytes);
    }
  }
  // Success records the number of planned copies, whereas the refusal above records the caller's
  // count.
  return system_->Note("CopyRects", kGfxOk, static_cast<u32>(copies.size()));
}

}  // namespace platform::gfx::null_gfx

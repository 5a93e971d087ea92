// The GL back end's draws: the device states turned into a program and GL states, the
// vertex layout of a flexible vertex format, and the merging of UP triangle lists.
#define GL_GLEXT_PROTOTYPES 1
#include <algorithm>
#include <cstring>

#include "platform/gfx_gl_device.h"
#include "platform/shader_glsl.h"

namespace platform::gfx {
namespace {

// Plain row-by-column product: each output cell is the dot product of a row of a with a column of
// b. The order of the arguments matters, and SetFixedVertexUniforms relies on it when it chains
// world, view and projection.
GfxMatrix Multiply(const GfxMatrix& a, const GfxMatrix& b) {
  GfxMatrix out;
  for (int row = 0; row < 4; ++row) {
    for (int column = 0; column < 4; ++column) {
      float sum = 0.0f;
      for (int k = 0; k < 4; ++k) sum += a.m[row][k] * b.m[k][column];
      out.m[row][column] = sum;
    }
  }
  return out;
}

// Translates a blend state value into GL's factor. A value outside the listed ones gives GL_ONE,
// so a bad state still yields a valid enum.
GLenum BlendFactor(u32 blend) {
  switch (blend) {
    case kBlendZero: return GL_ZERO;
    case kBlendOne: return GL_ONE;
    case kBlendSrcColor: return GL_SRC_COLOR;
    case kBlendInvSrcColor: return GL_ONE_MINUS_SRC_COLOR;
    case kBlendSrcAlpha: return GL_SRC_ALPHA;
    case kBlendInvSrcAlpha: return GL_ONE_MINUS_SRC_ALPHA;
    case kBlendDestAlpha: return GL_DST_ALPHA;
    case kBlendInvDestAlpha: return GL_ONE_MINUS_DST_ALPHA;
    case kBlendDestColor: return GL_DST_COLOR;
    case kBlendInvDestColor: return GL_ONE_MINUS_DST_COLOR;
    case kBlendSrcAlphaSat: return GL_SRC_ALPHA_SATURATE;
    default: return GL_ONE;
  }
}

// Plain addition has no case of its own and comes from the default, along with unlisted values.
GLenum BlendEquation(u32 op) {
  switch (op) {
    case kBlendOpSubtract: return GL_FUNC_SUBTRACT;
    case kBlendOpRevSubtract: return GL_FUNC_REVERSE_SUBTRACT;
    case kBlendOpMin: return GL_MIN;
    case kBlendOpMax: return GL_MAX;
    default: return GL_FUNC_ADD;
  }
}

// GL_ALWAYS is the fallback, so an unlisted value lets each fragment pass the depth test.
GLenum CompareFunction(u32 compare) {
  switch (compare) {
    case kCmpNever: return GL_NEVER;
    case kCmpLess: return GL_LESS;
    case kCmpEqual: return GL_EQUAL;
    case kCmpLessEqual: return GL_LEQUAL;
    case kCmpGreater: return GL_GREATER;
    case kCmpNotEqual: return GL_NOTEQUAL;
    case kCmpGreaterEqual: return GL_GEQUAL;
    default: return GL_ALWAYS;
  }
}

// Clamp maps to the edge variant, which keeps filtering from mixing in the border colour; only
// kAddressBorder samples that colour.
GLenum AddressMode(u32 address) {
  switch (address) {
    case kAddressMirror: return GL_MIRRORED_REPEAT;
    case kAddressClamp: return GL_CLAMP_TO_EDGE;
    case kAddressBorder: return GL_CLAMP_TO_BORDER;
    default: return GL_REPEAT;
  }
}

// GL packs the filter within a level and the filter between levels into one enum, so both states
// are folded together here. Linear within and point between gives GL_LINEAR_MIPMAP_NEAREST; a mip
// filter outside the cases gives plain GL_LINEAR or GL_NEAREST, which reads the base level alone.
GLenum MinFilter(u32 minFilter, u32 mipFilter) {
  // Relies on the numeric order of the filter constants: linear and whatever ranks above it, such
  // as anisotropic, count as linear.
  const bool linear = minFilter >= kFilterLinear;
  switch (mipFilter) {
    case kFilterPoint: return linear ? GL_LINEAR_MIPMAP_NEAREST : GL_NEAREST_MIPMAP_NEAREST;
    case kFilterLinear:
    case kFilterAnisotropic: return linear ? GL_LINEAR_MIPMAP_LINEAR : GL_NEAREST_MIPMAP_LINEAR;
    default: return linear ? GL_LINEAR : GL_NEAREST;
  }
}

GLenum PrimitiveMode(u32 primitive) {
  switch (primitive) {
    case kPrimitivePointList: return GL_POINTS;
    case kPrimitiveLineList: return GL_LINES;
    case kPrimitiveLineStrip: return GL_LINE_STRIP;
    case kPrimitiveTriangleStrip: return GL_TRIANGLE_STRIP;
    case kPrimitiveTriangleFan: return GL_TRIANGLE_FAN;
    default: return GL_TRIANGLES;
  }
}


}  // namespace

// Does more than build a key: in the same pass it binds the texture, cube texture and sampler of
// each unit the draw uses. The key takes just the states that change the generated shader text;
// colours and the alpha reference stay out because they travel as uniforms, so changing them needs
// no new program.
GlProgramKey GlDevice::StageKey() {
  GlProgramKey key;
  // Pixel shaders sample every unit; the fixed-function stages two.
  const u32 units = pixelShader_ != 0 ? kGlTextureUnits : kGlStages;
  for (u32 stage = 0; stage < units; ++stage) {
    const u32* s = stageStates_[stage];
    if (stage < kGlStages) {
      GlStageKey& k = key.stages[stage];
      k.colorOp = static_cast<u8>(s[kTssColorOp]);
      k.colorArg1 = static_cast<u8>(s[kTssColorArg1]);
      k.colorArg2 = static_cast<u8>(s[kTssColorArg2]);
      k.alphaOp = static_cast<u8>(s[kTssAlphaOp]);
      k.alphaArg1 = static_cast<u8>(s[kTssAlphaArg1]);
      k.alphaArg2 = static_cast<u8>(s[kTssAlphaArg2]);
      // Only the low 16 bits hold the set number, so the high half is masked off first. Set 1
      // gives 1 and any other number falls back to set 0.
      k.texCoord = static_cast<u8>((s[kTssTexCoordIndex] & 0xFFFF) == 1 ? 1 : 0);
    }
    GlTexture* texture = textures_[stage];
    // A unit without a texture gets white_ and not name 0, so the shader's unconditional texture
    // lookup has a real texture to read.
    gl_.BindTexture(stage, texture != nullptr ? texture->Name() : white_);
    gl_.BindCubeTexture(stage, cubes_[stage] != nullptr ? cubes_[stage]->Name() : 0);
    gl_.SetSampler(samplers_[stage], stage, AddressMode(s[kTssAddressU]), AddressMode(s[kTssAddressV]),
                   MinFilter(s[kTssMinFilter], s[kTssMipFilter]),
                   s[kTssMagFilter] >= kFilterLinear ? GL_LINEAR : GL_NEAREST);
  }
  const u32* rs = renderStates_;
  // Zero stands for no alpha test; FixedFunctionFragmentSource then emits no compare. With the
  // test off the function is left out of the key, so draws that differ in an unused function share
  // a program.
  key.alphaFunc = rs[kRsAlphaTestEnable] != 0 ? static_cast<u8>(rs[kRsAlphaFunc]) : 0;
  key.fog = rs[kRsFogEnable] != 0 ? 1 : 0;
  key.specular = rs[kRsSpecularEnable] != 0 ? 1 : 0;
  return key;
}

// Sends the inputs of the fixed-function vertex program that come from the transforms, the
// viewport and the position format. It writes to the program in use, so UseProgram must come
// first.
void GlDevice::SetFixedVertexUniforms(GLint matrix, GLint viewport, GLint depthRange, GLint rhw) {
  // World, view, projection from left to right is the order for row vectors. The rows are uploaded
  // without a transpose and GL reads them as columns, which makes the product fit a matrix times
  // column vector in GLSL.
  const GfxMatrix product = Multiply(Multiply(transforms_[kTransformWorld], transforms_[kTransformView]),
                                     transforms_[kTransformProjection]);
  glUniformMatrix4fv(matrix, 1, GL_FALSE, &product.m[0][0]);
  // A zero width or height reaches the shader as 1, while SetViewport in ApplyDrawState still gets
  // the size as it was set.
  glUniform4f(viewport, static_cast<float>(viewport_.x), static_cast<float>(viewport_.y),
              static_cast<float>(std::max<u32>(1, viewport_.width)), static_cast<float>(std::max<u32>(1, viewport_.height)));
  glUniform2f(depthRange, viewport_.minZ, viewport_.maxZ);
  glUniform1i(rhw, (vertexShader_ & kFvfPositionMask) == kFvfXyzRhw ? 1 : 0);
}

// Unpacks colours held as 0xAARRGGBB into floats from 0 to 1. A texture factor of 0x80FF4000
// becomes red 1.0, green 64/255 = 0.251, blue 0 and alpha 128/255 = 0.502. The fog colour's top
// byte is ignored.
void GlDevice::SetFragmentUniforms(GLint textureFactor, GLint fogColor, GLint alphaRef) {
  const u32 factor = renderStates_[kRsTextureFactor], fog = renderStates_[kRsFogColor];
  const float scale = 1.0f / 255.0f;
  glUniform4f(textureFactor, ((factor >> 16) & 0xFF) * scale, ((factor >> 8) & 0xFF) * scale, (factor & 0xFF) * scale,
              (factor >> 24) * scale);
  glUniform3f(fogColor, ((fog >> 16) & 0xFF) * scale, ((fog >> 8) & 0xFF) * scale, (fog & 0xFF) * scale);
  // Not scaled to 0..1 like the colours: the generated alpha test brings the fragment's alpha up
  // to 0..255 and compares there.
  glUniform1f(alphaRef, static_cast<float>(renderStates_[kRsAlphaRef] & 0xFF));
}

// Brings GL in line with the device states for the draw that follows: textures first, then the
// program and its uniforms, then target, viewport and raster states. False means no program could
// be had, and the caller must not draw; by then the texture bindings have already changed.
bool GlDevice::ApplyDrawState() {
  // Filling a level binds its texture on unit 0: all before the units are bound for the draw.
  for (GlTexture* texture : textures_) {
    if (texture != nullptr) texture->StoreUnfilledLevels();
  }
  GlProgramKey key = StageKey();
  // An odd vertexShader_ is a shader handle and an even one a flexible vertex format. Either kind
  // of shader takes the whole draw to ApplyShaderProgram, so the generated programs serve only
  // draws with neither.
  if ((vertexShader_ & 1) != 0 || pixelShader_ != 0) {
    if (!ApplyShaderProgram(key)) return false;
  } else {
    // The vertex program hands each stage its own coordinates.
    key.vertex = VertexKey();
    // Overwrites the set that StageKey chose. The fragment text then reads vTex0 in stage 0 and
    // vTex1 in stage 1, whatever coordinate index the states name.
    for (u32 stage = 0; stage < kGlStages; ++stage) key.stages[stage].texCoord = static_cast<u8>(stage);
    const GlProgram* program = programs_->Get(key);
    if (program == nullptr) return false;
    // A growing cache means Get has just built a program and made it current with a direct
    // glUseProgram. The tracked program in gl_ no longer matches GL then, and without
    // ForgetProgram the next UseProgram could be skipped as redundant.
    if (programs_->Size() != programCount_) {
      programCount_ = programs_->Size();
      gl_.ForgetProgram();
    }
    gl_.UseProgram(program->program);
    // Uniform values belong to a program, so they are sent again when the program changes or when
    // uniformSerial_ has moved. Code that changes an input of these uniforms must move the serial,
    // or the program keeps its old values.
    if (program != program_ || programSerial_ != uniformSerial_) {
      program_ = program;
      programSerial_ = uniformSerial_;
      SetFixedVertexUniforms(program->matrix, program->viewport, program->depthRange, program->rhw);
      SetFragmentUniforms(program->textureFactor, program->fogColor, program->alphaRef);
      SetVertexProcessingUniforms(program->vertex, key.vertex);
    }
  }
  const u32* rs = renderStates_;
  gl_.BindFramebuffer(TargetFramebuffer());
  gl_.SetViewport(static_cast<GLint>(viewport_.x), static_cast<GLint>(viewport_.y),
                  static_cast<GLsizei>(viewport_.width), static_cast<GLsizei>(viewport_.height), viewport_.minZ,
                  viewport_.maxZ);
  gl_.SetScissor(false, 0, 0, 0, 0);
  gl_.SetBlend(rs[kRsAlphaBlendEnable] != 0, BlendFactor(rs[kRsSrcBlend]), BlendFactor(rs[kRsDestBlend]),
               BlendEquation(rs[kRsBlendOp]));
  // Depth testing needs both the state and a target with a depth buffer. The same flag gates depth
  // writes below, so a target without one gets neither.
  const bool depth = rs[kRsZEnable] != kZFalse && TargetDepth();
  gl_.SetDepth(depth, CompareFunction(rs[kRsZFunc]));
  gl_.SetDepthMask(depth && rs[kRsZWriteEnable] != 0);
  // On the y-down screen a clockwise triangle is counter-clockwise in GL's window terms.
  switch (rs[kRsCullMode]) {
    case kCullClockwise: gl_.SetCull(true, GL_FRONT); break;
    case kCullCounterClockwise: gl_.SetCull(true, GL_BACK); break;
    default: gl_.SetCull(false, GL_BACK); break;
  }
  // For an opaque target bit 3, alpha, is dropped: a full mask of 0xF becomes 0x7 and the target's
  // alpha stays as it is.
  gl_.SetColorMask(rs[kRsColorWriteEnable] & (TargetOpaque() ? 0x7u : 0xFu));
  gl_.SetPolygonMode(rs[kRsFillMode] == 1 ? GL_POINT : rs[kRsFillMode] == 2 ? GL_LINE : GL_FILL);
  return true;
}

// Points the vertex attributes at a buffer by walking the format in its fixed order: position,
// blend weights, normal, point size, diffuse, specular, texture sets. Position, diffuse and one
// set, for example, lie at bytes 0, 12 and 16. An attribute the format lacks is switched off and
// given a constant, since the shader reads that constant in its place.
void GlDevice::BindAttributes(GLuint buffer, const void* owner, size_t offset, u32 fvf, u32 stride) {
  const u32 key = AttributeKey(fvf);
  // Skips the work when nothing differs from the last call. A null owner never matches, so
  // streamed vertices are set up afresh each time. Name and owner are both compared, so a change
  // in either one forces a new set-up.
  if (attributesBuffer_ == owner && attributesName_ == buffer && attributesOffset_ == offset &&
      attributesFvf_ == key && attributesStride_ == stride && owner != nullptr) {
    return;
  }
  attributesBuffer_ = owner;
  attributesName_ = buffer;
  attributesOffset_ = offset;
  attributesFvf_ = key;
  attributesStride_ = stride;
  // Must precede the pointer calls: glVertexAttribPointer records whichever buffer is bound to
  // GL_ARRAY_BUFFER at that moment.
  gl_.BindBuffer(GL_ARRAY_BUFFER, buffer);
  if ((fvf & 1) != 0) {
    BindDeclaration(owner, offset, fvf, stride);
    return;
  }
  if (declarationAttributes_) {
    // The code below handles locations only up to kAttribTex1. Arrays that a declaration enabled
    // beyond that would stay on and keep reading through their old pointers.
    for (GLuint location = kAttribTex1 + 1; location < kGlslVertexInputs; ++location) glDisableVertexAttribArray(location);
    declarationAttributes_ = false;
  }
  const GLsizei step = static_cast<GLsizei>(stride);
  auto at = [](size_t bytes) { return reinterpret_cast<const void*>(bytes); };
  size_t cursor = offset;
  const u32 position = fvf & kFvfPositionMask;
  glEnableVertexAttribArray(kAttribPosition);
  glVertexAttribPointer(kAttribPosition, position == kFvfXyzRhw ? 4 : 3, GL_FLOAT, GL_FALSE, step, at(cursor));
  // The position codes with weights step by two above kFvfXyzRhw: a code 2 above it gives one
  // weight, a code 10 above gives five. The attribute takes at most four of them, starting after
  // the 12 bytes of x, y and z.
  const u32 betas = position >= kFvfXyzB1 ? (position - kFvfXyzRhw) / 2 : 0;
  if (betas > 0) {
    glEnableVertexAttribArray(kAttribWeights);
    glVertexAttribPointer(kAttribWeights, static_cast<GLint>(std::min<u32>(betas, 4)), GL_FLOAT, GL_FALSE, step,
                          at(cursor + 12));
  } else {
    glDisableVertexAttribArray(kAttribWeights);
    glVertexAttrib4f(kAttribWeights, 0.0f, 0.0f, 0.0f, 0.0f);
  }
  cursor += FvfStride(position);
  if ((fvf & kFvfNormal) != 0) {
    glEnableVertexAttribArray(kAttribNormal);
    glVertexAttribPointer(kAttribNormal, 3, GL_FLOAT, GL_FALSE, step, at(cursor));
    cursor += 12;
  } else {
    glDisableVertexAttribArray(kAttribNormal);
    glVertexAttrib4f(kAttribNormal, 0.0f, 0.0f, 0.0f, 1.0f);
  }
  // Point size has no attribute here, but its four bytes must be stepped over or the colours after
  // it would be read from the wrong place.
  if ((fvf & kFvfPSize) != 0) cursor += 4;
  // Binds one packed colour and moves the cursor only if the format has it, so the calls must run
  // in memory order, diffuse before specular. GL_BGRA matches the byte order of a little-endian
  // 0xAARRGGBB value.
  auto colour = [&](GLuint location, u32 bit, float r, float g, float b, float a) {
    if ((fvf & bit) != 0) {
      glEnableVertexAttribArray(location);
      glVertexAttribPointer(location, GL_BGRA, GL_UNSIGNED_BYTE, GL_TRUE, step, at(cursor));
      cursor += 4;
    } else {
      glDisableVertexAttribArray(location);
      glVertexAttrib4f(location, r, g, b, a);
    }
  };
  colour(kAttribDiffuse, kFvfDiffuse, 1.0f, 1.0f, 1.0f, 1.0f);
  // The missing specular adds no colour, and its alpha of 1 is the unfogged end of the fog mix in
  // the fragment source.
  colour(kAttribSpecular, kFvfSpecular, 0.0f, 0.0f, 0.0f, 1.0f);
  const u32 sets = (fvf & kFvfTexCountMask) >> kFvfTexCountShift;
  for (u32 set = 0; set < 2; ++set) {
    const GLuint location = set == 0 ? kAttribTex0 : kAttribTex1;
    // Each set is taken as two floats, 8 bytes apart. Sets after the second are not bound; the
    // stride carries the reader past them.
    if (set < sets) {
      glEnableVertexAttribArray(location);
      glVertexAttribPointer(location, 2, GL_FLOAT, GL_FALSE, step, at(cursor + set * 8));
    } else {
      glDisableVertexAttribArray(location);
      glVertexAttrib4f(location, 0.0f, 0.0f, 0.0f, 1.0f);
    }
  }
}

// Replaces the buffer's whole storage, so the driver can keep the old data alive for draws still
// queued and need not wait for them.
GLuint GlDevice::UploadStream(GLuint buffer, GLenum target, const void* data, size_t bytes) {
  gl_.BindBuffer(target, buffer);
  glBufferData(target, static_cast<GLsizeiptr>(bytes), data, GL_STREAM_DRAW);
  // Clears the remembered owner, so the next BindAttributes cannot take its early exit on a layout
  // recorded before this upload.
  if (target == GL_ARRAY_BUFFER) attributesBuffer_ = nullptr;
  return buffer;
}

// Adds a triangle list to the batch so that many small draws become one. Only the vertices from
// minIndex on are copied, and each index is moved to their new place: with 4 vertices pending and
// minIndex 10, index 12 becomes 12 - 10 + 4 = 6. Null indices number the vertices in sequence.
void GlDevice::AppendPending(const u8* vertices, u32 vertexCount, u32 stride, const u8* indices, u32 indexBytes,
                             u32 indexCount, u32 minIndex) {
  // One batch has one layout, so a new format or stride first sends out what is waiting.
  if (!pending_.Empty() && (pending_.fvf != vertexShader_ || pending_.stride != stride)) FlushPending();
  pending_.fvf = vertexShader_;
  pending_.stride = stride;
  // Read before vertexCount grows; it is where this draw's first vertex lands.
  const u32 base = pending_.vertexCount;
  pending_.vertices.insert(pending_.vertices.end(), vertices + static_cast<size_t>(minIndex) * stride,
                           vertices + static_cast<size_t>(minIndex + vertexCount) * stride);
  pending_.vertexCount += vertexCount;
  const size_t first = pending_.indices.size();
  pending_.indices.resize(first + indexCount);
  u32* out = pending_.indices.data() + first;
  for (u32 i = 0; i < indexCount; ++i) {
    u32 index = i + minIndex;
    if (indices != nullptr) {
      // Cleared first because a 16-bit index fills only the low two bytes. memcpy also copes with
      // index data that is not aligned.
      index = 0;
      std::memcpy(&index, indices + static_cast<size_t>(i) * indexBytes, indexBytes);
    }
    out[i] = index - minIndex + base;
  }
}

// Draws the batch with the device states in force now, not those at the time of each append, so a
// state change that should not affect the waiting triangles has to come after a flush. The batch
// is emptied even when ApplyDrawState fails, so it is not tried again.
void GlDevice::FlushPending() {
  if (pending_.Empty()) return;
  if (ApplyDrawState()) {
    UploadStream(streamVertices_, GL_ARRAY_BUFFER, pending_.vertices.data(), pending_.vertices.size());
    BindAttributes(streamVertices_, nullptr, 0, pending_.fvf, pending_.stride);
    UploadStream(streamIndices_, GL_ELEMENT_ARRAY_BUFFER, pending_.indices.data(), pending_.indices.size() * 4);
    glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(pending_.indices.size()), GL_UNSIGNED_INT, nullptr);
  }
  pending_.Clear();
}

// Checks the call before touching the batch, so a rejected draw leaves pending triangles waiting.
// The 64-bit count keeps the sum from wrapping: 960 bytes at stride 24 hold 40 vertices, so start
// 30 with 12 vertices reaches 42 and is refused.
GfxResult GlDevice::DrawPrimitive(u32 primitive, u32 startVertex, u32 primitiveCount) {
  if (!OnOwnerThread() || !DrawReady() || stream_ == nullptr || stride_ == 0 || primitiveCount == 0) return kGfxInvalidCall;
  const u64 count = PrimitiveVertexCount(primitive, primitiveCount);
  if (count == 0 || startVertex + count > stream_->Size() / stride_) return kGfxInvalidCall;
  // Triangles submitted earlier must reach GL before this draw, or the drawing order would change.
  FlushPending();
  if (!ApplyDrawState()) return kGfxInvalidCall;
  BindAttributes(stream_->Name(), stream_, 0, vertexShader_, stride_);
  glDrawArrays(PrimitiveMode(primitive), static_cast<GLint>(startVertex), static_cast<GLsizei>(count));
  return kGfxOk;
}

GfxResult GlDevice::DrawIndexedPrimitive(u32 primitive, u32 minIndex, u32 vertexCount, u32 startIndex,
                                         u32 primitiveCount) {
  if (!OnOwnerThread() || !DrawReady() || stream_ == nullptr || indices_ == nullptr || stride_ == 0 ||
      primitiveCount == 0) {
    return kGfxInvalidCall;
  }
  const u32 indexBytes = indices_->IndexBytes();
  const u64 count = PrimitiveVertexCount(primitive, primitiveCount);
  // The size test stands before the range test because the latter reads the indices themselves;
  // the short circuit keeps it from running past the end of the index buffer.
  if (count == 0 || (startIndex + count) * indexBytes > indices_->Size() ||
      !IndexedDrawInRange(indices_->Bytes() + static_cast<size_t>(startIndex) * indexBytes, indexBytes, count,
                          baseVertex_, minIndex, vertexCount, stream_->Size() / stride_)) {
    return kGfxInvalidCall;
  }
  FlushPending();
  if (!ApplyDrawState()) return kGfxInvalidCall;
  BindAttributes(stream_->Name(), stream_, 0, vertexShader_, stride_);
  gl_.BindBuffer(GL_ELEMENT_ARRAY_BUFFER, indices_->Name());
  // The start is passed as a byte offset into the bound index buffer: index 6 with 16-bit indices
  // is offset 12. GL adds baseVertex_ to each index, so the stored indices stay unchanged.
  glDrawElementsBaseVertex(PrimitiveMode(primitive), static_cast<GLsizei>(count),
                           indexBytes == 4 ? GL_UNSIGNED_INT : GL_UNSIGNED_SHORT,
                           reinterpret_cast<const void*>(static_cast<size_t>(startIndex) * indexBytes),
                           static_cast<GLint>(baseVertex_));
  return kGfxOk;
}

GfxResult GlDevice::DrawPrimitiveUP(u32 primitive, u32 primitiveCount, const void* vertices, u32 stride) {
  const u32 count = PrimitiveVertexCount(primitive, primitiveCount);
  if (!OnOwnerThread() || !DrawReady() || vertices == nullptr || stride == 0 || count == 0) return kGfxInvalidCall;
  // Triangle lists are copied and drawn later, so the caller may reuse its memory on return and
  // kGfxOk means queued. Strips and fans go out at once, as joining them end to end would link
  // their triangles.
  if (primitive == kPrimitiveTriangleList) {
    AppendPending(static_cast<const u8*>(vertices), count, stride, nullptr, 0, count, 0);
    return kGfxOk;
  }
  FlushPending();
  if (!ApplyDrawState()) return kGfxInvalidCall;
  UploadStream(streamVertices_, GL_ARRAY_BUFFER, vertices, static_cast<size_t>(count) * stride);
  BindAttributes(streamVertices_, nullptr, 0, vertexShader_, stride);
  glDrawArrays(PrimitiveMode(primitive), 0, static_cast<GLsizei>(count));
  return kGfxOk;
}

GfxResult GlDevice::DrawIndexedPrimitiveUP(u32 primitive, u32 minIndex, u32 vertexCount, u32 primitiveCount,
                                           const void* indices, u32 indexFormat, const void* vertices, u32 stride) {
  const u32 count = PrimitiveVertexCount(primitive, primitiveCount);
  // An unknown format also gives 2 here, but the format check below rejects the call before that
  // size is used.
  const u32 indexBytes = indexFormat == kFormatIndex32 ? 4 : 2;
  if (!OnOwnerThread() || !DrawReady() || indices == nullptr || vertices == nullptr || stride == 0 || count == 0 ||
      vertexCount == 0 || (indexFormat != kFormatIndex16 && indexFormat != kFormatIndex32) ||
      !IndicesInRange(static_cast<const u8*>(indices), indexBytes, count, 0, minIndex,
                      static_cast<u64>(minIndex) + vertexCount)) {
    return kGfxInvalidCall;
  }
  if (primitive == kPrimitiveTriangleList) {
    AppendPending(static_cast<const u8*>(vertices), vertexCount, stride, static_cast<const u8*>(indices), indexBytes,
                  count, minIndex);
    return kGfxOk;
  }
  FlushPending();
  if (!ApplyDrawState()) return kGfxInvalidCall;
  // Uploads from vertex 0, including those below minIndex, so the caller's indices fit without the
  // shift that AppendPending makes.
  UploadStream(streamVertices_, GL_ARRAY_BUFFER, vertices, static_cast<size_t>(minIndex + vertexCount) * stride);
  BindAttributes(streamVertices_, nullptr, 0, vertexShader_, stride);
  UploadStream(streamIndices_, GL_ELEMENT_ARRAY_BUFFER, indices, static_cast<size_t>(count) * indexBytes);
  glDrawElements(PrimitiveMode(primitive), static_cast<GLsizei>(count),
                 indexBytes == 4 ? GL_UNSIGNED_INT : GL_UNSIGNED_SHORT, nullptr);
  return kGfxOk;
}


}  // namespace platform::gfx

// The GL back end's record of the driver state, filtering calls that would change nothing.
#define GL_GLEXT_PROTOTYPES 1
#include "platform/gfx_gl_state.h"

namespace platform::gfx {

void GlState::BindTexture(u32 unit, GLuint texture) {
  if (unit >= kUnits) return;
  if (textures_[unit] == texture) return;
  // The active unit is switched only when a bind really follows, so the record and the driver may
  // both stay on an earlier unit.
  if (activeUnit_ != unit) {
    glActiveTexture(GL_TEXTURE0 + unit);
    activeUnit_ = unit;
  }
  glBindTexture(GL_TEXTURE_2D, texture);
  textures_[unit] = texture;
}

void GlState::BindCubeTexture(u32 unit, GLuint texture) {
  if (unit >= kUnits) return;
  // A GL unit has separate 2D and cube bindings, so each kind has its own record and binding one
  // leaves the other in place.
  if (cubes_[unit] == texture) return;
  if (activeUnit_ != unit) {
    glActiveTexture(GL_TEXTURE0 + unit);
    activeUnit_ = unit;
  }
  glBindTexture(GL_TEXTURE_CUBE_MAP, texture);
  cubes_[unit] = texture;
}

// Call this when a texture is deleted: GL may reuse the name, and a stale record would then filter
// out the new texture's first bind. One texture may be on record at several units, so all are
// searched.
void GlState::ForgetTexture(GLuint texture) {
  for (GLuint& bound : textures_) {
    if (bound == texture) bound = kUnknown;
  }
  for (GLuint& bound : cubes_) {
    if (bound == texture) bound = kUnknown;
  }
}

void GlState::BindBuffer(GLenum target, GLuint buffer) {
  // Any target other than the element array shares the array buffer's record, so only these two
  // targets may be passed.
  GLuint& bound = target == GL_ELEMENT_ARRAY_BUFFER ? elementBuffer_ : arrayBuffer_;
  if (bound == buffer) return;
  glBindBuffer(target, buffer);
  bound = buffer;
}

void GlState::ForgetBuffer(GLuint buffer) {
  if (arrayBuffer_ == buffer) arrayBuffer_ = kUnknown;
  if (elementBuffer_ == buffer) elementBuffer_ = kUnknown;
}

void GlState::BindFramebuffer(GLuint framebuffer) {
  if (framebuffer_ == framebuffer) return;
  glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
  framebuffer_ = framebuffer;
}

void GlState::ForgetFramebuffer(GLuint framebuffer) {
  if (framebuffer_ == framebuffer) framebuffer_ = kUnknown;
}

void GlState::UseProgram(GLuint program) {
  if (program_ == program) return;
  glUseProgram(program);
  program_ = program;
}

void GlState::SetSampler(GLuint sampler, u32 stage, GLenum wrapS, GLenum wrapT, GLenum minFilter, GLenum magFilter) {
  if (stage >= kUnits) return;
  // The record goes by stage and not by sampler name, so a stage must be given the same sampler
  // object each time.
  Sampler& kept = samplers_[stage];
  // The new value is stored inside the call's argument, so record and driver change together.
  if (kept.wrapS != wrapS) glSamplerParameteri(sampler, GL_TEXTURE_WRAP_S, static_cast<GLint>(kept.wrapS = wrapS));
  if (kept.wrapT != wrapT) glSamplerParameteri(sampler, GL_TEXTURE_WRAP_T, static_cast<GLint>(kept.wrapT = wrapT));
  if (kept.minFilter != minFilter) {
    glSamplerParameteri(sampler, GL_TEXTURE_MIN_FILTER, static_cast<GLint>(kept.minFilter = minFilter));
  }
  if (kept.magFilter != magFilter) {
    glSamplerParameteri(sampler, GL_TEXTURE_MAG_FILTER, static_cast<GLint>(kept.magFilter = magFilter));
  }
}

void GlState::SetViewport(GLint x, GLint y, GLsizei width, GLsizei height, float minZ, float maxZ) {
  if (viewport_[0] != x || viewport_[1] != y || viewport_[2] != width || viewport_[3] != height) {
    glViewport(x, y, width, height);
    viewport_[0] = x, viewport_[1] = y, viewport_[2] = width, viewport_[3] = height;
  }
  // Viewport and depth range are compared separately, so a change of depth range alone does not
  // send the viewport again.
  if (depthRange_[0] != minZ || depthRange_[1] != maxZ) {
    glDepthRange(minZ, maxZ);
    depthRange_[0] = minZ, depthRange_[1] = maxZ;
  }
}

void GlState::SetScissor(bool enable, GLint x, GLint y, GLsizei width, GLsizei height) {
  if (scissor_ != static_cast<int>(enable)) {
    if (enable) {
      glEnable(GL_SCISSOR_TEST);
    } else {
      glDisable(GL_SCISSOR_TEST);
    }
    scissor_ = enable;
  }
  // The box has no effect while the test is off, so it is neither sent nor recorded then; the next
  // enabling call compares with what the driver really holds.
  if (enable && (scissorBox_[0] != x || scissorBox_[1] != y || scissorBox_[2] != width || scissorBox_[3] != height)) {
    glScissor(x, y, width, height);
    scissorBox_[0] = x, scissorBox_[1] = y, scissorBox_[2] = width, scissorBox_[3] = height;
  }
}

void GlState::SetBlend(bool enable, GLenum source, GLenum dest, GLenum equation) {
  if (blend_ != static_cast<int>(enable)) {
    if (enable) {
      glEnable(GL_BLEND);
    } else {
      glDisable(GL_BLEND);
    }
    blend_ = enable;
  }
  // Factors passed with blending off are dropped, not remembered, so the caller must pass them
  // again when it turns blending on.
  if (!enable) return;
  if (blendSource_ != source || blendDest_ != dest) {
    glBlendFunc(source, dest);
    blendSource_ = source, blendDest_ = dest;
  }
  if (blendEquation_ != equation) {
    glBlendEquation(equation);
    blendEquation_ = equation;
  }
}

// In GL a disabled depth test also stops depth writes, whatever SetDepthMask has set. To write
// depth without testing, enable the test with a function that passes always.
void GlState::SetDepth(bool enable, GLenum function) {
  if (depth_ != static_cast<int>(enable)) {
    if (enable) {
      glEnable(GL_DEPTH_TEST);
    } else {
      glDisable(GL_DEPTH_TEST);
    }
    depth_ = enable;
  }
  if (enable && depthFunction_ != function) {
    glDepthFunc(function);
    depthFunction_ = function;
  }
}

// The mask also applies to depth clears, so it must be on before the depth buffer is cleared.
void GlState::SetDepthMask(bool write) {
  if (depthMask_ == static_cast<int>(write)) return;
  glDepthMask(write ? GL_TRUE : GL_FALSE);
  depthMask_ = write;
}

void GlState::SetCull(bool enable, GLenum face) {
  if (cull_ != static_cast<int>(enable)) {
    if (enable) {
      glEnable(GL_CULL_FACE);
    } else {
      glDisable(GL_CULL_FACE);
    }
    cull_ = enable;
  }
  // The face is left alone while culling is off and is compared again once it is on.
  if (enable && cullFace_ != face) {
    glCullFace(face);
    cullFace_ = face;
  }
}

void GlState::SetColorMask(u32 mask) {
  if (colorMask_ == mask) return;
  // Bits 0 to 3 stand for red, green, blue and alpha: mask 7 writes colour and leaves alpha alone.
  // Colour clears obey the mask too.
  glColorMask((mask & 1) != 0, (mask & 2) != 0, (mask & 4) != 0, (mask & 8) != 0);
  colorMask_ = mask;
}

void GlState::SetPolygonMode(GLenum mode) {
  if (polygonMode_ == mode) return;
  // The core profile accepts no other face value here, so front and back share one mode.
  glPolygonMode(GL_FRONT_AND_BACK, mode);
  polygonMode_ = mode;
}

}  // namespace platform::gfx

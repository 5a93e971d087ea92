// Inside the GL back end: the GL state as last set, so that a call that would change nothing
// never reaches the driver. Forget* drops what a deleted object or a foreign bind made stale.
#pragma once

#include <GL/glcorearb.h>

#include "platform/types.h"

namespace platform::gfx {

inline constexpr u32 kGlTextureUnits = 6;  // what pixel shaders sample

class GlState {
 public:
  void BindTexture(u32 unit, GLuint texture);
  // The unit's cube-map binding, beside its 2-D one.
  void BindCubeTexture(u32 unit, GLuint texture);
  void ForgetTexture(GLuint texture);
  void BindBuffer(GLenum target, GLuint buffer);
  void ForgetBuffer(GLuint buffer);
  void BindFramebuffer(GLuint framebuffer);
  void ForgetFramebuffer(GLuint framebuffer);
  // After binding the read and draw framebuffers apart.
  void ForgetAnyFramebuffer() { framebuffer_ = kUnknown; }
  void UseProgram(GLuint program);
  void ForgetProgram() { program_ = kUnknown; }
  void SetSampler(GLuint sampler, u32 stage, GLenum wrapS, GLenum wrapT, GLenum minFilter, GLenum magFilter);
  void SetViewport(GLint x, GLint y, GLsizei width, GLsizei height, float minZ, float maxZ);
  void SetScissor(bool enable, GLint x, GLint y, GLsizei width, GLsizei height);
  void SetBlend(bool enable, GLenum source, GLenum dest, GLenum equation);
  void SetDepth(bool enable, GLenum function);
  void SetDepthMask(bool write);
  void SetCull(bool enable, GLenum face);
  void SetColorMask(u32 mask);  // red 1, green 2, blue 4, alpha 8
  void SetPolygonMode(GLenum mode);

 private:
  static constexpr GLuint kUnknown = 0xFFFFFFFF;
  static constexpr u32 kUnits = kGlTextureUnits;
  struct Sampler {
    GLenum wrapS = 0, wrapT = 0, minFilter = 0, magFilter = 0;
  };

  u32 activeUnit_ = kUnknown;
  GLuint textures_[kUnits] = {kUnknown, kUnknown, kUnknown, kUnknown, kUnknown, kUnknown};
  GLuint cubes_[kUnits] = {kUnknown, kUnknown, kUnknown, kUnknown, kUnknown, kUnknown};
  GLuint arrayBuffer_ = kUnknown, elementBuffer_ = kUnknown;
  GLuint framebuffer_ = kUnknown;
  GLuint program_ = kUnknown;
  Sampler samplers_[kUnits];
  GLint viewport_[4] = {-1, -1, -1, -1};
  float depthRange_[2] = {-1.0f, -1.0f};
  int scissor_ = -1;
  GLint scissorBox_[4] = {-1, -1, -1, -1};
  int blend_ = -1;
  GLenum blendSource_ = 0, blendDest_ = 0, blendEquation_ = 0;
  int depth_ = -1;
  GLenum depthFunction_ = 0;
  int depthMask_ = -1;
  int cull_ = -1;
  GLenum cullFace_ = 0;
  u32 colorMask_ = kUnknown;
  GLenum polygonMode_ = 0;
};

}  // namespace platform::gfx

// A bare OpenGL 3.3 context of the GL back end with an 8 x 8 RGBA8 target, for the shader
// translator's tests: link two sources, draw one quad over the target, read the centre pixel.
// Only for test programs that link GL themselves.
#pragma once

// Creates an off-screen GL context, sets up a small framebuffer and a quad covering it once, and
// then lets a test link a program, set its inputs and read back one drawn pixel. The constructor
// does all the setup, so Ready must be checked before the GL calls are used. Link hands the
// program to the caller, who passes it to the uniform setters and Draw. Textures and constant
// attribute values belong to the context, not to a program, so they carry over between draws. The
// macro precedes the GL header, which declares the functions only when it is defined.
#define GL_GLEXT_PROTOTYPES 1
#include <GL/glcorearb.h>
#include <stdlib.h>

#include <array>
#include <memory>
#include <string>

#include "platform/gfx_gl_context.h"

namespace testing_support {

class ShaderGlRunner {
 public:
  ShaderGlRunner() {
    // Mesa reads this while it loads its driver, so it must be set before the context is made; the
    // last 1 replaces an inherited value.
    setenv("LIBGL_ALWAYS_SOFTWARE", "1", 1);
    context_ = platform::gfx::CreateEglContext(&reason_);
    if (!context_) return;
    glGenFramebuffers(1, &framebuffer_);
    glGenRenderbuffers(1, &color_);
    glBindRenderbuffer(GL_RENDERBUFFER, color_);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, 8, 8);
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer_);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, color_);
    glViewport(0, 0, 8, 8);
    // Corners as x, y, z, w in triangle strip order, from -1 to 1 in clip space so that all 64
    // pixels are covered.
    const float quad[] = {-1, -1, 0.5f, 1, 1, -1, 0.5f, 1, -1, 1, 0.5f, 1, 1, 1, 0.5f, 1};
    glGenVertexArrays(1, &vertexArray_);
    glBindVertexArray(vertexArray_);
    glGenBuffers(1, &buffer_);
    glBindBuffer(GL_ARRAY_BUFFER, buffer_);
    glBufferData(GL_ARRAY_BUFFER, sizeof quad, quad, GL_STATIC_DRAW);
    // The vertex shader must take its position at location 0; no other array is enabled, so other
    // attributes read their constant values.
    glVertexAttribPointer(0, 4, GL_FLOAT, GL_FALSE, 0, nullptr);
    glEnableVertexAttribArray(0);
  }
  ~ShaderGlRunner() {
    // context_ is a member and outlives this body, so the GL names are deleted while their context
    // still exists.
    if (!context_) return;
    for (GLuint texture : textures_)
      if (texture != 0) glDeleteTextures(1, &texture);
    glDeleteBuffers(1, &buffer_);
    glDeleteVertexArrays(1, &vertexArray_);
    glDeleteRenderbuffers(1, &color_);
    glDeleteFramebuffers(1, &framebuffer_);
  }
  bool Ready() const { return context_ != nullptr; }
  const std::string& Reason() const { return reason_; }

  // The linked program, or 0 with the compile or link log in *log.
  GLuint Link(const std::string& vertex, const std::string& fragment, std::string* log) {
    const GLuint vs = Compile(GL_VERTEX_SHADER, vertex, log);
    // The fragment source is compiled only after the vertex one succeeded, so the log holds the
    // first failure alone.
    const GLuint fs = vs != 0 ? Compile(GL_FRAGMENT_SHADER, fragment, log) : 0;
    if (fs == 0) {
      if (vs != 0) glDeleteShader(vs);
      return 0;
    }
    const GLuint program = glCreateProgram();
    glAttachShader(program, vs);
    glAttachShader(program, fs);
    glLinkProgram(program);
    // An attached shader is only marked here and goes away together with the program.
    glDeleteShader(vs);
    glDeleteShader(fs);
    GLint linked = GL_FALSE;
    glGetProgramiv(program, GL_LINK_STATUS, &linked);
    if (linked != GL_TRUE) {
      char text[2048] = {};
      glGetProgramInfoLog(program, sizeof text, nullptr, text);
      *log = std::string("link: ") + text;
      glDeleteProgram(program);
      return 0;
    }
    glUseProgram(program);
    return program;
  }

  void Vec4s(GLuint program, const char* name, const float* values, int count) {
    glUseProgram(program);
    // A uniform the linker dropped has location -1, which GL ignores without an error. count is in
    // vec4s, so values holds 4 * count floats.
    glUniform4fv(glGetUniformLocation(program, name), count, values);
  }
  void Int(GLuint program, const char* name, int value) {
    glUseProgram(program);
    glUniform1i(glGetUniformLocation(program, name), value);
  }
  void Float(GLuint program, const char* name, float value) {
    glUseProgram(program);
    glUniform1f(glGetUniformLocation(program, name), value);
  }
  // The value every vertex gives attribute index (which reads no array).
  void Attribute(GLuint index, float x, float y, float z, float w) { glVertexAttrib4f(index, x, y, z, w); }
  // A row of texels (RGBA, 4 bytes each) as a texture on the unit.
  void Texture(GLuint unit, const unsigned char* texels, GLsizei width) {
    // unit must be 0 to 7, the size of textures_; a unit's texture is made on first use and
    // refilled later.
    if (textures_[unit] == 0) glGenTextures(1, &textures_[unit]);
    glActiveTexture(GL_TEXTURE0 + unit);
    glBindTexture(GL_TEXTURE_2D, textures_[unit]);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, texels);
    // The default minifying filter wants mipmaps; with level 0 alone the texture would be
    // incomplete and not sample its texels.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
  }

  // Clears to clear, draws the quad, answers the centre pixel.
  std::array<unsigned char, 4> Draw(GLuint program, const std::array<float, 4>& clear = {0, 0, 0, 0}) {
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer_);
    glClearColor(clear[0], clear[1], clear[2], clear[3]);
    glClear(GL_COLOR_BUFFER_BIT);
    glUseProgram(program);
    glBindVertexArray(vertexArray_);
    glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
    std::array<unsigned char, 4> pixel{};
    // Pixel (4, 4) has its centre at (4.5, 4.5), so interpolated clip space x and y are 0.125
    // there, not 0. A discarded fragment leaves the clear colour.
    glReadPixels(4, 4, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, pixel.data());
    return pixel;
  }

 private:
  static GLuint Compile(GLenum kind, const std::string& source, std::string* log) {
    const GLuint shader = glCreateShader(kind);
    const char* text = source.c_str();
    glShaderSource(shader, 1, &text, nullptr);
    glCompileShader(shader);
    GLint compiled = GL_FALSE;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &compiled);
    if (compiled == GL_TRUE) return shader;
    char message[2048] = {};
    glGetShaderInfoLog(shader, sizeof message, nullptr, message);
    *log = std::string(kind == GL_VERTEX_SHADER ? "vertex: " : "fragment: ") + message + "\n" + source;
    glDeleteShader(shader);
    return 0;
  }

  std::unique_ptr<platform::gfx::GlContext> context_;
  std::string reason_;
  GLuint framebuffer_ = 0, color_ = 0, vertexArray_ = 0, buffer_ = 0;
  GLuint textures_[8] = {};
};

}  // namespace testing_support

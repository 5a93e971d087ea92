// The effect library: an effect text compiled for one device, with its parameters, shaders and
// techniques of passes, and the operations drawing code brackets its draws with.
//
// - CreateEffect parses the text, assembles and translates every shader at once; a refusal answers
//   kGfxEffectInvalidText with "line:column: reason" and makes no effect.
// - Device shaders are made when a technique is validated, a pass first uses them or a shader
//   is fetched by name, so render state 153 (software vertex processing) set around
//   FindNextValidTechnique lets a device without vs 1.1 accept vs 1.x shaders.
// - A technique is valid when every pass's shaders are accepted by the device, link together
//   and its states and constants fit the device's capabilities.
// - Pass writes only the states and constants the pass assigns; SetVector inside a pass also
//   writes the registers the pass binds to the parameter. End puts back every render and
//   stage state the technique's passes set, as Begin found them (the device's start values
//   where the device does not answer), the vertex shader where the device answered for it,
//   and the fixed-function stages in place of a pixel shader.
// - The effect holds a reference to its device and deletes its shaders when released; effects
//   are released before a device Reset and made again from their text.
#pragma once

#include <string>

#include "platform/gfx_device.h"
#include "platform/gfx_math.h"

namespace platform::gfx {

inline constexpr GfxResult kGfxEffectInvalidText = 0x88765001;

struct GfxEffectDesc {
  u32 parameters = 0;
  u32 techniques = 0;
  u32 vertexShaders = 0;  // named ones
  u32 pixelShaders = 0;
};

struct GfxTechniqueDesc {
  std::string name;
  u32 index = 0;
  u32 passes = 0;
};

class IGfxEffect : public IGfxUnknown {
 public:
  virtual GfxResult GetDesc(GfxEffectDesc* desc) = 0;
  virtual GfxResult GetTechniqueDesc(u32 technique, GfxTechniqueDesc* desc) = 0;
  // The first technique from `first` on that the device can run; kGfxNotAvailable when none.
  virtual GfxResult FindNextValidTechnique(u32 first, GfxTechniqueDesc* desc) = 0;
  virtual GfxResult SetTechnique(u32 technique) = 0;
  // A vector or float parameter; an unknown name changes nothing and answers kGfxInvalidCall.
  virtual GfxResult SetVector(const char* name, const GfxVector4* value) = 0;
  // A texture parameter; the effect holds a reference while it keeps the texture. A pass binds
  // it only once set: until then the stage keeps what the caller bound.
  virtual GfxResult SetTexture(const char* name, IGfxTexture* texture) = 0;
  // The device handle of a named shader; an unknown name fails and leaves *handle as it was.
  virtual GfxResult GetVertexShader(const char* name, u32* handle) = 0;
  virtual GfxResult GetPixelShader(const char* name, u32* handle) = 0;
  // Starts the current technique; *passes gets its pass count. Flags must be 0.
  virtual GfxResult Begin(u32* passes, u32 flags) = 0;
  virtual GfxResult Pass(u32 pass) = 0;
  virtual GfxResult End() = 0;
};

// errors (may be null) gets the reason of a refusal, empty on success.
GfxResult CreateEffect(IGfxDevice* device, const void* text, u32 bytes, IGfxEffect** effect, std::string* errors);

}  // namespace platform::gfx

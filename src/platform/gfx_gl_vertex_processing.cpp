// The GL device's fixed-function vertex processing: the key that the render states, the
// lights and the vertex format give a draw, and the uniforms its program reads (the world and
// view matrices, the lights in camera space, the material, the texture matrices).
#define GL_GLEXT_PROTOTYPES 1
#include <algorithm>
#include <cmath>

#include "platform/gfx_gl_device.h"
#include "platform/gfx_math.h"

namespace platform::gfx {
namespace {

// Blend weights the position of a vertex format carries (XYZB1..XYZB5); the last is an index
// list with LASTBETA_UBYTE4, which these programs do not read.
u32 BlendWeightsOf(u32 fvf) {
  // Direct3D's position codes go up in twos, with XYZRHW at 4 and XYZB1 at 6, so XYZB3, which is
  // 10, gives (10 - 4) / 2 = 3 weights, or 2 when the last is an index list.
  const u32 position = fvf & kFvfPositionMask;
  if (position < kFvfXyzB1) return 0;
  const u32 betas = (position - kFvfXyzRhw) / 2;
  return (fvf & kFvfLastBetaUByte4) != 0 ? betas - 1 : betas;
}

// The high half of the state picks a generated source and the low half a vertex set. A mode
// without a case here falls back to the vertex set, and a set other than 1 reads set 0.
u8 TexSourceOf(u32 index) {
  switch (index & 0xFFFF0000u) {
    case kTciCameraSpaceNormal: return kTexCameraNormal;
    case kTciCameraSpacePosition: return kTexCameraPosition;
    default: return (index & 0xFFFF) == 1 ? kTexSet1 : kTexSet0;
  }
}

void Colour(float out[4], const GfxColorValue& c) {
  out[0] = c.r;
  out[1] = c.g;
  out[2] = c.b;
  out[3] = c.a;
}

// The normal's matrix, as a row vector meets it: the inverse transpose of the upper 3 x 3.
void NormalMatrix(float out[9], const GfxMatrix& m) {
  GfxMatrix inverse;
  float determinant = 0.0f;
  const GfxMatrix* source = &m;
  bool inverted = false;
  // A matrix with no inverse, such as one that flattens an axis, falls back to its own upper 3 x
  // 3, so the normals still get usable numbers.
  if (MatrixInverse(&inverse, &determinant, &m) != nullptr && determinant != 0.0f) {
    source = &inverse;
    inverted = true;
  }
  for (int row = 0; row < 3; ++row) {
    for (int column = 0; column < 3; ++column) {
      // Swapping the indices transposes the inverse. A scale of 2 along x gives 0.5 here, which
      // keeps normals square to the stretched surface but not at unit length; the key's normalize
      // flag deals with that.
      out[row * 3 + column] = inverted ? source->m[column][row] : source->m[row][column];
    }
  }
}

}  // namespace

// The position in this list is the light's slot in the shader. VertexKey writes the slot's type
// and SetVertexProcessingUniforms its values, so both must take the order from here, with no
// change to the lights in between. Enabled lights beyond kGlLights are dropped.
std::vector<u32> GlDevice::LitLights() const {
  std::vector<u32> lit;
  for (const auto& [index, on] : lightEnabled_) {
    if (on && lit.size() < kGlLights) lit.push_back(index);
  }
  return lit;
}

GlVertexKey GlDevice::VertexKey() const {
  GlVertexKey key;
  const u32 fvf = vertexShader_;
  // Vertex shaders, marked by bit 0, and pre-transformed vertices skip fixed-function processing,
  // so they keep the default key whatever the render states say.
  if ((fvf & 1) != 0 || (fvf & kFvfPositionMask) == kFvfXyzRhw) return key;
  const u32* rs = renderStates_;
  const u32 blend = rs[kRsVertexBlend];
  if (blend >= kVertexBlend1Weight && blend <= kVertexBlend3Weights) {
    // The state may ask for more weights than the vertex has: three asked of an XYZB2 vertex gives
    // 2. With n weights the shader blends n + 1 matrices, the last one taking the remainder.
    key.blendWeights = static_cast<u8>(std::min(blend, BlendWeightsOf(fvf)));
  }
  for (u32 stage = 0; stage < kGlStages; ++stage) {
    key.texSource[stage] = TexSourceOf(stageStates_[stage][kTssTexCoordIndex]);
    // The count sits in the low byte, so 0x102 gives 2.
    const u32 count = stageStates_[stage][kTssTextureTransformFlags] & 0xFF;
    key.texTransform[stage] = static_cast<u8>(std::min<u32>(count, 4));
  }
  // The fields below stay at their defaults for unlit draws, so lighting states that have no
  // effect don't split the key.
  if (rs[kRsLighting] == 0) return key;
  key.lighting = 1;
  const std::vector<u32> lit = LitLights();
  for (size_t i = 0; i < lit.size(); ++i) {
    // Anything that isn't directional is lit as a point light. Slots fill from 0 without gaps,
    // because the shader generator stops at the first zero.
    key.lights[i] = static_cast<u8>(lights_.at(lit[i]).type == kLightDirectional ? kLightDirectional : kLightPoint);
  }
  key.normalize = rs[kRsNormalizeNormals] != 0 ? 1 : 0;
  key.localViewer = rs[kRsLocalViewer] != 0 ? 1 : 0;
  key.specular = rs[kRsSpecularEnable] != 0 ? 1 : 0;
  // A colour source names a vertex colour only while COLORVERTEX is on and the vertex has it.
  const bool colourVertex = rs[kRsColorVertex] != 0;
  auto source = [&](u32 state) -> u8 {
    if (!colourVertex) return kSourceMaterial;
    if (rs[state] == kSourceDiffuse && (fvf & kFvfDiffuse) != 0) return kSourceDiffuse;
    if (rs[state] == kSourceSpecular && (fvf & kFvfSpecular) != 0) return kSourceSpecular;
    return kSourceMaterial;
  };
  key.diffuseSource = source(kRsDiffuseMaterialSource);
  key.specularSource = source(kRsSpecularMaterialSource);
  key.ambientSource = source(kRsAmbientMaterialSource);
  key.emissiveSource = source(kRsEmissiveMaterialSource);
  return key;
}

// The program that owns these locations must be in use, since glUniform writes to the current
// program, and key must come from the present state. The array counts have to agree with the sizes
// written out in the GLSL.
void GlDevice::SetVertexProcessingUniforms(const GlVertexUniforms& at, const GlVertexKey& key) {
  if (key.Plain()) return;
  const GfxMatrix& view = transforms_[kTransformView];
  GfxMatrix worldView[kGlBlendMatrices];
  float normals[kGlBlendMatrices][9];
  for (u32 i = 0; i < kGlBlendMatrices; ++i) {
    // Row vectors meet world first, then view. Uploaded untransposed, each row becomes a GLSL
    // column, so the shader's matrix * vector gives the same result.
    MatrixMultiply(&worldView[i], &transforms_[WorldMatrix(i)], &view);
    NormalMatrix(normals[i], worldView[i]);
  }
  glUniformMatrix4fv(at.worldView, kGlBlendMatrices, GL_FALSE, &worldView[0].m[0][0]);
  glUniformMatrix3fv(at.normalMatrix, kGlBlendMatrices, GL_FALSE, &normals[0][0]);
  glUniformMatrix4fv(at.projection, 1, GL_FALSE, &transforms_[kTransformProjection].m[0][0]);
  GfxMatrix textures[kGlStages];
  for (u32 stage = 0; stage < kGlStages; ++stage) textures[stage] = transforms_[kTransformTexture0 + stage];
  glUniformMatrix4fv(at.textureMatrix, kGlStages, GL_FALSE, &textures[0].m[0][0]);
  if (key.lighting == 0) return;
  // Slots past the last lit light go up as zeros; the shader has no code that reads them.
  float diffuse[kGlLights][4] = {}, specular[kGlLights][4] = {}, ambient[kGlLights][4] = {};
  float position[kGlLights][3] = {}, direction[kGlLights][3] = {}, attenuation[kGlLights][4] = {};
  const std::vector<u32> lit = LitLights();
  for (size_t i = 0; i < lit.size(); ++i) {
    const GfxLight& light = lights_.at(lit[i]);
    Colour(diffuse[i], light.diffuse);
    Colour(specular[i], light.specular);
    Colour(ambient[i], light.ambient);
    // With w = 1 the position takes the view's translation, and with w = 0 the direction only
    // turns. A view that moves by (0, 0, 5) puts a light at the origin at (0, 0, 5) and leaves its
    // direction alone.
    const GfxVector4 place{light.position.x, light.position.y, light.position.z, 1.0f};
    const GfxVector4 towards{light.direction.x, light.direction.y, light.direction.z, 0.0f};
    GfxVector4 eyePlace, eyeTowards;
    Vec4Transform(&eyePlace, &place, &view);
    Vec4Transform(&eyeTowards, &towards, &view);
    position[i][0] = eyePlace.x;
    position[i][1] = eyePlace.y;
    position[i][2] = eyePlace.z;
    // The shader wants the way to the light: the light's own direction reversed.
    const float length = std::sqrt(eyeTowards.x * eyeTowards.x + eyeTowards.y * eyeTowards.y + eyeTowards.z * eyeTowards.z);
    // A direction of (0, -2, 0) has length 2 and scale -0.5, which gives (0, 1, 0). A zero
    // direction stays zero rather than dividing by zero, and then adds no diffuse or specular.
    const float scale = length > 0.0f ? -1.0f / length : 0.0f;
    direction[i][0] = eyeTowards.x * scale;
    direction[i][1] = eyeTowards.y * scale;
    direction[i][2] = eyeTowards.z * scale;
    // The shader reads range as x and the three factors as y, z and w. With range 10 and factors
    // 1, 0, 0.25, a point at distance 2 gets 1 / (1 + 0 + 1) = 0.5, and one beyond 10 gets
    // nothing.
    attenuation[i][0] = light.range;
    attenuation[i][1] = light.attenuation0;
    attenuation[i][2] = light.attenuation1;
    attenuation[i][3] = light.attenuation2;
  }
  glUniform4fv(at.lightDiffuse, kGlLights, &diffuse[0][0]);
  glUniform4fv(at.lightSpecular, kGlLights, &specular[0][0]);
  glUniform4fv(at.lightAmbient, kGlLights, &ambient[0][0]);
  glUniform3fv(at.lightPosition, kGlLights, &position[0][0]);
  glUniform3fv(at.lightDirection, kGlLights, &direction[0][0]);
  glUniform4fv(at.lightAttenuation, kGlLights, &attenuation[0][0]);
  float material[4];
  // One buffer serves all four colours because glUniform4fv copies the values before it returns.
  Colour(material, material_.diffuse);
  glUniform4fv(at.materialDiffuse, 1, material);
  Colour(material, material_.ambient);
  glUniform4fv(at.materialAmbient, 1, material);
  Colour(material, material_.specular);
  glUniform4fv(at.materialSpecular, 1, material);
  Colour(material, material_.emissive);
  glUniform4fv(at.materialEmissive, 1, material);
  glUniform1f(at.materialPower, material_.power);
  // The state is packed as ARGB and the shader wants RGBA floats: 0x00FF8000 becomes about (1.0,
  // 0.5, 0.0, 0.0).
  const u32 colour = renderStates_[kRsAmbient];
  const float unit = 1.0f / 255.0f;
  glUniform4f(at.ambient, ((colour >> 16) & 0xFF) * unit, ((colour >> 8) & 0xFF) * unit, (colour & 0xFF) * unit,
              (colour >> 24) * unit);
}

}  // namespace platform::gfx

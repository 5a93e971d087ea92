// Name tables of the effect text's states and values.
#include "platform/gfx_effect_states.h"

#include "platform/gfx_device.h"

namespace platform::gfx {
namespace {

using K = EffectValueKind;

// Turns the names of an effect text into state codes and value bits by linear search through
// constant tables. A state's entry gives its code and a value kind; that kind then goes to
// FindStateValue, which limits the value names accepted for the state. States given by number take
// the reverse way, from code to kind, through KindOf. Name comparisons go through EqualsNoCase, so
// upper and lower case are equal throughout. The tables have static lifetime, so a returned entry
// pointer stays valid and needs no release.
constexpr EffectStateName kRenderStates[] = {
    {"ZEnable", kRsZEnable, K::ZBuffer},
    {"FillMode", kRsFillMode, K::FillMode},
    {"ShadeMode", kRsShadeMode, K::ShadeMode},
    {"ZWriteEnable", kRsZWriteEnable, K::Bool},
    {"AlphaTestEnable", kRsAlphaTestEnable, K::Bool},
    {"LastPixel", kRsLastPixel, K::Bool},
    {"SrcBlend", kRsSrcBlend, K::Blend},
    {"DestBlend", kRsDestBlend, K::Blend},
    {"CullMode", kRsCullMode, K::Cull},
    {"ZFunc", kRsZFunc, K::Compare},
    {"AlphaRef", kRsAlphaRef, K::Number},
    {"AlphaFunc", kRsAlphaFunc, K::Compare},
    {"DitherEnable", kRsDitherEnable, K::Bool},
    {"AlphaBlendEnable", kRsAlphaBlendEnable, K::Bool},
    {"FogEnable", kRsFogEnable, K::Bool},
    {"SpecularEnable", kRsSpecularEnable, K::Bool},
    {"FogColor", kRsFogColor, K::Number},
    {"FogTableMode", kRsFogTableMode, K::Fog},
    {"FogStart", kRsFogStart, K::Float},
    {"FogEnd", kRsFogEnd, K::Float},
    {"FogDensity", kRsFogDensity, K::Float},
    {"ZBias", kRsZBias, K::Number},
    {"StencilEnable", kRsStencilEnable, K::Bool},
    {"TextureFactor", kRsTextureFactor, K::Number},
    {"Wrap0", kRsWrap0, K::Number},
    {"Clipping", kRsClipping, K::Bool},
    {"Lighting", kRsLighting, K::Bool},
    {"Ambient", kRsAmbient, K::Number},
    {"FogVertexMode", kRsFogVertexMode, K::Fog},
    {"ColorVertex", kRsColorVertex, K::Bool},
    {"LocalViewer", kRsLocalViewer, K::Bool},
    {"NormalizeNormals", kRsNormalizeNormals, K::Bool},
    {"DiffuseMaterialSource", kRsDiffuseMaterialSource, K::MaterialSource},
    {"SpecularMaterialSource", kRsSpecularMaterialSource, K::MaterialSource},
    {"AmbientMaterialSource", kRsAmbientMaterialSource, K::MaterialSource},
    {"EmissiveMaterialSource", kRsEmissiveMaterialSource, K::MaterialSource},
    {"VertexBlend", kRsVertexBlend, K::VertexBlend},
    {"ClipPlaneEnable", kRsClipPlaneEnable, K::Number},
    {"SoftwareVertexProcessing", kRsSoftwareVertexProcessing, K::Bool},
    {"PointSize", kRsPointSize, K::Float},
    {"ColorWriteEnable", kRsColorWriteEnable, K::ColorWrite},
    {"BlendOp", kRsBlendOp, K::BlendOp},
};

// Kept apart from the render states because KindOf gets a bare code and could not tell which of
// the two sets it belongs to. No name stands in both tables, so the order in which the parser
// tries them does not matter; a new entry has to keep that.
constexpr EffectStateName kStageStates[] = {
    {"ColorOp", kTssColorOp, K::TextureOp},
    {"ColorArg0", kTssColorArg0, K::TextureArg},
    {"ColorArg1", kTssColorArg1, K::TextureArg},
    {"ColorArg2", kTssColorArg2, K::TextureArg},
    {"AlphaOp", kTssAlphaOp, K::TextureOp},
    {"AlphaArg0", kTssAlphaArg0, K::TextureArg},
    {"AlphaArg1", kTssAlphaArg1, K::TextureArg},
    {"AlphaArg2", kTssAlphaArg2, K::TextureArg},
    {"ResultArg", kTssResultArg, K::TextureArg},
    {"TexCoordIndex", kTssTexCoordIndex, K::Number},
    {"AddressU", kTssAddressU, K::Address},
    {"AddressV", kTssAddressV, K::Address},
    {"AddressW", kTssAddressW, K::Address},
    {"BorderColor", kTssBorderColor, K::Number},
    {"MagFilter", kTssMagFilter, K::Filter},
    {"MinFilter", kTssMinFilter, K::Filter},
    {"MipFilter", kTssMipFilter, K::Filter},
    {"MipMapLodBias", kTssMipMapLodBias, K::Float},
    {"MaxMipLevel", kTssMaxMipLevel, K::Number},
    {"MaxAnisotropy", kTssMaxAnisotropy, K::Number},
    {"BumpEnvMat00", kTssBumpEnvMat00, K::Float},
    {"BumpEnvMat01", kTssBumpEnvMat01, K::Float},
    {"BumpEnvMat10", kTssBumpEnvMat10, K::Float},
    {"BumpEnvMat11", kTssBumpEnvMat11, K::Float},
    {"BumpEnvLScale", kTssBumpEnvLScale, K::Float},
    {"BumpEnvLOffset", kTssBumpEnvLOffset, K::Float},
};

// One value name under one kind. Kind and name together are the key, since a name alone can stand
// under several kinds.
struct ValueName {
  K kind = K::Number;
  std::string_view name;
  u32 value = 0;
};

// Names repeat across kinds: "None" stands under Cull, Fog and Filter, "Point" under FillMode and
// Filter, "Add" under BlendOp and TextureOp. Within one kind a name must be unique, because the
// search takes the first match. Number and Float have no entries, so states of these kinds accept
// numbers only. The parser ORs values joined by '|', as in Red | Green for ColorWriteEnable, so
// entries meant to be joined must be separate bits.
constexpr ValueName kValues[] = {
    {K::Bool, "True", 1}, {K::Bool, "False", 0},
    {K::ZBuffer, "True", kZTrue}, {K::ZBuffer, "False", kZFalse}, {K::ZBuffer, "UseW", kZW},
    {K::FillMode, "Point", 1}, {K::FillMode, "Wireframe", 2}, {K::FillMode, "Solid", 3},
    {K::ShadeMode, "Flat", 1}, {K::ShadeMode, "Gouraud", 2},
    {K::Blend, "Zero", kBlendZero}, {K::Blend, "One", kBlendOne}, {K::Blend, "SrcColor", kBlendSrcColor},
    {K::Blend, "InvSrcColor", kBlendInvSrcColor}, {K::Blend, "SrcAlpha", kBlendSrcAlpha},
    {K::Blend, "InvSrcAlpha", kBlendInvSrcAlpha}, {K::Blend, "DestAlpha", kBlendDestAlpha},
    {K::Blend, "InvDestAlpha", kBlendInvDestAlpha}, {K::Blend, "DestColor", kBlendDestColor},
    {K::Blend, "InvDestColor", kBlendInvDestColor}, {K::Blend, "SrcAlphaSat", kBlendSrcAlphaSat},
    {K::BlendOp, "Add", kBlendOpAdd}, {K::BlendOp, "Subtract", kBlendOpSubtract},
    {K::BlendOp, "RevSubtract", kBlendOpRevSubtract}, {K::BlendOp, "Min", kBlendOpMin}, {K::BlendOp, "Max", kBlendOpMax},
    {K::Compare, "Never", kCmpNever}, {K::Compare, "Less", kCmpLess}, {K::Compare, "Equal", kCmpEqual},
    {K::Compare, "LessEqual", kCmpLessEqual}, {K::Compare, "Greater", kCmpGreater},
    {K::Compare, "NotEqual", kCmpNotEqual}, {K::Compare, "GreaterEqual", kCmpGreaterEqual},
    {K::Compare, "Always", kCmpAlways},
    {K::Cull, "None", kCullNone}, {K::Cull, "CW", kCullClockwise}, {K::Cull, "CCW", kCullCounterClockwise},
    {K::Fog, "None", kFogNone}, {K::Fog, "Exp", kFogExp}, {K::Fog, "Exp2", kFogExp2}, {K::Fog, "Linear", kFogLinear},
    {K::ColorWrite, "Red", kColorWriteRed}, {K::ColorWrite, "Green", kColorWriteGreen},
    {K::ColorWrite, "Blue", kColorWriteBlue}, {K::ColorWrite, "Alpha", kColorWriteAlpha},
    {K::VertexBlend, "Disable", kVertexBlendDisable}, {K::VertexBlend, "1Weights", kVertexBlend1Weight},
    {K::VertexBlend, "2Weights", kVertexBlend2Weights}, {K::VertexBlend, "3Weights", kVertexBlend3Weights},
    {K::MaterialSource, "Material", 0}, {K::MaterialSource, "Color1", 1}, {K::MaterialSource, "Color2", 2},
    {K::TextureOp, "Disable", kTopDisable}, {K::TextureOp, "SelectArg1", kTopSelectArg1},
    {K::TextureOp, "SelectArg2", kTopSelectArg2}, {K::TextureOp, "Modulate", kTopModulate},
    {K::TextureOp, "Modulate2x", kTopModulate2x}, {K::TextureOp, "Modulate4x", kTopModulate4x},
    {K::TextureOp, "Add", kTopAdd}, {K::TextureOp, "AddSigned", kTopAddSigned},
    {K::TextureOp, "AddSigned2x", kTopAddSigned2x}, {K::TextureOp, "Subtract", kTopSubtract},
    {K::TextureOp, "AddSmooth", kTopAddSmooth}, {K::TextureOp, "BlendDiffuseAlpha", kTopBlendDiffuseAlpha},
    {K::TextureOp, "BlendTextureAlpha", kTopBlendTextureAlpha},
    {K::TextureOp, "BlendFactorAlpha", kTopBlendFactorAlpha},
    {K::TextureOp, "BlendCurrentAlpha", kTopBlendCurrentAlpha}, {K::TextureOp, "DotProduct3", kTopDotProduct3},
    {K::TextureArg, "Diffuse", kTaDiffuse}, {K::TextureArg, "Current", kTaCurrent},
    {K::TextureArg, "Texture", kTaTexture}, {K::TextureArg, "TFactor", kTaTFactor},
    {K::TextureArg, "Specular", kTaSpecular}, {K::TextureArg, "Temp", kTaTemp},
    {K::TextureArg, "Complement", kTaComplement}, {K::TextureArg, "AlphaReplicate", kTaAlphaReplicate},
    {K::Address, "Wrap", kAddressWrap}, {K::Address, "Mirror", kAddressMirror},
    {K::Address, "Clamp", kAddressClamp}, {K::Address, "Border", kAddressBorder},
    {K::Filter, "None", kFilterNone}, {K::Filter, "Point", kFilterPoint}, {K::Filter, "Linear", kFilterLinear},
    {K::Filter, "Anisotropic", kFilterAnisotropic},
};

// Folds only ASCII A to Z and returns other bytes unchanged, so the result does not depend on the
// locale as that of tolower does.
char Lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

// Taking the array by reference keeps its length in N, so one search serves both tables without a
// count to maintain. The result points into the table itself.
template <size_t N>
const EffectStateName* FindName(const EffectStateName (&table)[N], std::string_view name) {
  for (const EffectStateName& entry : table) {
    if (EqualsNoCase(entry.name, name)) return &entry;
  }
  return nullptr;
}

// The first entry with the code decides. A code without an entry is no error: it yields Number,
// and the state then takes plain numbers but no value names.
template <size_t N>
EffectValueKind KindOf(const EffectStateName (&table)[N], u32 code) {
  for (const EffectStateName& entry : table) {
    if (entry.code == code) return entry.values;
  }
  return EffectValueKind::Number;
}

}  // namespace

// The length test also guards b[i], since the loop runs to the end of a. Two empty strings are
// equal.
bool EqualsNoCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (Lower(a[i]) != Lower(b[i])) return false;
  }
  return true;
}

// A null result is how the parser learns to try the stage states next, and after those to report
// an unknown state.
const EffectStateName* FindRenderStateName(std::string_view name) { return FindName(kRenderStates, name); }
const EffectStateName* FindStageStateName(std::string_view name) { return FindName(kStageStates, name); }
// Serves states written by number, such as RenderState[n], so that value names work there as they
// do for the named form.
EffectValueKind RenderStateValueKind(u32 code) { return KindOf(kRenderStates, code); }
EffectValueKind StageStateValueKind(u32 code) { return KindOf(kStageStates, code); }

// The value is written only on a match; after false it still holds what the caller put there.
bool FindStateValue(EffectValueKind kind, std::string_view name, u32* value) {
  for (const ValueName& entry : kValues) {
    // Kind and name must both match: "none" gives kFogNone for Fog, kCullNone for Cull and no
    // match for Blend.
    if (entry.kind == kind && EqualsNoCase(entry.name, name)) {
      *value = entry.value;
      return true;
    }
  }
  return false;
}

}  // namespace platform::gfx

// CSpecialEffect: the mesh kind of a visual effect. One drawing recipe (a type that picks the
// drawing routine, an animated texture grid, a time window in the showing object's life, sizes,
// colours and alpha over that window, a terrain light, an optional model) and child effects
// placed at offsets that move over the window. Loaded from a "Dynamic" definition text or the
// binary mesh form, cached and shared like every mesh.
//
// - Layer is always 0..11 once a definition or binary form has been read.
// - Children are owned; Mesh and Texture are counted references.
#pragma once

#include "core/grow_array.h"
#include "mesh/mesh.h"
#include "objects/generic.h"

class CMeshTextReader;
class CTexture;

enum EffectType : u32 {
  kEffectNone = 0,
  kEffectExplosion = 1,
  kEffectTrack = 2,
  kEffectScaleableObject = 3,
  kEffectMappedExplosion = 4,
  kEffectFlatExplosion = 5,
  kEffectLaser = 6,
  kEffectLaserWall = 7,
  kEffectShockwave = 8,
  kEffectLine = 9,
  kEffectElectricalCannon = 10,
  kEffectLighting = 11,
  kEffectSmoke = 12,
  kEffectKilwater = 13,
  kEffectBlood = 14,
  kEffectTypeCount = 15,
};

enum EffectLightType : u32 {
  kEffectLightNone = 0,
  kEffectLightConst = 1,
  kEffectLightPyramid = 2,
  kEffectLightTrapezium = 3,
  kEffectLightRandom = 4,
};

inline constexpr i32 kEffectLayers = 12;
inline constexpr u32 kMaxEffectNameLength = 259;
// Deeper binary forms are refused: no definition text nests that far in practice, and a
// hostile file must not recurse without end.
inline constexpr i32 kMaxEffectNesting = 64;

// The layer an effect of the type draws in when its definition names none.
i32 DefaultEffectLayer(u32 type);

class CSpecialEffect;
using CEffectChildren = CGrowArray<CSpecialEffect*, CUnsavedRecordTraits<CSpecialEffect*>>;

class CSpecialEffect : public CMesh {
 public:
  CSpecialEffect() { kind = kMeshKindEffect; }
  // Children in array order, then the texture and the model.
  ~CSpecialEffect() override;

  // The effect part after the base part: fields in the order of the form, the mesh name, the
  // texture's short name (found again in the folders), the children, the layer. A load fails
  // on a name over 259 characters, more children than the bytes left can hold, nesting
  // deeper than kMaxEffectNesting, or a short stream.
  bool LoadBinary(CStream& stream) override;
  bool SaveBinary(CStream& stream) override;
  // Drawing (effect_render.cpp): by type, then the children at their offsets; 0.
  i32 Render(CMesh* mesh, CGeneric* object, i32 variant, i32 pass, i32 nested) override;
  CTexture* GetTexture() override;
  void GetFrameTexCoords(CGeneric* object, float& left, float& right, float& bottom, float& top) override;
  void GetStaticFrameTexCoords(float& left, float& right, float& bottom, float& top);
  // The effect's light on the terrain, then its children's.
  void ProjectOmniLights(CGeneric* object) override;
  void ReloadTextures() override;
  i32 GetSeatPosition(u16, u16, u16, u16, i32, i16*) override { return 0; }
  // One point of an attached effect, CurrentWorldMatrix at its place and direction.
  void DrawPoint(const CGeneric::CEffectPoint& point);

  // Resolves a texture file name through the mesh texture folders into Texture; the previous
  // texture is released. A name over 259 characters or one leaving its folder finds nothing.
  void FindEffectTexture(const char* textureName);

  // Parses a definition whose "Dynamic" line is the reader's current line; false with the
  // reader's message (effect_definition.cpp).
  bool ParseDefinition(CMeshTextReader& reader);
  // One "Object" block (the reader's current line) into this effect, nested blocks into new
  // children. depth counts the enclosing blocks; tooDeep is set when a block lies deeper than
  // kMaxEffectNesting, which fails every enclosing block too.
  bool ParseObject(CMeshTextReader& reader, i32 depth = 0, bool* tooDeep = nullptr);
  // ParseObject's lines after the defaults.
  bool ParseObjectLines(CMeshTextReader& reader, i32 depth, bool* tooDeep);
  // Defaults of a parsed block; the "not set" fields keep what they hold.
  void SetParseDefaults();

  u32 effectType = kEffectNone;
  u32 lightType = kEffectLightNone;
  i32 firstFrame = 0;
  i32 frameCount = 0;
  i32 frameColumns = 0;
  i32 frameRows = 0;
  i32 ticksPerFrame = 0;
  i32 startPermille = 0;
  i32 tailPermille = 0;
  float columnStep = 0.0f;
  float rowStep = 0.0f;
  float size[4] = {};
  float size2[4] = {};
  float depthOffset = 0.0f;
  float halfWidth = 0.0f;
  u32 reserved = 0;  // kept and stored, never read
  u32 additive = 0;
  float lightColor[3] = {};
  float color[3] = {};
  float ambientWeight = 0.0f;
  u32 alphaOverLife = 0;
  float alphaEnd = 0.0f;
  float alphaStart = 0.0f;
  float scaleEnd = 0.0f;
  float scaleStart = 0.0f;
  float position[3] = {};
  float position2[3] = {};
  CMesh* mesh = nullptr;  // the model of a "ScaleableObject", got at its first draw
  CNarrowString meshName;
  CTexture* texture = nullptr;
  CEffectChildren children;
  i32 layer = 0;  // the effect layer list 0..11 that draws it
  // Drawing once met children deeper than the matrix stack (and said so); not stored.
  bool tracedStackDepth = false;
};

// CSpecialEffect: the mesh kind of effect definitions. Only what the loader needs to make one
// lives here so far; its definition text and drawing come with the effects.
#pragma once

#include "mesh/mesh.h"

class CSpecialEffect : public CMesh {
 public:
  CSpecialEffect() { kind = kMeshKindEffect; }
  ~CSpecialEffect() override = default;
};

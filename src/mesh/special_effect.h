// CSpecialEffect: the mesh kind made from effect definition files. So far it holds only what the
// loader needs to make one; reading such a file and drawing the effect come later.
#pragma once

#include "mesh/mesh.h"

class CSpecialEffect : public CMesh {
 public:
  CSpecialEffect() { kind = kMeshKindEffect; }
  ~CSpecialEffect() override = default;
};

// CSpecialEffect: the mesh kind of a visual effect. It holds what the loader needs to make one;
// its file is not read and it draws nothing.
#pragma once

#include "mesh/mesh.h"

class CSpecialEffect : public CMesh {
 public:
  CSpecialEffect() { kind = kMeshKindEffect; }
  ~CSpecialEffect() override = default;

  i32 layer = 0;  // the effect layer list 0..11 that draws it
};

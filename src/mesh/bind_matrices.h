// The bind-matrix pass of a skinned mesh object, run once after its text is parsed: each
// node's weights move from position indices to the root's vertex numbers, and each node keeps
// the inverse of its rest-pose matrix.
#pragma once

#include "platform/types.h"

class CMeshObject;

// 0 at once for a mesh that is not skinned. The pass walks the rest pose: barrels and rotors
// at 0 and viewer-faced nodes towards the constant view, whatever the drawing state holds. A weight whose position is shared by several root
// vertices (RootCornerMap) keeps the first in place and appends the others with the same
// weight. A rest-pose matrix without inverse stops the pass with 0; either way
// CurrentWorldMatrix and the stack come back as they were and RootCornerMap is emptied.
i32 ComputeBindMatrices(CMeshObject& mesh);

// The batch that draws a mesh object's nodes, made once its nodes are loaded: a node batch for
// a rigid mesh, a skinned batch for a mesh with vertex weights (null for a skin no batch can
// draw, which the mesh then leaves undrawn).
#pragma once

#include "mesh/mesh_batch.h"
#include "platform/types.h"

class CMeshObject;

// A rigid mesh's batch, built from the mesh, with one reference for the caller.
CMeshBatch* CreateNodeMeshBatch(CMeshObject& mesh);
// A skinned mesh's batch, built from the mesh, with one reference for the caller; or null.
CMeshBatch* CreateSkinnedMeshBatch(CMeshObject& mesh);

// Prepares PositionScratch, then replaces the mesh's batch with the factory's (a skinned mesh
// first runs the bind-matrix pass when withBindPass is not 0: after a text parse, never after
// a binary load, whose file holds the pass's results).
void BuildNodeBatch(CMeshObject& mesh, i32 withBindPass);

// The factory of skinned batches: the shader kind on devices with hardware transform and
// lighting and vertex shaders 1.1, the blended kind otherwise. A mesh the batches cannot draw
// soundly gets no batch (null) and one trace line: a root that carries weights itself, no node
// with weights, a weight naming no root vertex, or a buffer past 65536 records.
#pragma once

#include "mesh/mesh_batch.h"

class CMeshObject;

// Built from the mesh, with one reference for the caller; or null.
CMeshBatch* CreateSkinBatch(CMeshObject& mesh);

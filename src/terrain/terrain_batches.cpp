// The fields the chunk and quad batches compare when they share vertices.
#include "terrain/terrain_batches.h"

namespace {

const CVertexField kChunkFields[] = {{0, 4, 1}, {4, 4, 1}, {8, 4, 1}, {24, 4, 0}, {28, 4, 1}, {32, 4, 1}};
const CVertexField kQuadFields[] = {{0, 4, 1}, {4, 4, 1}, {8, 4, 1}, {12, 4, 1}, {16, 4, 0}, {20, 4, 0}, {24, 4, 1}, {28, 4, 1}};

}  // namespace

const CVertexKey kTerrainChunkKey = {kChunkFields, sizeof(kChunkFields) / sizeof(kChunkFields[0])};
const CVertexKey kTerrainQuadKey = {kQuadFields, sizeof(kQuadFields) / sizeof(kQuadFields[0])};

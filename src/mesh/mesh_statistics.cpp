/*
 * Adds up the bytes held by the node arrays of the cached mesh objects and shows them as one line
 * of debug text. Printing gathers a fresh sum from the cache, formats it and draws it, so no total
 * is kept between calls. The console table also exposes the shadow darkness that the silhouettes
 * use.
 */
#include "mesh/mesh_statistics.h"

#include "core/console_variables.h"
#include "mesh/mesh_cache.h"
#include "mesh/mesh_object.h"
#include "mesh/mesh_silhouettes.h"
#include "render/debug_text.h"

namespace {

constexpr i32 kStatisticsColumn = 0;
constexpr i32 kStatisticsRow = 23;

}  // namespace

// Adds to sum without clearing it, so one sum can run over many meshes. The nodes' render vertices
// are not counted.
void AddMeshStatistics(CMeshStatistics& sum, const CMeshObject& mesh) {
  for (const CMeshNode* node = &mesh.rootNode; node; node = node->next) {
    sum.triangleBytes += node->triangles.GetSize() * 8;
    sum.weightBytes += (node->weights.GetSize() + node->weightIndices.GetSize()) * 4;
    sum.patchBytes += (node->patchPositions.GetSize() + node->patchTexCoords.GetSize()) * 12 +
                      node->patchFaces.GetSize() * 140;
    sum.scaleBytes += node->scaleKeys.GetSize() * 12;
    sum.translationBytes += node->translationKeys.GetSize() * 12;
    sum.rotationBytes += node->rotationKeys.GetSize() * 64;
  }
}

CMeshStatistics GatherMeshStatistics() {
  CMeshStatistics sum;
  // Held for the whole walk, since the meshes are read in place; formatting happens after it is
  // released.
  std::lock_guard<std::mutex> lock(MeshCacheMutex());
  for (const CMeshCache::Node* entry = MeshCache.First(); entry; entry = MeshCache.Next(entry))
    if (entry->value->kind != kMeshKindEffect)
      if (const auto* object = dynamic_cast<const CMeshObject*>(entry->value)) AddMeshStatistics(sum, *object);
  return sum;
}

CNarrowString FormatMeshStatistics(const CMeshStatistics& s) {
  CNarrowString line;
  line.Format("F=%d;  B=%d;  U=%d;  S=%d + T=%d + R=%d = %d", s.triangleBytes, s.weightBytes, s.patchBytes,
              s.scaleBytes, s.translationBytes, s.rotationBytes,
              s.scaleBytes + s.rotationBytes + s.translationBytes);
  return line;
}

void PrintMeshStatistics() {
  DebugTextPrintAt(kStatisticsColumn, kStatisticsRow, "%s", FormatMeshStatistics(GatherMeshStatistics()).Text());
}

namespace {

// A changed ShadowDarkness shows only when a silhouette is rebuilt, because the colour is baked
// into its texture.
constexpr CConsoleVariableRow kStatisticsEntries[] = {
    {"MeshStatistics", PrintMeshStatistics, "prints the statistics of the loaded meshes"},
    {"ShadowDarkness", ShadowDarkness, "how dark the meshes' shadows are, 0 to 1", 0.0f, 1.0f},
};

}  // namespace

i32 RegisterMeshStatisticsConsoleEntries() { return RegisterConsoleVariables(kStatisticsEntries); }

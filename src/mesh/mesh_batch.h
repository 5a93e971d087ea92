// CMeshBatch: what a mesh object draws its nodes with. A batch turns the nodes into device
// buffers once (Build), computes the node or bone transforms at every draw (Animate) and
// draws (Draw). Batches are never saved: Load and Save do nothing and succeed.
#pragma once

#include "core/base_objects.h"
#include "platform/types.h"

class CMeshObject;

class CMeshBatch : public CRefSerializable {
 public:
  CMeshBatch() = default;
  ~CMeshBatch() override = default;

  u32 GetClassId() const override { return 0; }
  bool Load(CStream&) override { return true; }
  bool Save(CStream&) override { return true; }

  // Builds (or rebuilds) the buffers from the mesh's nodes; 0.
  virtual u32 Build(CMeshObject& mesh) = 0;
  // Fills the parts' transforms; extra is the mesh object's and unused. 0.
  virtual u32 Animate(CMeshObject& mesh, u32 extra) = 0;
  // Draws with the transforms as the last Animate left them; 0.
  virtual u32 Draw(CMeshObject& mesh) = 0;
};

// The mesh packer's pose picture on the GL device (software rendering): the walked nodes of the
// Tank and of the Gunship at two turret frames, one flat colour per node, against goldens.
#include <gtest/gtest.h>

#include <string>

#include "core/random.h"
#include "mesh/drawing_state.h"
#include "mesh/mesh_object.h"
#include "mesh/mesh_texture_folders.h"
#include "mesh_pack/mesh_pose.h"
#include "support/golden_image.h"
#include "support/mesh_files.h"

namespace {

std::string MeshPoseGolden(const char* name) {
  const std::string here = __FILE__;
  return here.substr(0, here.rfind('/')) + "/goldens/" + name;
}

TEST(MeshPoseGolden, TheTankAndTheGunshipInTheirPoses) {
  BuildMathTables();
  fixture::MeshArchive files;
  files.Put("Meshes\\Tank.aod", fixture::TankMeshText()).Put("Meshes\\Gunship.aod", fixture::GunshipMeshText());
  files.Mount();
  struct Case {
    const char* mesh;
    u16 turretFrame;
    const char* golden;
    size_t triangles;
  } cases[] = {{"Tank", 0, "mesh_pose_tank.png", 2},
               {"Gunship", 0, "mesh_pose_gunship_0.png", 2},
               {"Gunship", 2, "mesh_pose_gunship_2.png", 2}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.golden);
    CRefPtr<CMesh> held;
    held.Attach(CMesh::LoadFile(c.mesh, -1, nullptr));
    CMeshObject* mesh = dynamic_cast<CMeshObject*>(held.Get());
    ASSERT_NE(mesh, nullptr);
    mesh->currentFrames[1] = c.turretFrame;
    ObjectBarrelAngle = 100;  // what the last object drawn left; the pose stands at rest
    EXPECT_EQ(mesh_pack::PoseTriangles(*mesh).size(), 3 * c.triangles);
    testing_support::RgbImage image;
    std::string reason;
    ASSERT_TRUE(mesh_pack::DrawPose(*mesh, image, reason)) << reason;
    EXPECT_TRUE(testing_support::MatchesGolden(MeshPoseGolden(c.golden), image));
  }
  ObjectBarrelAngle = 0;
}

}  // namespace

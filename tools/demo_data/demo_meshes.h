// The demo meshes as text mesh files ("Meshes\<name>.aod") from data/demo/meshes.txt: boxes
// with named child nodes, weapon mounts and seats.
#pragma once

#include <string>
#include <vector>

namespace demo_data {

struct DemoMesh {
  std::string name;
  std::string text;  // the mesh file
};

// The meshes the description holds; false with "line N: why" in error.
bool BuildDemoMeshes(const std::string& description, std::vector<DemoMesh>& meshes,
                     std::string& error);

}  // namespace demo_data

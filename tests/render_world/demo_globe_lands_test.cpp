// The demo world map's globe: its lands stand on the sea as plates, a whole face of each above
// the ball's surface and its foot below it, in a colour of their own. A land sunk into the ball
// shows nothing or, with one corner through the surface, a lone wedge of sea colour.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "demo_data/demo_boxes.h"
#include "demo_data/demo_meshes.h"
#include "support/source_tree.h"
#include "support/temp_folder.h"

namespace demo_globe_lands_test {

constexpr const char* kGlobe = "NEXEARTH1";
constexpr const char* kSea = "North";

struct CPoint {
  float x = 0, y = 0, z = 0;
  float Length() const { return std::sqrt(x * x + y * y + z * z); }
};

struct CGlobeFile {
  std::vector<std::string> objects;                   // in file order, the root first
  std::map<std::string, std::vector<CPoint>> vertices;  // of each object
  std::vector<std::string> textures;                  // material order: the boxes', then the patches'
};

// The objects, their "Vertex" lines and the materials' textures of a text mesh file.
CGlobeFile ReadGlobe(const std::string& text) {
  CGlobeFile file;
  std::istringstream lines(text);
  std::string line, object;
  while (std::getline(lines, line)) {
    const size_t start = line.find_first_not_of(' ');
    if (start == std::string::npos) continue;
    line = line.substr(start);
    if (line.rfind("Object ", 0) == 0) {
      object = line.substr(7);
      file.objects.push_back(object);
    } else if (line.rfind("Texture ", 0) == 0) {
      file.textures.push_back(line.substr(8));
    } else if (line.rfind("Vertex ", 0) == 0 && !object.empty()) {
      CPoint p;
      if (std::sscanf(line.c_str() + 7, "%f,%f,%f", &p.x, &p.y, &p.z) == 3) file.vertices[object].push_back(p);
    }
  }
  return file;
}

TEST(DemoGlobeLandsTest, EveryLandShowsAWholeFaceAboveTheSeaAndStandsInIt) {
  std::vector<demo_data::DemoMesh> meshes;
  std::string error;
  const std::string description =
      testing_support::TempFolder::ReadText(testing_support::SourceTreePath("data/demo/meshes.txt"));
  ASSERT_TRUE(demo_data::BuildDemoMeshes(description, meshes, error)) << error;
  const demo_data::DemoMesh* globe = nullptr;
  for (const demo_data::DemoMesh& mesh : meshes)
    if (mesh.name == kGlobe) globe = &mesh;
  ASSERT_NE(globe, nullptr);
  const CGlobeFile file = ReadGlobe(globe->text);

  // The patches' corners lie on the ball; its flat patches run inside them.
  ASSERT_TRUE(file.vertices.count(kSea));
  float radius = 1e9f;
  for (const CPoint& p : file.vertices.at(kSea)) radius = std::fmin(radius, p.Length());
  ASSERT_GT(radius, 0.1f);
  ASSERT_GE(file.textures.size(), 2u);
  EXPECT_NE(file.textures[0], file.textures[1]) << "the lands are drawn in the sea's colour";

  i32 lands = 0;
  for (size_t o = 1; o < file.objects.size(); ++o) {
    const std::string& name = file.objects[o];
    if (name == kSea) continue;
    const std::vector<CPoint>& corners = file.vertices.at(name);
    ASSERT_EQ(corners.size(), 8u) << name;
    ++lands;
    SCOPED_TRACE(name);
    bool wholeFaceOut = false, footIn = false;
    for (const demo_data::CSide& side : demo_data::kBoxSides) {
      bool out = true;
      for (int c : side.corners) out = out && corners[size_t(c)].Length() > radius;
      wholeFaceOut = wholeFaceOut || out;
    }
    for (const CPoint& p : corners) footIn = footIn || p.Length() < radius;
    EXPECT_TRUE(wholeFaceOut) << "no face of the land clears the sea (radius " << radius << ")";
    EXPECT_TRUE(footIn) << "the land floats above the sea";
  }
  EXPECT_EQ(lands, 2) << "the land and the isle";
}

}  // namespace demo_globe_lands_test

// The games these tests start in the process load the level's surface textures and keep them
// until the next level, as the game does; the game's shutdown frees them before its statics
// go. This environment does the same at the end of the program, so the texture holders never
// outlive the texture cache they leave.
#include <gtest/gtest.h>

#include "terrain/surface_textures.h"

namespace {

class RenderDataEnvironment : public testing::Environment {
 public:
  void TearDown() override { FreeSurfaceData(); }
};

testing::Environment* const renderDataEnvironment =
    testing::AddGlobalTestEnvironment(new RenderDataEnvironment);

}  // namespace

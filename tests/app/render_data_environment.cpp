// The games these tests start in the process load the level's surface textures and keep them
// until the next level, and build their interface on the data's skin set, as the game does. At
// the game's end its interface manager goes out of scope (the windows, the pictures the end
// screens kept) and its shutdown frees the surface data and the interface with its skin set,
// all before the program's statics go. This environment does the same at the end of the
// program, so no texture holder outlives the texture cache and kept list it leaves.
#include <gtest/gtest.h>

#include "hud/interface_manager.h"
#include "terrain/surface_textures.h"
#include "ui/ui_manager.h"

namespace {

class RenderDataEnvironment : public testing::Environment {
 public:
  void TearDown() override {
    // The tests build interfaces without the game's manager: one made and gone ends them.
    { CInterfaceManager ending; }
    CUIManager::Shutdown();
    FreeSurfaceData();
  }
};

testing::Environment* const renderDataEnvironment =
    testing::AddGlobalTestEnvironment(new RenderDataEnvironment);

}  // namespace

// An animated button over the game's frame on the GL device (software rendering): the fixture
// tank, lit by its skin part's property 4 and turned by the interface tick, drawn by the mesh
// preview inside the button's rectangle on its background. Against a golden, and turned on at a
// later tick.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/memory.h"
#include "level_view/level_view_scene.h"
#include "mesh/mesh_object.h"
#include "mesh/node_batch.h"
#include "platform/gfx_device.h"
#include "render_world/frame_interface.h"
#include "render_world/interface_mesh_server.h"
#include "support/fixture_meshes.h"
#include "support/golden_image.h"
#include "support/scoped_service.h"
#include "support/source_tree.h"
#include "ui/anim_button.h"
#include "ui/skin.h"
#include "ui/skin_set.h"
#include "ui/ui_clock.h"
#include "ui/ui_manager.h"

namespace anim_button_golden_test {

constexpr UIRect kButtonRect{220, 140, 420, 340};

std::string Golden(const char* name) { return testing_support::SourceTreePath("tests/render_world/goldens/") + name; }

// Skin 20 with one part and no picture: its colour fills the background, property 4 lights the mesh.
void InstallButtonSkin() {
  const std::vector<u32> words = {u32(-1), u32(-1),     (0u << 16) | 1, 0xFF302820, (kPropertyMeshLight << 16) | 5,
                                  0xFFF0E0, 0x505868, 1, u32(-1),        u32(-2),    0xFFFFFFFFu};
  CRefPtr<CSkinPart> part;
  part.Attach(new CSkinPart);
  part->propertyCount = u32(words.size());
  part->properties = static_cast<u32*>(AllocateZeroed(sizeof(u32) * words.size()));
  for (size_t i = 0; i < words.size(); ++i) part->properties[i] = words[i];
  CSkin* skin = new CSkin;
  skin->parts.SetBucketCount(17);
  skin->parts.SetAt(0, part);
  SetSkin(kDefaultAnimButtonSkin, skin);
}

class CButtonOverFrame final : public IFrameInterface {
 public:
  void DrawInterface() override {
    if (button) button->Render(0);
  }
  CAnimButton* button = nullptr;
};

TEST(AnimButtonGolden, TheFixtureTankTurnsLitOnItsButton) {
  level_view::CLevelViewScene scene;
  ASSERT_TRUE(scene.Start()) << scene.FailureReason() << ": " << platform::gfx::GlUnavailableReason();
  scene.SetTick(0x1800);
  scene.MoveCamera(30, 30);
  scene.Smooth(1.0f);
  RegisterInterfaceMeshService();
  InstallButtonSkin();
  CRefPtr<CMeshObject> tank;
  tank.Attach(new CMeshObject);
  testing_support::BuildFixtureTank(*tank);
  BuildNodeBatch(*tank, 0);

  CRefPtr<CAnimButton> button;
  button.Attach(new CAnimButton);
  ASSERT_EQ(button->Create(0x90000000u, kButtonRect, nullptr, 1, nullptr), 1);
  CRefCounted* meshes[kInterfaceMeshSlots] = {tank.Get()};
  // Sixteen cells away, the camera a little above; the tank a twentieth of a half turn a tick.
  button->SetFrames(meshes, 0, 16.0f, 0.0f, 0.0f, 0.0f, 0.6f);
  button->SetRotation(0.5f, 0.0f, 0.0f);
  CButtonOverFrame frame;
  frame.button = button.Get();
  testing_support::ScopedService<IFrameInterface> slot{frameInterface, frame};

  UITickCount = 8;
  scene.DrawGameFrame();
  const testing_support::RgbImage first = scene.Capture();
  EXPECT_TRUE(testing_support::MatchesGolden(Golden("anim_button_tank.png"), first));
  UITickCount = 20;
  scene.DrawGameFrame();
  const testing_support::RgbImage later = scene.Capture();
  i32 inside = 0, outside = 0;
  for (u32 y = 0; y < level_view::kViewHeight; ++y) {
    for (u32 x = 0; x < level_view::kViewWidth; ++x) {
      bool changed = false;
      for (u32 c = 0; c < 3; ++c) changed = changed || first.At(x, y)[c] != later.At(x, y)[c];
      if (!changed) continue;
      const bool in = i32(x) >= kButtonRect.left && i32(x) < kButtonRect.right && i32(y) >= kButtonRect.top &&
                      i32(y) < kButtonRect.bottom;
      ++(in ? inside : outside);
    }
  }
  EXPECT_GT(inside, 200) << "the tank turned";
  EXPECT_EQ(outside, 0) << "inside its button";
  UITickCount = 0;
  button->Close();
  button.Release();
  CUIManager::Shutdown();
}

}  // namespace anim_button_golden_test

// CAnimButton: a push button that shows a lit, turning three-dimensional mesh inside its
// rectangle, with further mesh animations by key drawn over it. The meshes are the mesh
// library's, held counted; the renderer's world draws them through the interfaceMeshes slot.
// Clicks, mnemonics, sounds and notifications are the button's.
//
// - Every state part of its skin carries property 4: light colour, ambient colour (0xRRGGBB)
//   and three signed numbers for the light's direction; a part without it is lit by zeros.
// - With the spin bit the rotation is radians per interface tick.
// - The animation map has 17 buckets (key >> 4) and nodes in blocks of 10; its storage goes
//   when the last entry does.
#pragma once

#include "core/base_objects.h"
#include "core/node_chains.h"
#include "platform/types.h"
#include "ui/button.h"
#include "ui/dialog.h"
#include "ui/interface_meshes.h"

inline constexpr u32 kAnimButtonSpin = 0x100000;
inline constexpr u32 kAnimButtonNoDepth = 0x200000;
// Item style bits the creation reads.
inline constexpr u32 kAnimStyleAllowChecks = 0x1000;  // check boxes and radio buttons allowed
inline constexpr u32 kAnimStyleNoDepth = 0x2000;
inline constexpr u32 kAnimStyleNoSpin = 0x4000;
inline constexpr i32 kDefaultAnimButtonSkin = 20;
inline constexpr u32 kPropertyMeshLight = 4;

// An animation drawn over the button's mesh: its mesh, what the renderer is given, and what it
// answered when it last drew it.
class CAnimButtonAnimation : public CRefCounted {
 public:
  CRefPtr<CRefCounted> mesh;
  float parameters[kInterfaceAnimationParameters] = {};
  u32 result = 0;
};

class CAnimButton;

// The button's only child: an empty dialog of the button's rectangle whose children draw over
// the mesh. It never draws a frame of its own and shows or hides at once.
class CAnimButtonWindow : public CDialog {
 public:
  explicit CAnimButtonWindow(CAnimButton* button) : button(button) {}
  CUIElement* GetParent() override;
  void Render(u32 renderFlags) override;
  i32 Show(i32 show) override { return SetShown(show, 0) ? 1 : 0; }

  CAnimButton* button = nullptr;
};

class CAnimButton : public CButton {
 public:
  CAnimButton() = default;
  ~CAnimButton() override;

  using CButton::Create;
  // 0 for a group frame, and for check boxes and radio buttons unless kAnimStyleAllowChecks.
  // A null skin is skin 20.
  i32 Create(u32 itemStyle, const UIRect& rect, CDialog* parent, i32 id, CSkin* skin);

  // Each mesh gains a reference (the previous ones are let go); selector 2 becomes 0.
  void SetFrames(CRefCounted* const meshes[kInterfaceMeshSlots], u32 selector1, float view1, float view2,
                 float view3, float view4, float view5);
  void SetFramesEx(CRefCounted* const meshes[kInterfaceMeshSlots], u32 selector1, u32 selector2, float view1,
                   float view2, float view3, float view4, float view5);
  void SetAnimation(u32 selector1, float view1, float view2, float view3, float view4, float view5);
  // Tenths of a half turn.
  void SetRotation(float x, float y, float z);
  void SetRotationRaw(float x, float y, float z);
  // With the spin bit, times the game's logic tick count.
  void GetRotation(float* x, float* y, float* z);
  // The entry under the key is replaced.
  void AddAnimation(u32 key, CRefCounted* mesh, const float parameters[kInterfaceAnimationParameters]);
  void RemoveAnimation(u32 key);
  u32 GetAnimationResult(u32 key) const;
  // The first three parameters; an absent key changes nothing.
  void SetAnimationParams(u32 key, float p1, float p2, float p3);
  void SetMeshContext(u32 low, u32 high) { meshContext[0] = low, meshContext[1] = high; }

  void Render(u32 renderFlags) override;
  CUIElement* GetChild(i32 index) override;

  i32 GetAnimationCount() const { return animations.GetCount(); }
  bool HasAnimationStorage() const { return animations.HasBuckets(); }
  CAnimButtonWindow* GetCaptionWindow() const { return captionWindow.Get(); }
  CRefCounted* GetMesh(i32 slot) const { return meshes[slot].Get(); }

 private:
  struct AnimationNode {
    AnimationNode* next = nullptr;
    u32 bucket = 0;
    u32 key = 0;
    CRefPtr<CAnimButtonAnimation> animation;
  };
  using AnimationMap = CNodeChains<AnimationNode, 10>;

  AnimationNode* FindAnimation(u32 key) const;
  void DrawBackground(const UIRect& client);
  void DrawMeshes(const UIRect& client);
  void ReleaseEverything();

  CRefPtr<CAnimButtonWindow> captionWindow;
  CRefPtr<CRefCounted> meshes[kInterfaceMeshSlots];
  float view[5] = {};
  float rotation[3] = {0.125f, 0.0f, 0.0f};
  u32 selector[2] = {};
  u32 meshContext[2] = {};
  AnimationMap animations;
};

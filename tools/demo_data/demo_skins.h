// Skinned demo bodies in the text mesh form: one root object holding the triangles of all the
// boxes and one bone object per box, its vertices weighted 1.0 to the bone and those of the
// joint with its parent 0.5 to each, and a walk in which the swinging bones turn about y.
#pragma once

#include <string>
#include <vector>

#include "demo_data/demo_boxes.h"
#include "demo_data/demo_patches.h"

namespace demo_data {

enum class SkinJoint { kNone, kTop, kBottom };

struct CSkinBone {
  CBox box;
  std::string parent;  // empty for none
  SkinJoint joint = SkinJoint::kNone;
  float swing = 0;  // radians forward at the walk's half, back at its start; the sign gives the phase
};

struct CSkinShape {
  std::string name;
  std::string texture;
  int frames = 1;     // frame 0 stands
  int walkFirst = 0;  // the walk's 16 frames start here
  std::vector<CSkinBone> bones;
  // Curved parts on the root, each following its bone. With them the root is all patches: its
  // boxes' sides become flat ones, since an object with patch faces is built from those alone.
  std::vector<CPatchShape> patches{};
};

inline constexpr int kSkinWalkFrames = 16;

// The mesh file; false with the reason in why (a parent that is no earlier bone, a walk past
// the frames).
bool SkinnedMeshText(const CSkinShape& shape, std::string& text, std::string& why);

}  // namespace demo_data

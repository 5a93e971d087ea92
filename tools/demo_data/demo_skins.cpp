// The skinned demo bodies: boxes in one root, bones with weights and a walk of turning keys.
#include "demo_data/demo_skins.h"

#include <algorithm>

namespace demo_data {

namespace {

// The joint face's centre, where the bone turns; the base centre without a joint.
void Pivot(const CSkinBone& bone, float out[3]) {
  out[0] = bone.box.x, out[1] = bone.box.y;
  out[2] = bone.box.z + (bone.joint == SkinJoint::kTop ? bone.box.height : 0.0f);
}

bool IsJointCorner(const CSkinBone& bone, int corner) {
  if (bone.joint == SkinJoint::kTop) return (corner & 4) != 0;
  if (bone.joint == SkinJoint::kBottom) return (corner & 4) == 0;
  return false;
}

std::string Key(int frame, float angle) { return "TcbRotation " + std::to_string(frame) + ",0,1,0," + Number(angle) + "\n"; }

// Back by the swing at the walk's first frame, through the rest at a quarter to the swing
// forward at half, and nearly back again at its last frame, where the next walk starts.
std::string WalkKeys(const CSkinShape& shape, float swing) {
  const int w = shape.walkFirst;
  std::string text = "Animation 0," + std::to_string(shape.frames) + "\n{\n" + Key(0, 0);
  if (w > 1) text += Key(w - 1, 0);
  text += Key(w, -swing) + Key(w + 8, 2 * swing) + Key(w + 15, -1.75f * swing);
  return text + "}\n";
}

// The root as patches: the boxes' corners first (8 per bone, so the weights name them as the
// faces' corners), their sides flat, then the curved parts, whose points follow their bones.
bool PatchedRoot(const CSkinShape& shape, std::vector<std::vector<std::pair<int, float>>>& weights,
                 std::string& text, std::string& why) {
  static constexpr float kBoxUV[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
  CPatchLists lists;
  for (const CSkinBone& bone : shape.bones)
    for (int corner = 0; corner < 8; ++corner) {
      float p[3];
      BoxCorner(bone.box, corner, p);
      const bool first = lists.vertices.size() < 4;
      lists.AddPoint(p, first ? kBoxUV[corner][0] : 0, first ? kBoxUV[corner][1] : 0);
    }
  for (size_t b = 0; b < shape.bones.size(); ++b)
    for (const CSide& side : kBoxSides) {
      int corners[4];
      // The sides' corners run clockwise from outside.
      for (int k = 0; k < 4; ++k) corners[k] = int(8 * b) + side.corners[(4 - k) % 4];
      lists.AddFlatQuad(corners, 0);
    }
  for (const CPatchShape& patch : shape.patches) {
    size_t bone = shape.bones.size();
    for (size_t b = 0; b < shape.bones.size(); ++b)
      if (shape.bones[b].box.name == patch.bone) bone = b;
    if (bone == shape.bones.size()) {
      why = "patch " + patch.name + ": no bone " + patch.bone;
      return false;
    }
    std::vector<int> points = AddPatchShape(patch, 0, lists);
    std::sort(points.begin(), points.end());
    points.erase(std::unique(points.begin(), points.end()), points.end());
    for (int index : points) weights[bone].push_back({index, 1.0f});
  }
  text += lists.Text();
  return true;
}

}  // namespace

bool SkinnedMeshText(const CSkinShape& shape, std::string& text, std::string& why) {
  if (shape.walkFirst < 0 || shape.walkFirst + kSkinWalkFrames > shape.frames) {
    why = "the walk's 16 frames must lie within the frames";
    return false;
  }
  const int bones = int(shape.bones.size());
  std::vector<std::vector<std::pair<int, float>>> weights(shape.bones.size());
  for (int b = 0; b < bones; ++b) {
    const CSkinBone& bone = shape.bones[size_t(b)];
    int parent = -1;
    for (int p = 0; p < b && !bone.parent.empty(); ++p)
      if (shape.bones[size_t(p)].box.name == bone.parent) parent = p;
    if (!bone.parent.empty() && parent < 0) {
      why = "bone " + bone.box.name + ": no earlier bone " + bone.parent;
      return false;
    }
    for (int corner = 0; corner < 8; ++corner) {
      const bool joint = parent >= 0 && IsJointCorner(bone, corner);
      weights[size_t(b)].push_back({8 * b + corner, joint ? 0.5f : 1.0f});
      if (joint) weights[size_t(parent)].push_back({8 * b + corner, 0.5f});
    }
  }
  text = "Globals\n{\nPlugIn 133\n}\nMaterials 1\n{\nTexture " + shape.texture + "\n}\n";
  text += "Object " + shape.name + "\n{\n";
  if (shape.patches.empty()) {
    text += "VertexList " + std::to_string(8 * bones) + "\n{\n";
    for (const CSkinBone& bone : shape.bones) text += BoxVertexLines(bone.box);
    text += "}\n" + BoxTexCoordAndNormalLists() + "FaceList " + std::to_string(12 * bones) + "\n{\n";
    for (int b = 0; b < bones; ++b) text += BoxFaceLines(8 * b);
    text += "}\n";
  } else if (!PatchedRoot(shape, weights, text, why)) {
    return false;
  }
  for (int b = 0; b < bones; ++b) {
    const CSkinBone& bone = shape.bones[size_t(b)];
    float pivot[3];
    Pivot(bone, pivot);
    text += "Object " + bone.box.name + "\n{\nPosition " + Triple(pivot[0], pivot[1], pivot[2]) + "\n";
    text += "WeightsList " + std::to_string(weights[size_t(b)].size()) + "\n{\n";
    for (const auto& [index, weight] : weights[size_t(b)])
      text += "Weight " + std::to_string(index) + "," + Number(weight) + "\n";
    text += "}\n";
    if (bone.swing != 0) text += WalkKeys(shape, bone.swing);
    text += "}\n";
  }
  text += "}\n";
  return true;
}

}  // namespace demo_data

// The skinned demo bodies: boxes in one root, bones with weights and a walk of turning keys.
#include "demo_data/demo_skins.h"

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
  text += "Object " + shape.name + "\n{\nVertexList " + std::to_string(8 * bones) + "\n{\n";
  for (const CSkinBone& bone : shape.bones) text += BoxVertexLines(bone.box);
  text += "}\n" + BoxTexCoordAndNormalLists() + "FaceList " + std::to_string(12 * bones) + "\n{\n";
  for (int b = 0; b < bones; ++b) text += BoxFaceLines(8 * b);
  text += "}\n";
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

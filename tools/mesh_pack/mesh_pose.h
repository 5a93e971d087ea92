// A mesh object's nodes in one pose, walked as the drawing walks them and drawn from a fixed
// camera with one flat colour per node: the picture of tools/mesh_pack --pose and its goldens.
#pragma once

#include <string>
#include <vector>

#include "platform/types.h"
#include "render/screen_vertex.h"
#include "data_writers/png_image.h"

class CMeshObject;

namespace mesh_pack {

inline constexpr u32 kPoseWidth = 320;
inline constexpr u32 kPoseHeight = 240;
inline constexpr u32 kPoseBackground = 0xFF203040;

// The triangles of every node's used vertices after the walk, seen from above at a slant,
// fitted to the picture; three vertices each, the node's colour in each.
std::vector<ScreenVertex> PoseTriangles(CMeshObject& mesh);

// Draws the triangles on the GL device offscreen (software rendering) into out; false with a
// reason when no device can be made.
bool DrawPose(CMeshObject& mesh, testing_support::RgbImage& out, std::string& reason);

}  // namespace mesh_pack

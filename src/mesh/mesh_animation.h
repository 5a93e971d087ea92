// The "Animation" block of a mesh object: the node's channel and per-frame rotation,
// translation and scale tables, expanded from the keys at load time.
#pragma once

class CMesh;
class CMeshTextReader;
class CMeshNode;

inline constexpr int kMeshAnimationChannels = 4;

// Entered with the "Animation" line current; reads through the closing "}".
bool ParseAnimationBlock(CMesh& mesh, CMeshTextReader& reader, CMeshNode& node);

// The "Lights" block of a mesh text: four head lights and four omni lights and their slots.
#pragma once

class CMesh;
class CMeshTextReader;

inline constexpr int kMeshHeadLights = 4;
inline constexpr int kMeshOmniLights = 4;
inline constexpr int kFirstHeadLightSlot = 22;
inline constexpr int kFirstOmniLightSlot = 26;

// Entered with the "Lights" line current; reads through the closing "}". A light beyond the
// four of its kind rejects the mesh.
bool ParseMeshLights(CMesh& mesh, CMeshTextReader& reader);

// Turns the faces of a finished object block into the render data of its node parts: one part
// per material, mirrored twins of double-sided faces, and a tangent frame for every vertex.
#pragma once

class CMeshNode;
class CMeshObject;
struct CMeshParse;
struct CObjectTables;

// Null, or why the mesh fails: a face naming an index outside its table, a part outgrowing its
// vertex limit, patches that cannot be tessellated.
const char* BuildObjectTriangles(CMeshParse& parse, CMeshNode& node, CObjectTables& tables);
// The faces of tables, sorted by material, as one part per used material: node first, then parts
// appended after the object's descendants. RootCornerMap when the last part is the root.
bool BuildMaterialParts(CMeshParse& parse, CMeshNode& node, CObjectTables& tables);
// The faces of tables, sorted by material, all into node for the skinned batch, which draws them
// per material from the mesh's face records; those become the sorted faces with a reversed copy
// of each double-sided one. RootCornerMap when node is the root.
bool BuildSkinnedFaces(CMeshObject& mesh, CMeshNode& node, CObjectTables& tables);
// Tangent, binormal and third axis of every vertex from the node's triangles.
void ComputeTangentFrames(CMeshNode& node);

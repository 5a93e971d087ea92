// Turns the faces of a finished object block into the render data of its node parts: one part
// per material, mirrored twins of double-sided faces, and a tangent frame for every vertex.
#pragma once

class CMeshNode;
struct CMeshParse;
struct CObjectTables;

// False when a face names an index outside its table or a part outgrows its vertex limit.
bool BuildObjectTriangles(CMeshParse& parse, CMeshNode& node, CObjectTables& tables);
// Tangent, binormal and third axis of every vertex from the node's triangles.
void ComputeTangentFrames(CMeshNode& node);

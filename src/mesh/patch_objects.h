// Objects of a mesh text whose surface is given by patch faces: their patches registered,
// tessellated at the mesh's level and built into node parts like faces. A skinned mesh keeps
// its patch data until the whole text is read, since the weights of the control points may come
// from objects that follow; BuildSkinnedPatchObject then carries them into the tessellation.
#pragma once

#include "platform/types.h"

class CMeshNode;
class CMeshObject;
struct CMeshParse;
struct CObjectTables;

// The end of an object with patch faces: its faces are ignored. Null, or why the mesh fails.
const char* BuildPatchObject(CMeshParse& parse, CMeshNode& node, CObjectTables& tables);
// The kept patch data of node tessellated at level into node, as the skinned root build does;
// for the root, the control points take the bone nodes' weights and the bones' weight lists
// then name tessellated positions. Null, or why the mesh fails.
const char* BuildSkinnedPatchObject(CMeshObject& mesh, CMeshNode& node, i32 level);
// After the root object: the first node that kept patch data is built, later ones are dropped
// with a problem report, since every build replaces the mesh's face records. Null, or why the
// mesh fails.
const char* BuildKeptPatchObjects(CMeshObject& mesh, i32 level);

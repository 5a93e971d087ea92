// The reader of one "Object" block of a mesh text with its nested children, flattened into
// the mesh object's node list.
#pragma once

#include "mesh/mesh_object_node.h"

class CMeshObject;
class CMeshTextReader;

// Where one parse stands: the mesh it fills (its closing-level count is the level counter)
// and the last node of its list, after which the next node goes.
struct CMeshParse {
  explicit CMeshParse(CMeshObject& mesh);

  CMeshObject& mesh;
  CMeshNode* last = nullptr;

  CMeshNode* Append();
};

// Reads the object block whose "Object" line is current into node; a current line that is
// no "Object" line leaves an empty node.
bool ParseMeshObject(CMeshParse& parse, CMeshTextReader& reader, CMeshNode& node);

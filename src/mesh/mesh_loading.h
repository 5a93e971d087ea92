// Where CMesh::LoadFile finds a mesh: the binary and text files of the "Meshes" folder, and
// the default mesh that stands in for a mesh without files.
#pragma once

#include "core/strings.h"

// "XXDEFAULT" from the start.
extern CNarrowString DefaultMeshName;

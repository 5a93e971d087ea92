// Fitting a parsed model to the footprint grid: the half-cell shift of a model that gives its
// footprint, and the greatest height of one that does not.
#pragma once

class CMeshObject;

// Moves the top-level geometry, the first-level positions and translation keys, the points,
// lights and defined slots by half a cell in -x and -y; z stays.
void ShiftMeshHalfCell(CMeshObject& mesh);
// The greatest z of the used vertices with their levels' offsets, 0 or more.
float GetMeshTopHeight(const CMeshObject& mesh);

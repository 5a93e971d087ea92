// The footprint of a mesh turned by each quarter turn (cell mask, centre and anchor offsets,
// side bits) and the extents of its static geometry.
#pragma once

class CMesh;
class CMeshObject;

// RotatedMasks and RotatedSides from FootprintMask and CellSides.
void ComputeFootprintCodes(CMesh& mesh);
// Extents from the used vertices of the nodes outside every transform level.
void ComputeExtents(CMeshObject& mesh);

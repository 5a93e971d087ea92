// The "Boxes" block of a mesh text: the cells a mesh stands on, their heights and side bits.
#pragma once

class CMesh;
class CMeshTextReader;

// Entered with the "Boxes" line current; reads through the closing "}". Adds each box's cell
// to the mesh's footprint; false on a malformed block, a box line with fewer values than its
// layout or a cell outside the 4 x 4 block. Cells set before a failure stay set.
bool ReadFootprintBoxes(CMesh& mesh, CMeshTextReader& reader);

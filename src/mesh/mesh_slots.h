// The "Slots" block of a mesh text: attachment slots by code, the two point tables and seats.
#pragma once

class CMesh;
class CMeshTextReader;
class CMeshNode;

// The format version of 133 and above has the current line layout.
inline constexpr unsigned kCurrentSlotFormat = 133;

// Entered with the "Slots" line current; reads through the closing "}". Seat codes mark node.
bool ParseMeshSlots(CMesh& mesh, CMeshTextReader& reader, CMeshNode& node);

// A slot coordinate in 1/256 cell, truncated toward zero, low 16 bits kept.
short ToSlotFixed(float c);
// The angle byte of the direction from (x, y) to (x2, y2) with the given factor.
unsigned char DirectionByte(float dy, float dx, double factor);

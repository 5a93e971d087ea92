// What every drawing of a game object reads of it: its meshes as the mesh library's, its
// animation frame words, its damage level and the class tests of the passes.
#pragma once

#include "gamedata/class_ids.h"
#include "platform/types.h"

class CGeneric;
class CMesh;
class CObjectMesh;

// The object's mesh n (0..2) when it is one of the mesh library's, else null.
CMesh* DrawnMesh(CGeneric& object, i32 n);
// A mesh the object model holds (a trail point's) as the mesh library's, else null.
CMesh* AsDrawnMesh(CObjectMesh* mesh);
// The object's four animation frame words into the mesh's frame counters; null does nothing.
void CopyFrameWords(CGeneric& object, CMesh* mesh);
// 0..15 from the hit points: 0 when the maximum is 0.
u32 DamageLevel(CGeneric& object);

inline bool HasClass(u32 classId, u32 mask) { return (classId & mask) == mask; }

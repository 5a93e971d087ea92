// The stream form of the player's optional object lists: each list is an array made when it
// is first needed, held through a pointer that stays null until then.
#pragma once

#include "core/object_ref_array.h"
#include "platform/types.h"

class CTransfer;

// u8 1 and the array's own form when the list exists, else u8 0.
void SaveObjectList(CStream& stream, CObjectRefArray* list);
// After u8 0 the pointer is left as it is; otherwise a new array, loaded from the stream,
// replaces (and deletes) the one held.
void LoadObjectList(CStream& stream, CObjectRefArray*& list);
// Either of the two, by the transfer's direction.
void TransferObjectList(CTransfer& t, CObjectRefArray*& list);

// The unit scripts a player can give commandable objects: the compiled scripts in the scripts
// folder's "Units", each tagged in its directory entry with the type code of the one class
// of object it fits.
#pragma once

#include "core/base_objects.h"
#include "core/grow_array.h"
#include "core/string_arrays.h"
#include "platform/types.h"

class CGeneric;
class CScriptInstance;

using CGuidArray = CGrowArray<CInt4>;
using CTypeCodeArray = CGrowArray<u32>;

// The valid scripts in the file system's search order, in parallel: GUID (null without
// one), display name (the translated entry name, else the file name) and type code (0 when
// the file has no entry). The arrays are emptied first.
void ListUnitScripts(CGuidArray& guids, CWideStringArray& names, CTypeCodeArray& codes);
void ListUnitScriptGuids(CGuidArray& guids);

// The type code the object's exact class accepts; 0 for classes that take no unit script.
u32 RequiredUnitScriptCode(CGeneric& object);
// The type code of a class whose scripts do not depend on its weapons (every class but the
// plain unit); 0 for the others. A unit script file carries it as its content tag.
u32 UnitScriptCodeOfClass(u32 classId);
// Whether a unit without its own kind counts as armed: a fitted weapon (or the first weapon
// of a fitted part) that is not of kind 6 or 7, or a gunner seat.
bool IsArmedUnit(CGeneric& unit);

// False for a null object, a GUID the file system does not know, or a class without a code.
bool IsUnitScriptForObject(CGeneric* object, const CInt4& scriptGuid);
// A new instance of the script of the id for the object, owned by the handle; null for the
// null id, a script of another class and one that cannot be had.
CScriptInstance* CreateUnitScriptFor(CGeneric* object, const CInt4& scriptGuid, u32 owner);
bool IsUnitScriptCodeForObject(CGeneric* object, u32 typeCode);

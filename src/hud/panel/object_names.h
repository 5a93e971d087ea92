// The name under which a game object is shown to the player, and the record that names and
// describes it (a squad is named after the kind of humans it is made of).
#pragma once

#include "core/strings.h"
#include "platform/types.h"

class CGeneric;
class COwnedObject;

// A frame shows the building it holds; a seat's named human names its vehicle; a unit's own
// name goes before its record's; else the translated record name. Empty for null and for a
// record id outside its group.
void GetObjectDisplayName(CGeneric* object, CWideString& out);
// The object's record id; for a human squad the squad type of its most common crew (or of
// its seats, when they agree), else its own.
i32 GetDisplayRecordId(COwnedObject& object);
// "translate" followed by the record's name, translated; empty for an unusable record id.
CWideString RecordDisplayName(i32 recordId);

// Whether an object lives in a world: what a world that is being removed takes with it.
#pragma once

class CGeneric;
class CLevel;

// True when the object's owner plays in that world; false for a null object or world and for
// an object without owner or whose owner has no world.
bool BelongsToWorld(const CGeneric* object, const CLevel* world);

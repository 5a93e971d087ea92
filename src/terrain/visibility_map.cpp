// The per-frame visibility marks.
#include "terrain/visibility_map.h"

#include <cstring>

CVisibilityMap VisibilityMap;

void CVisibilityMap::Clear() { std::memset(marks, 0, sizeof marks); }

// The effect layer pass: the twelve effect lists of the view drawn far to near, layer by
// layer, in four calls of the frame; attached effects with the points of their trails; the
// effects' shake raises the view's camera-shake request. Main thread, inside the frame.
#pragma once

#include "platform/types.h"

class CGeneric;

// Layers first .. last - 1 of EffectLayers, each sorted far to near from the eye first.
void DrawEffectLayers(i32 first, i32 last);
// largest + middle / 2 + smallest / 4 of the distances in x, y and the whole z field from the
// reference point (1/256 cell).
i32 EffectDistance(const CGeneric& object, const i32 reference[3]);
// The distance of b minus that of a: an ascending sort puts far effects first.
i32 CompareEffectDistance(const CGeneric* a, const CGeneric* b, const i32 reference[3]);

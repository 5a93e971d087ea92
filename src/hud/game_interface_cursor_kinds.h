// The cursor kinds' shapes and the overlays of the cursor value.
#pragma once

#include "platform/types.h"

// Kinds 0..38 have shapes; the click handling knows rows 0..37.
inline constexpr u32 kCursorKindCount = 39;
// Overlays of the cursor value: a recording runs, the order goes to a building.
inline constexpr u32 kOverlayRecording = 0x1C;
inline constexpr u32 kOverlayBuilding = 0x1D;

// The UI's cursor number of a kind; kind 1's (not allowed) for a kind without one.
u8 CursorShapeOfKind(u32 kind);

// Number reading for mesh texts. Mesh data feeds the simulation, so the values must not depend
// on the user's locale or the C library: every peer reads the same bits from the same text.
#pragma once

#include "platform/types.h"

// Reads a decimal integer at text after optional blanks and a sign, as "%d" would; values
// beyond i32 saturate. Returns the character after the number, or null when there is none.
const char* ReadMeshInt(const char* text, i32& out);
// Reads a decimal float ("1", "-0.25", ".5", "3e-2") after optional blanks, as "%f" would.
const char* ReadMeshFloat(const char* text, float& out);

// Reads up to max comma-separated values the way "%f,%f,..." does: each value may follow
// blanks, each comma must follow its value at once. Returns how many were read; the rest
// of out is left as it was.
i32 ScanMeshFloats(const char* text, float* out, i32 max);
i32 ScanMeshInts(const char* text, i32* out, i32 max);

// A native's arguments as the interpreter hands them over: a script may pass fewer than the
// native's table row says, and a missing one reads as 0.
#pragma once

#include <cstddef>
#include <span>

#include "platform/types.h"

inline u32 Arg(std::span<const u32> args, std::size_t i) { return i < args.size() ? args[i] : 0; }
inline i32 IntArg(std::span<const u32> args, std::size_t i) { return i32(Arg(args, i)); }

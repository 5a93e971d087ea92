// Routines of a unit script that keeps a player in a variable, data word 3: function 1, the
// save routine, keeps the variable through the script's save and load; function 290 hands the
// unit to the player it holds (ChangePlayer).
#pragma once

#include "platform/types.h"

namespace testing_support {

inline constexpr u32 kPlayerVariableWord = 3;
inline constexpr u32 kGiveUnitToHeldPlayer = 290;

inline constexpr const char* kPlayerVariableRoutines = R"(function_1:
  movl 4(%esp), %ecx
  leal 12(%ecx), %eax
  pushl %eax
  call native_1356
  xorl %eax, %eax
  ret $4
function_290:
  movl 4(%esp), %ecx
  pushl 12(%ecx)
  pushl -12(%ecx)
  call native_2625
  xorl %eax, %eax
  ret $4
)";

}  // namespace testing_support

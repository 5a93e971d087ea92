// Scripts for the setup screen's tests: an empty one, a game type with options on functions 4
// and 6, and a game type whose event 9 answers instance word 2 (set by function 2 from the
// script's own constant), events 8 and 10 answer 1, and each event asked appends its number
// to the log from word 4 on, word 3 counting.
#pragma once

#include <string>
#include <vector>

#include "sandbox/machine.h"
#include "script/script_class_fixture.h"
#include "script/script_code.h"
#include "script/script_code_registry.h"
#include "script/script_instance.h"

namespace setup_test {

inline const char* const kEmptyScript = "  .text\n  nop\nfunction_2:\n  ret $4\n";

// Options on functions 4 and 6 (current choices 1 and 2 once function 2 ran); function 4 keeps
// the choice it is told in word 2, function 6 in word 3; events 8 to 10 answer 7, 0, 1.
inline const char* const kOptionScript = R"(
  .set instance_size, 16
  .data
one:
  .asciz "translateOne"
two:
  .asciz "translateTwo"
three:
  .asciz "translateThree"
empty:
  .asciz ""
title_a:
  .asciz "translateTitleA"
title_b:
  .asciz "translateTitleB"
  .balign 4
value:
  .long 0
options_4:
  .long 2, 8, 0, 0
  .long value, one, empty
  .long value, two, empty
  .long value, title_a, empty
options_6:
  .long 3, 12, 0, 0
  .long value, one, empty
  .long value, two, empty
  .long value, three, empty
  .long value, title_b, empty
  .text
  nop
function_2:
  movl 4(%esp), %eax
  movl $1, 8(%eax)
  movl $2, 12(%eax)
  ret $4
function_4:
  movl 4(%esp), %eax
  movl 8(%esp), %ecx
  movl %ecx, 8(%eax)
  ret $8
function_6:
  movl 4(%esp), %eax
  movl 8(%esp), %ecx
  movl %ecx, 12(%eax)
  ret $8
event_8:
  movl $7, %eax
  ret $4
event_9:
  xorl %eax, %eax
  ret $4
event_10:
  movl $1, %eax
  ret $4
)";


inline std::string LoggingGameType(u32 event9) {
  std::string text = "  .set instance_size, 64\n  .text\n  nop\nfunction_2:\n  movl 4(%esp), %eax\n  movl $" +
                     std::to_string(event9) + ", 8(%eax)\n  ret $4\n";
  for (u32 event : {8u, 9u, 10u}) {
    text += "event_" + std::to_string(event) +
            ":\n  movl 4(%esp), %ecx\n  movl 12(%ecx), %eax\n  andl $7, %eax\n  movl $" + std::to_string(event) +
            ", 16(%ecx,%eax,4)\n  incl %eax\n  movl %eax, 12(%ecx)\n";
    text += event == 9 ? "  movl 8(%ecx), %eax\n" : "  movl $1, %eax\n";
    text += "  ret $4\n";
  }
  return text;
}

// The events the instance was asked, in order.
inline std::vector<u32> AskedEvents(CScriptInstance* instance) {
  std::vector<u32> asked;
  const sandbox::GuestMemory& memory = ScriptMachine().Memory();
  u32 count = 0;
  memory.Read32(instance->DataAddress() + 12, count);
  for (u32 i = 0; i < count && i < 8; ++i) {
    u32 event = 0;
    memory.Read32(instance->DataAddress() + 16 + 4 * i, event);
    asked.push_back(event);
  }
  return asked;
}

}  // namespace setup_test

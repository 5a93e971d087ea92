// Turns a 32-bit x86 ELF object made by GNU `as --32` into a compiled script image, by the
// label conventions below. Shared by the ubxpack tool and the tests' script assembler.
//
// Sections: .text is the code image (any other executable section is an error). Every other
// allocated section is data: the PROGBITS ones (.data, .rodata, ...) in section order, then
// the NOBITS ones (.bss) as zeros, each at an offset aligned to its alignment.
//
// References: a 32-bit absolute reference to data is its data-image offset (addend included).
// In .text it is also listed in the relocation list; in data it stays an offset, which is what
// option-list descriptors hold. A relative `call` to an undefined symbol `native_<index>` or
// to a name of ScriptPackOptions::natives becomes a native call site (operand zeroed).
// Relative references inside .text are resolved. Everything else (an absolute code address,
// a data reference relative to code, a jump to a native, other relocation kinds, undefined
// symbols that are no natives, common symbols) is an error.
//
// Tables, from labels (local or global; <n> and <k> decimal):
//   function_<n>   in .text: the body of function n (never at code offset 0, which means none)
//   options_<n>    in data: the option-list descriptor of function n (needs function_<n>)
//   function_<n>_value<k>, k = 0..2: `.set` constants for the record's three kept values
//   event_<n>      in .text: the handler of event n (never at code offset 0)
//   state_<n>      in .text: the routine of state n; missing states in between hold 0,
//                  which names code offset 0
//   function_count, event_count, state_count: `.set` minimum table sizes (else max n + 1)
//   instance_size: `.set` instance-data size (else ScriptPackOptions::instanceSize, else 8)
// Missing functions and events are 0 records.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "platform/types.h"
#include "script/ubx_image.h"

struct ScriptPackOptions {
  std::optional<u32> instanceSize;     // an `instance_size` that differs is an error
  std::map<std::string, u32> natives;  // callable names besides native_<index>
};

struct ScriptAssembly {
  std::string error;  // empty when the object packed
  bool Ok() const { return error.empty(); }

  std::vector<u8> code;
  std::vector<u8> data;
  std::vector<u32> relocations;            // ascending code offsets
  std::vector<CNativeCallSite> callSites;  // ascending code offsets
  std::vector<u32> states;
  std::vector<CScriptFunctionRecord> functions;
  std::vector<u32> events;
  u32 instanceSize = 8;

  std::map<std::string, u32> codeSymbols;  // label -> code offset
  std::map<std::string, u32> dataSymbols;  // label -> data-image offset

  // Offset of a label; UINT32_MAX when there is none.
  u32 CodeOffset(const std::string& label) const;
  u32 DataOffset(const std::string& label) const;
  void ToImage(CScriptImage& image) const;
  std::vector<u8> ToUbxBytes() const;
};

ScriptAssembly PackScriptObject(const std::vector<u8>& object,
                                const ScriptPackOptions& options = {});

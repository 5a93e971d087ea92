// The option list of a script function: the descriptor in its class's data image that names
// the function and its choices and says which instance variable holds the current choice.
#pragma once

#include "core/strings.h"
#include "platform/types.h"
#include "script/script_code.h"
#include "sandbox/guest_memory.h"
#include "sandbox/machine.h"

// Reads one function's descriptor where the class's data image lies in guest memory. Every
// offset is checked against the data image and every key against a length cap, since the
// image comes from a file or a saved game; what lies outside reads as empty text, value -1.
class CFunctionOptions {
 public:
  CFunctionOptions(const sandbox::GuestMemory& memory, u32 dataBase, u32 dataSize, bool hasBody,
                   u32 descriptorOffset);

  // data is the guest address of an instance's data (word 0).
  i32 GetOptionIndex(u32 data) const;
  CWideString GetCurrentOptionText(u32 data) const;
  CWideString GetCurrentOptionDescription(u32 data) const;
  i32 GetCurrentOptionValue(u32 data) const;
  // False stands for no such choice; a function without a body answers true and empty text.
  bool GetOptionText(u32 index, CWideString& text) const;
  CWideString GetTitle() const;
  CWideString GetDescription() const;
  i32 GetValue() const;
  u32 GetExtra() const;
  u32 GetFlags() const;

  static constexpr u32 kMaxKeyLength = 256;

 private:
  enum Field : u32 { kValueField = 0, kTextField = 4, kDescriptionField = 8 };

  bool Word(u32 offset, u32& value) const;
  u32 HeaderWord(u32 field) const;
  bool IsPlain() const { return count == 0 && variableOffset == 0; }
  // The current choice's entry; false when the variable's index is out of range.
  bool CurrentEntry(u32 data, u32& entry) const;
  CWideString EntryText(u32 entry, Field field) const;
  i32 EntryValue(u32 entry) const;

  const sandbox::GuestMemory& memory;
  u32 dataBase;
  u32 dataSize;
  bool hasBody;
  u32 descriptor;
  u32 count = 0;
  u32 variableOffset = 0;
};

// Function n's options in a linked class of the script machine.
inline CFunctionOptions FunctionOptionsOf(const CScriptCode& code, u32 n) {
  u32 offset = 0;
  const bool hasBody = code.GetFunctionDescriptor(n, offset);
  return CFunctionOptions(ScriptMachine().Memory(), code.DataBase(), code.DataSize(), hasBody,
                          offset);
}

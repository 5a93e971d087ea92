/*
 * Reads a script's text argument into a fixed buffer and, for file names, accepts only confined
 * ones; the optional variant alone turns a null address into an empty name.
 */
#include "app/script_name_args.h"

#include "core/file_system.h"

bool ReadScriptName(sandbox::Machine& machine, u32 address, CScriptName& name) {
  name[0] = 0;
  return ReadTextKey(machine, address, name);
}

bool ReadConfinedName(sandbox::Machine& machine, u32 address, CScriptName& name) {
  return ReadScriptName(machine, address, name) && IsConfinedName(name);
}

bool ReadOptionalConfinedName(sandbox::Machine& machine, u32 address, CScriptName& name) {
  if (address == 0) {
    name[0] = 0;
    return true;
  }
  return ReadScriptName(machine, address, name) && (name[0] == 0 || IsConfinedName(name));
}

#include "app/script_name_args.h"

#include "core/file_system.h"

bool ReadScriptName(sandbox::Machine& machine, u32 address, CScriptName& name) {
  name[0] = 0;
  return ReadTextKey(machine, address, name);
}

bool ReadConfinedName(sandbox::Machine& machine, u32 address, CScriptName& name) {
  return ReadScriptName(machine, address, name) && IsConfinedName(name);
}

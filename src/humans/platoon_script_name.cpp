// Platoon script names checked and resolved under the scripts folder's "Units".
#include "humans/platoon_script_name.h"

#include <cstring>

#include "core/resource_strings.h"
#include "core/strings.h"
#include "script/script_code_registry.h"

namespace {

constexpr u32 kPlatoonScriptFile = 0x1801;  // "Units\%s.ubx" in the scripts folder

}  // namespace

bool IsPlatoonScriptName(const char* name) {
  if (!name || name[0] == '\0') return false;
  const std::size_t length = std::strlen(name);
  if (length > kMaxPlatoonScriptName) return false;
  return std::strpbrk(name, "\\/:") == nullptr && std::strstr(name, "..") == nullptr;
}

CInt4 PlatoonScriptIdOfName(const char* name) {
  if (!IsPlatoonScriptName(name)) return {};
  CNarrowString path;
  MakeResourcePath(path, kPlatoonScriptFile, nullptr, name);
  return ScriptFileIdOf(path.Text());
}

// The resource compiler: a subset of resource-script text turned into the bytes the
// interface reads. Dialog templates (DIALOG and DIALOGEX with STYLE, EXSTYLE, CAPTION, FONT
// and the item statements) in the classic and extended template layouts, and menus (MENU
// with POPUP, MENUITEM and SEPARATOR) in this layout: u16 0, u16 0, then items of u16 flags
// (0x10 popup, 0x80 last of its level), u16 id for items that are not popups, and the text
// as NUL-terminated UTF-16; a popup's items follow it. Ids and values are numbers, style
// names or #define'd names (also from #include'd headers); texts are kept as written (they
// are translation keys). Errors name the file and line.
#pragma once

#include <string>
#include <vector>

#include "platform/types.h"

namespace resource_compiler {

inline constexpr u32 kResourceMenu = 4;
inline constexpr u32 kResourceDialog = 5;

struct CompiledResource {
  u32 type = 0;
  bool numbered = false;  // named by a number (or a #define of one): id; else by name
  u32 id = 0;
  std::string name;
  std::vector<u8> bytes;
};

struct CompileResult {
  bool ok = false;
  std::string error;  // "file:line: what" when not ok
  std::vector<CompiledResource> resources;
};

CompileResult CompileResourceFile(const std::string& path);
// Text of a script; includes are looked up beside fileName.
CompileResult CompileResourceText(const std::string& text, const std::string& fileName);

// C++ source defining `function`, which registers the resources with the interface's
// resource table (ui/resource_table.h).
std::string WriteResourceSource(const std::vector<CompiledResource>& resources, const std::string& function);

}  // namespace resource_compiler

// The program's own resources: dialog templates and menus compiled from resource scripts at
// build time, registered in the start-up order before any screen is built. A resource is
// found by its type and its number, or by its name ignoring letter case.
#pragma once

#include <vector>

#include "platform/types.h"

inline constexpr u32 kResourceTypeMenu = 4;
inline constexpr u32 kResourceTypeDialog = 5;

struct CResourceEntry {
  u32 type;
  bool numbered;  // named by id; otherwise by name
  u32 id;
  const char* name;
  const u8* data;
  u32 size;
};

// The table keeps the pointer: entries live as long as the program (compiled-in data).
void RegisterResources(const CResourceEntry* entries, u32 count);
// Empties the table (tests).
void ClearResources();

// By name: a registered name equal ignoring case, else "#n" or a decimal number for an id.
const CResourceEntry* FindResource(u32 type, const char* name);
const CResourceEntry* FindResourceById(u32 type, u32 id);
// Every registered resource of the type, in registration order (checks over all templates).
std::vector<const CResourceEntry*> ListResources(u32 type);

// The game's own templates (resources/*.rc), registered first in the start-up order.
void RegisterProgramResources();

// The resource table: a list of compiled-in tables, searched in registration order.
#include "ui/resource_table.h"

#include <cstdlib>
#include <vector>

#include "core/strings.h"

namespace {

// Keeps a list of pointers to compiled-in tables and answers lookups by walking them in
// registration order, so the first match wins. RegisterResources must have run before a lookup can
// find anything, and results point straight into the registered tables.
struct Block {
  const CResourceEntry* entries;
  u32 count;
};

// Being a function-local static, the list is built on first use, whichever caller comes first.
std::vector<Block>& Blocks() {
  static std::vector<Block> blocks;
  return blocks;
}

}  // namespace

void RegisterResources(const CResourceEntry* entries, u32 count) {
  for (const Block& block : Blocks()) {
    if (block.entries == entries) return;
  }
  Blocks().push_back({entries, count});
}

void ClearResources() { Blocks().clear(); }

const CResourceEntry* FindResourceById(u32 type, u32 id) {
  for (const Block& block : Blocks()) {
    for (u32 i = 0; i < block.count; ++i) {
      const CResourceEntry& entry = block.entries[i];
      // The numbered flag is checked so that the id field of a named entry cannot match.
      if (entry.type == type && entry.numbered && entry.id == id) return &entry;
    }
  }
  return nullptr;
}

std::vector<const CResourceEntry*> ListResources(u32 type) {
  std::vector<const CResourceEntry*> found;
  for (const Block& block : Blocks()) {
    for (u32 i = 0; i < block.count; ++i) {
      if (block.entries[i].type == type) found.push_back(&block.entries[i]);
    }
  }
  return found;
}

const CResourceEntry* FindResource(u32 type, const char* name) {
  if (name == nullptr || *name == 0) return nullptr;
  for (const Block& block : Blocks()) {
    for (u32 i = 0; i < block.count; ++i) {
      const CResourceEntry& entry = block.entries[i];
      if (entry.type == type && CompareNarrowKey(entry.name, name)) return &entry;
    }
  }
  // Names are tried first, so a resource named "12" wins over number 12. "#12" and "12" both give
  // id 12, while "12a" or "#" alone fails the test on end.
  const char* digits = name[0] == '#' ? name + 1 : name;
  char* end = nullptr;
  const unsigned long id = std::strtoul(digits, &end, 10);
  if (end != digits && *end == 0) return FindResourceById(type, u32(id));
  return nullptr;
}

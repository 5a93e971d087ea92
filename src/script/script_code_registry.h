// ScriptCodeRegistry: the loaded script classes by file id, and getting a class by file name
// or id; also the script lists that accept files by their content tag.
#pragma once

#include <span>
#include <vector>

#include "core/base_objects.h"
#include "core/hash_map.h"
#include "core/strings.h"
#include "platform/types.h"

class CScriptCode;

// Holds no reference: a class is listed while a holder keeps it alive.
using CScriptCodeMap = CHashMap<CGuidKeyTraits, CScriptCode*>;
extern CScriptCodeMap ScriptCodeRegistry;

// Enters the class under its file id, replacing what the id named (a null id is not
// entered); Unregister removes the entry only while it names this class.
void RegisterScriptCode(CScriptCode* code);
void UnregisterScriptCode(CScriptCode* code);

// The 16-byte id of a virtual file; the null id when the name is not held or has no id.
CInt4 ScriptFileIdOf(const char* name);

// One reference for the caller; null when the class cannot be loaded or linked.
CScriptCode* GetScriptCodeByName(const char* name);
CScriptCode* GetScriptCodeById(const CInt4& fileId);

// Content tags of the script classes that the lists accept.
inline constexpr u32 kCampaignScriptTags[] = {13, 17};
inline constexpr u32 kGameTypeScriptTags[] = {15};

// True when the file's directory entry carries one of the tags.
bool ScriptFileHasTag(const char* name, std::span<const u32> tags);
// The names matching pattern (in the file system's order) whose tag is one of tags and whose
// header is valid.
std::vector<CNarrowString> ListScriptFiles(const char* pattern, std::span<const u32> tags);

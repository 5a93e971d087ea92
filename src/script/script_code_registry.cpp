// The registry of loaded script classes and the lookups by file name and id.
#include "script/script_code_registry.h"

#include <new>

#include "core/file_system.h"
#include "script/script_code.h"

// Keeps one shared class object per file id. GetScriptCodeById is the centre: a listed class is
// answered with one more reference, while an unlisted one is loaded, linked and then registered,
// its initial count of 1 becoming the caller's. The map owns nothing, so a class takes itself out
// when its count reaches 0 or it is destroyed.
CScriptCodeMap ScriptCodeRegistry;

namespace {
bool IsNullId(const CInt4& id) { return id == CInt4{}; }
}  // namespace

void RegisterScriptCode(CScriptCode* code) {
  if (!code || IsNullId(code->GetFileId())) return;
  ScriptCodeRegistry.SetAt(code->GetFileId(), code);
}

// Another class may have been registered under the same id since, and that newer entry must
// survive this one's end.
void UnregisterScriptCode(CScriptCode* code) {
  CScriptCode* listed = nullptr;
  if (!code || !ScriptCodeRegistry.Lookup(code->GetFileId(), listed) || listed != code) return;
  ScriptCodeRegistry.RemoveKey(code->GetFileId());
  if (ScriptCodeRegistry.IsEmpty()) ScriptCodeRegistry.RemoveAll();
}

CInt4 ScriptFileIdOf(const char* name) {
  CFileEntry entry;
  if (!name || !FileSystem().Lookup(name, &entry) || !entry.hasGuid) return {};
  return entry.guid;
}

CScriptCode* GetScriptCodeByName(const char* name) {
  return GetScriptCodeById(ScriptFileIdOf(name));
}

CScriptCode* GetScriptCodeById(const CInt4& fileId) {
  if (IsNullId(fileId)) return nullptr;
  CScriptCode* found = nullptr;
  if (ScriptCodeRegistry.Lookup(fileId, found) && found) {
    found->AddRef();
    return found;
  }
  CScriptCode* code = new (std::nothrow) CScriptCode;
  if (!code) return nullptr;
  // The file id is still null at this point, so deleting a failed class leaves the registry
  // untouched.
  if (!code->LoadFile(fileId) || !code->Link()) {
    delete code;
    return nullptr;
  }
  // Must precede registration, which ignores a class whose id is null.
  code->SetFileId(fileId);
  RegisterScriptCode(code);
  return code;
}

bool ScriptFileHasTag(const char* name, std::span<const u32> tags) {
  CFileEntry entry;
  if (!name || !FileSystem().Lookup(name, &entry) || !(entry.flags & kEntryTag)) return false;
  for (u32 tag : tags) {
    if (entry.tag == tag) return true;
  }
  return false;
}

std::vector<CNarrowString> ListScriptFiles(const char* pattern, std::span<const u32> tags) {
  std::vector<CNarrowString> names;
  CFileSystem& files = FileSystem();
  CNarrowString name;
  const i32 search = files.FindFirst(pattern, &name);
  if (search < 0) return names;
  // FindFirst has already filled in the first name, so the body tests it before FindNext runs.
  for (i32 more = 0; more == 0; more = files.FindNext(search, &name)) {
    if (ScriptFileHasTag(name.Text(), tags) && CScriptCode::IsValidFile(name.Text())) {
      names.push_back(name);
    }
  }
  files.FindClose(search);
  return names;
}

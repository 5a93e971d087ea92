// The setup screen's game types, computer players, race entries and game-type options.
#include "frontend_screens/setup_lists.h"

#include <cstring>
#include <vector>

#include "core/file_system.h"
#include "core/resource_strings.h"
#include "core/translation.h"
#include "frontend/front_end_text.h"
#include "frontend_screens/setup_maps.h"
#include "gamedata/race_table.h"
#include "script/script_code.h"
#include "script/script_code_registry.h"
#include "script/script_instance.h"

namespace {

// Finds the script files behind the setup screen's lists and turns them into display names and
// ids. FindScripts searches a resource pattern, drops invalid files and keeps the rest sorted,
// with Describe supplying name, id and tag for each. ListComputerPlayers and ListGameTypes copy
// the results into parallel arrays, where the same index means the same script. LoadGameType later
// goes back from such an id to a file, its code and a prepared instance.
constexpr u32 kGameTypePattern = 0x1804;        // "Scripts", "GameTypes\Single\%s.ubx"
constexpr u32 kComputerPlayerPattern = 0x1806;  // "Scripts", "AIPlayers\*.ubx"
constexpr u32 kGameTypeTag = 15;
constexpr u32 kPrepareFunction = 2;

// One script found by a search. id and tag keep their defaults when the file's entry cannot be
// looked up.
struct FoundScript {
  CNarrowString file;
  CWideString shown;
  CFileId id;
  u32 tag = 0;
};

// The header's name translated, else the file name's stem.
FoundScript Describe(const CNarrowString& file) {
  FoundScript found;
  found.file = file;
  CFileEntry entry;
  if (FileSystem().Lookup(file.Text(), &entry) != nullptr) {
    if (entry.hasGuid) entry.guid.ToBytes(found.id.bytes);
    found.tag = entry.tag;
    if (!entry.name.IsEmpty()) found.shown = Translate(entry.name.Text());
  }
  if (found.shown.IsEmpty()) {
    // The stem runs from the last backslash to the first dot after it: "AIPlayers\easy.v2.ubx"
    // shows as "easy".
    const char* slash = std::strrchr(file.Text(), '\\');
    const char* start = slash != nullptr ? slash + 1 : file.Text();
    const char* dot = std::strchr(start, '.');
    found.shown = CNarrowString(start, dot != nullptr ? i32(dot - start) : i32(std::strlen(start))).ToWide();
  }
  return found;
}

// The valid scripts the pattern matches, sorted by file name; false when nothing matches.
bool FindScripts(u32 patternId, const char* format, std::vector<FoundScript>& out) {
  out.clear();
  CNarrowString pattern;
  MakeResourcePath(pattern, patternId, format, "*");
  CFileSystem& files = FileSystem();
  CNarrowString name;
  const i32 search = files.FindFirst(pattern.Text(), &name);
  // A failed search has no handle to close, so this leaves before FindClose.
  if (search < 0) return false;
  for (i32 more = 0; more == 0; more = files.FindNext(search, &name)) {
    // Invalid files are skipped but still count as a match, so the answer can be true with an
    // empty list.
    if (!CScriptCode::IsValidFile(name.Text())) continue;
    FoundScript found = Describe(name);
    size_t at = 0;
    while (at < out.size() && CompareFoldedNarrow(out[at].file.Text(), found.file.Text()) <= 0) ++at;
    // Inserts after names that compare equal, so those stay in the order the search gave them.
    out.insert(out.begin() + i64(at), std::move(found));
  }
  files.FindClose(search);
  return true;
}

bool IsBuiltin(const CFileIdArray& builtin, const CFileId& id) {
  for (i32 i = 0; i < builtin.GetSize(); ++i)
    if (builtin[i] == id) return true;
  return false;
}

}  // namespace

void ListComputerPlayers(CWideStringArray& names, CFileIdArray& ids) {
  std::vector<FoundScript> found;
  // The answer is ignored: without a match, nothing is added. The arrays are appended to, not
  // cleared.
  FindScripts(kComputerPlayerPattern, nullptr, found);
  for (const FoundScript& script : found) {
    names.Add(script.shown);
    ids.Add(script.id);
  }
}

bool ListGameTypes(const CFileIdArray& builtin, CWideStringArray& entries, CFileIdArray& ids) {
  std::vector<FoundScript> found;
  if (!FindScripts(kGameTypePattern, nullptr, found)) return false;
  for (const FoundScript& script : found) {
    // The folder may hold valid scripts of another kind; only the tag marks a game type.
    if (script.tag != kGameTypeTag) continue;
    CWideString shown = script.shown;
    // A script outside the builtin list gets its name wrapped in the translated user format. Its
    // id is listed the same way.
    if (!IsBuiltin(builtin, script.id)) FormatTranslated(shown, "translateUserGameTypeFormat", script.shown.Text());
    entries.Add(shown);
    ids.Add(script.id);
  }
  return true;
}

i32 RaceEntryOfRace(const CPlayableRaces& races, i32 race) {
  for (u32 k = 0; k < races.count; ++k)
    if (races.races[k] == race) return RaceEntryOfPosition(races, i32(k));
  // 0 is also a real entry, so the answer does not tell a missing race from the first entry.
  return 0;
}

CScriptInstance* LoadGameType(const CFileId& id, CScriptCode** code) {
  *code = nullptr;
  const CNarrowString name = FileSystem().GetNameByGuid(id.bytes);
  // An id without a file leaves *code null, so the caller has nothing to release.
  if (name.IsEmpty()) return nullptr;
  *code = GetScriptCodeByName(name.Text());
  if (*code == nullptr) return nullptr;
  CScriptInstance* instance = CScriptInstance::Create(*code, 0);
  // Runs before the instance is handed out, so callers get it already prepared. If no instance
  // could be made, *code still holds the script.
  if (instance != nullptr) instance->CallFunction(kPrepareFunction);
  return instance;
}


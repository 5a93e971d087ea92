// The unit-script list over the virtual file system and the type code each class accepts.
#include "objects/unit_script_catalogue.h"

#include "core/file_system.h"
#include "core/resource_strings.h"
#include "core/translation.h"
#include "gamedata/class_ids.h"
#include "objects/generic.h"
#include "objects/owned_object.h"
#include "script/script_code.h"
#include "script/script_code_registry.h"
#include "script/script_instance.h"

namespace {

// Matches script files to objects by a numeric code: an object's class, or its armament for a
// plain unit, decides the required code, and the tag in the file's directory entry must equal it.
// Both listings walk the folder through ForEachUnitScript. CreateUnitScriptFor goes from GUID to
// file name to tag, and loads the script only when the codes agree.
constexpr u32 kUnitScriptPattern = kResourceScripts + 2;  // "Units\*.ubx" in the scripts folder
constexpr u32 kWeaponKindValue = 29;

struct CClassCode {
  u32 classId = 0;
  u32 code = 0;
};

constexpr u32 kArmedUnitCode = 2;
constexpr u32 kPlainUnitCode = 7;
// kClassUnit has no row because its code depends on its weapons; RequiredUnitScriptCode settles it
// through IsArmedUnit.
constexpr CClassCode kClassCodes[] = {
    {kClassMiner, 3},           {kClassToolUnit, 4},     {kClassSupplyUnit, 5},
    {kClassBuildRobot, 6},      {kClassMovingBuilding, 8}, {kClassBasicUnit, 9},
    {kClassHumanSquad, 10},     {kClassTransport, 11},   {kClassPlatoon, 12},
};

bool IsFightingWeapon(CGeneric* part) {
  if (!part || !IsOfClass(part->GetClassId(), kClassWeapon)) return false;
  const u32 kind = RecordValue(*part, kWeaponKindValue);
  return kind != 6 && kind != 7;
}

// The file's directory entry, false when the name has none.
bool EntryOf(const char* name, CFileEntry& entry) {
  return name && FileSystem().Lookup(name, &entry) != nullptr;
}

// Calls visit (name, entry or null) for each valid script of the search.
template <class Visit>
void ForEachUnitScript(Visit visit) {
  CNarrowString pattern;
  MakeResourcePath(pattern, kUnitScriptPattern, nullptr);
  CFileSystem& files = FileSystem();
  CNarrowString name;
  const i32 search = files.FindFirst(pattern.Text(), &name);
  if (search < 0) return;
  // Starting at 0 handles the name FindFirst already delivered. An invalid file is skipped, but
  // FindNext still runs.
  for (i32 more = 0; more == 0; more = files.FindNext(search, &name)) {
    if (!CScriptCode::IsValidFile(name.Text())) continue;
    CFileEntry entry;
    // The entry lives for one round of the loop, so visit must copy what it wants to keep.
    visit(name, EntryOf(name.Text(), entry) ? &entry : nullptr);
  }
  files.FindClose(search);
}

CInt4 GuidOf(const CFileEntry* entry) { return entry && entry->hasGuid ? entry->guid : CInt4{}; }

}  // namespace

void ListUnitScripts(CGuidArray& guids, CWideStringArray& names, CTypeCodeArray& codes) {
  guids.RemoveAll();
  names.RemoveAll();
  codes.RemoveAll();
  // Each script adds exactly one element to each array, which keeps equal indices on the same
  // script.
  ForEachUnitScript([&](const CNarrowString& name, const CFileEntry* entry) {
    guids.Add(GuidOf(entry));
    names.Add(entry && !entry->name.IsEmpty() ? Translate(entry->name.Text()) : name.ToWide());
    codes.Add(entry ? entry->tag : 0);
  });
}

// Appends to guids without emptying it first.
void ListUnitScriptGuids(CGuidArray& guids) {
  ForEachUnitScript(
      [&](const CNarrowString&, const CFileEntry* entry) { guids.Add(GuidOf(entry)); });
}

bool IsArmedUnit(CGeneric& unit) {
  for (i32 slot = 0; slot < 4; ++slot) {
    CGeneric* part = unit.GetWeapon(slot);
    // The search goes one level deep: the part itself, then the weapon in the part's slot 0.
    if (IsFightingWeapon(part) || (part && IsFightingWeapon(part->GetWeapon(0)))) return true;
  }
  auto* owned = dynamic_cast<COwnedObject*>(&unit);
  return owned && (owned->crewFlags & kCrewGunnerSeat) != 0;
}

u32 UnitScriptCodeOfClass(u32 classId) {
  for (const CClassCode& entry : kClassCodes) {
    if (entry.classId == classId) return entry.code;
  }
  return 0;
}

u32 RequiredUnitScriptCode(CGeneric& object) {
  const u32 id = object.GetClassId();
  if (id == kClassUnit) return IsArmedUnit(object) ? kArmedUnitCode : kPlainUnitCode;
  return UnitScriptCodeOfClass(id);
}

bool IsUnitScriptCodeForObject(CGeneric* object, u32 typeCode) {
  if (!object) return false;
  const u32 required = RequiredUnitScriptCode(*object);
  // The test for 0 matters: a file without an entry has code 0 and would otherwise fit every class
  // that takes no script.
  return required != 0 && required == typeCode;
}

bool IsUnitScriptForObject(CGeneric* object, const CInt4& scriptGuid) {
  if (!object) return false;
  u8 bytes[16] = {};
  scriptGuid.ToBytes(bytes);
  const CNarrowString name = FileSystem().GetNameByGuid(bytes);
  if (name.IsEmpty() || FileSystem().GetFileStamp(name.Text()) == 0) return false;
  CFileEntry entry;
  return IsUnitScriptCodeForObject(object, EntryOf(name.Text(), entry) ? entry.tag : 0);
}

CScriptInstance* CreateUnitScriptFor(CGeneric* object, const CInt4& scriptGuid, u32 owner) {
  // The null GUID is refused first, since it stands for a script without one and names no file.
  if (scriptGuid == CInt4{} || !IsUnitScriptForObject(object, scriptGuid)) return nullptr;
  CScriptCode* code = GetScriptCodeById(scriptGuid);
  if (!code) return nullptr;
  CScriptInstance* created = CScriptInstance::Create(code, owner);
  // Gives up the reference from GetScriptCodeById, even when Create returned null.
  code->Release();
  return created;
}

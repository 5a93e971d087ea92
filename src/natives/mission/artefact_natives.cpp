// The mission natives that create passives and artefacts on a cell and take artefacts off it.
// The cell alone decides where an object goes, even in another world; a cell off the map or
// a layer other than 0 and 1 is refused with the native's line.
#include "buildings/passives/artefact.h"
#include "gamedata/block_grid.h"
#include "gamedata/class_ids.h"
#include "gamedata/parameter_database.h"
#include "gamedata/record_values.h"
#include "natives/mission/mission_calls.h"
#include "natives/mission/mission_natives.h"
#include "natives/native_calls.h"
#include "natives/text/text_format.h"
#include "objects/map_object.h"
#include "objects/object_creation.h"
#include "objects/top_objects.h"
#include "script/native_arguments.h"
#include "sandbox/machine.h"
#include "script/script_error_report.h"

namespace {

using Args = std::span<const u32>;

constexpr u32 kPassiveDirections = 0xC0;

// A name the script passed, up to the text key's length; hasName false for address 0.
struct CScriptName {
  char text[kTextKeyBytes] = {};
  bool hasName = false;
};

CScriptName ReadScriptName(sandbox::Machine& machine, u32 address) {
  CScriptName name;
  name.hasName = ReadTextKey(machine, address, name.text);
  return name;
}

bool RecordIsOfClass(i32 recordId, u32 classPath) {
  const u32* record = GetRecord(recordId);
  return record && IsOfClass(record[kValueClassId], classPath);
}

// Null host, a cell off the map or a bad layer: the line with the last int (0 or the player).
template <const char* Name, bool WithPlayer>
u32 CreateArtefactBody(sandbox::Machine& machine, Args args) {
  if (!ChargeNativeCall(machine, kNativeFileWork)) return 0;
  const CScriptName name = ReadScriptName(machine, Arg(args, 1));
  const i32 x = IntArg(args, 2), y = IntArg(args, 3), layer = IntArg(args, 4);
  const i32 number = IntArg(args, 5);
  const i32 player = WithPlayer ? IntArg(args, 6) : -1;
  if (!CallHost(machine, args) || !IsScriptCell(x, y, layer)) {
    ReportScriptErrorStringInt5(machine, Name, Arg(args, 0), name.hasName ? name.text : nullptr,
                                x, y, layer, number, WithPlayer ? player : 0);
    return 0;
  }
  if (!name.hasName) return 0;
  const i32 recordId = GetRecordIdByName(name.text);
  if (!RecordIsOfClass(recordId, kClassArtefact)) return 0;
  return HandOutObject(machine, CreateArtefact(recordId, x, y, layer, u32(number), player));
}

constexpr char kCreateArtefact[] = "CreateArtefact";
constexpr char kCreateArtefact2[] = "CreateArtefact2";

u32 CreatePassiveBody(sandbox::Machine& machine, Args args) {
  if (!ChargeNativeCall(machine, kNativeFileWork)) return 0;
  const i32 x = IntArg(args, 1), y = IntArg(args, 2), layer = IntArg(args, 3);
  const CScriptName name = ReadScriptName(machine, Arg(args, 5));
  const char* shown = name.hasName ? name.text : nullptr;
  if (!CallHost(machine, args) || !name.hasName || !IsScriptCell(x, y, layer)) {
    ReportScriptErrorString(machine, "CreatePassive", Arg(args, 0), shown);
    return 0;
  }
  const i32 recordId = GetRecordIdByName(name.text);
  if (recordId == -1) {
    ReportScriptErrorStringIntInt(machine, "CreatePassive - Bad ID", Arg(args, 0), shown, x, y);
    return 0;
  }
  if (!RecordIsOfClass(recordId, kClassPassive)) {
    ReportScriptErrorStringIntInt(machine, "CreatePassive - not passive", Arg(args, 0), shown, x,
                                  y);
    return 0;
  }
  CGeneric* created = CreateObjectFromRecord(recordId, nullptr, 1);
  if (!created) return 0;
  created->PlaceAtCell(x, y, layer, u8(Arg(args, 4) & kPassiveDirections), 1);
  const bool onMap = IsOfClass(created->GetClassId(), kClassMapObject) &&
                     static_cast<CMapObject*>(created)->IsInBlockGrid();
  const u32 handle = onMap ? HandOutObject(machine, created) : 0;
  // The map holds a placed object; one that is not placed goes with the creation reference.
  created->Release();
  return handle;
}

// The first artefact of the block's list on the cell and layer of the record (any for -1);
// one unit of work per object passed.
CMapObject* FindArtefact(sandbox::Machine& machine, i32 x, i32 y, i32 layer, i32 recordId) {
  if (!IsCellOnMap(x, y)) return nullptr;
  CMapObject* found = nullptr;
  u64 work = 0;
  WalkTopObjects(BlockIndex(x >> 2, y >> 2), [&](CMapObject& object) {
    ++work;
    if (!IsOfClass(object.GetClassId(), kClassArtefact) || object.position.CellX() != x ||
        object.position.CellY() != y || object.position.Layer() != layer ||
        (recordId != -1 && object.recordId != recordId))
      return false;
    found = &object;
    return true;
  });
  return ChargeNativeCall(machine, work) ? found : nullptr;
}

template <bool WithName>
u32 RemoveArtefactBody(sandbox::Machine& machine, Args args) {
  if (!ChargeNativeCall(machine)) return 0;
  if (!CallHost(machine, args)) {
    ReportScriptError(machine, "RemoveArtefact", 0);
    return 0;
  }
  const i32 x = IntArg(args, 1), y = IntArg(args, 2), layer = IntArg(args, 3);
  i32 recordId = -1;
  if (WithName) {
    const CScriptName name = ReadScriptName(machine, Arg(args, 4));
    if (name.hasName) recordId = GetRecordIdByName(name.text);
    if (name.hasName && recordId == -1)
      ReportScriptErrorString(machine, "RemoveArtefact - bad artefact name ", Arg(args, 0),
                              name.text);
  }
  CObjectRef<CMapObject> artefact(FindArtefact(machine, x, y, layer, recordId));
  if (!artefact.Get()) {
    ReportScriptErrorInt3(machine, "RemoveArtefact - no artefact in point ", Arg(args, 0), x, y,
                          layer);
    return 0;
  }
  artefact->Remove(0, nullptr);
  return 0;
}

constexpr CNamedNative kArtefactNatives[] = {
    {2271, "CreatePassive", &CreatePassiveBody},
    {2272, "RemoveArtefact", &RemoveArtefactBody<true>},
    {2273, "RemoveArtefact", &RemoveArtefactBody<false>},
    {2274, kCreateArtefact2, &CreateArtefactBody<kCreateArtefact2, true>},
    {2275, kCreateArtefact, &CreateArtefactBody<kCreateArtefact, false>},
};

}  // namespace

std::span<const CNamedNative> ArtefactNatives() { return kArtefactNatives; }

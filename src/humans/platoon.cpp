// The platoon's life: creation for a player, its script instance, the stream form, the tick
// and the links it drops.
#include "humans/platoon.h"

#include <memory>
#include <new>

#include "core/archive_stream.h"
#include "core/stream.h"
#include "core/transfer.h"
#include "gamedata/class_ids.h"
#include "gamedata/race_table.h"
#include "gamedata/record_entry.h"
#include "gamedata/record_values.h"
#include "gamedata/worlds.h"
#include "objects/owner_questions.h"
#include "objects/unit_script_catalogue.h"
#include "objects/world_links.h"
#include "players/player.h"
#include "players/record_objects.h"
#include "script/builtin_natives.h"
#include "script/script_code.h"
#include "script/script_code_registry.h"
#include "script/script_instance.h"

namespace {

// Takes a platoon from creation through its ticks to removal, and to and from the stream. Create
// binds it to a player, starts the script and joins the tick list; Tick then begins a waiting
// order, steps the script and removes the platoon once it is inactive and empty. CallScript and
// RunScriptStep count their nesting in scriptCallDepth, which lets DestroyScript put a running
// instance aside in retiredScripts until the outermost call ends. Load must read the fields in the
// order Save writes them.
void TransferOffset(CTransfer& t, CPlatoonMember& member) {
  t.U16(member.offsetX).U16(member.offsetY).U16(member.offsetZ);
  t.U32(member.extraValue).U32(member.value);
}

i32 PlatoonRecordOf(const CPlayer& owner) {
  const CRecordEntry* race = GetRaceRecord(owner.GetRace());
  return race ? i32(race->GetValue(kValueRacePlatoon)) : -1;
}

// Computer players and the others each have their own default platoon script.
CInt4 DefaultPlatoonScript(const CPlayer& owner) {
  u8 key[kUnitScriptKeySize] = {};
  SelectUnitScriptKey(kClassPlatoon, 0, key, owner.GetPlayerKind() != kOwnerComputer);
  return CInt4::FromBytes(key);
}

}  // namespace

void CPlatoonMemberTraits::Construct(CPlatoonMember* member) { new (member) CPlatoonMember(); }

void CPlatoonMemberTraits::Destroy(CPlatoonMember* member) { std::destroy_at(member); }

void CPlatoonMemberTraits::Load(CStream& stream, CPlatoonMember& member) {
  CArchiveStream* archive = AsArchiveStream(stream);
  if (!archive) {
    stream.SetState(kStreamFailed);
    return;
  }
  CObjectBase* read = archive->ReadCountedObject(kClassUnit);
  auto* unit = dynamic_cast<CGeneric*>(read);
  // Attach takes over the reference that was read, so an object of the wrong class has to be
  // released by hand. A null reference passes here; CPlatoon::Load turns it down later.
  if (read && !unit) {
    read->Release();
    stream.SetState(kStreamFailed);
  }
  member.unit.Attach(unit);
  ReadForm(stream, member, TransferOffset);
}

void CPlatoonMemberTraits::Save(CStream& stream, const CPlatoonMember& member) {
  CArchiveStream* archive = AsArchiveStream(stream);
  if (!archive) {
    stream.SetState(kStreamFailed);
    return;
  }
  archive->WriteObjectPtr(member.unit.Get());
  WriteForm(stream, member, TransferOffset);
}

CPlatoon* AsPlatoon(CGeneric* object) {
  return object && IsOfClass(object->GetClassId(), kClassPlatoon) ? dynamic_cast<CPlatoon*>(object)
                                                                 : nullptr;
}

CPlatoon::~CPlatoon() {
  RemoveAllMembers();
  // Names the base version on purpose: the platoon's own ReleaseLinks would destroy the script
  // before it hears function 4 below.
  COwnedObject::ReleaseLinks(0);
  if (script) {
    CallScript(4);
    DestroyScript();
  }
  currentOrder.Release();
  members.RemoveAll();
}

CPlayer* CPlatoon::Owner() const { return dynamic_cast<CPlayer*>(player); }

CLevel* CPlatoon::World() const { return WorldOfOwner(player); }

u32 CPlatoon::OwnerHandle() { return ScriptObjectHandle(ScriptMachine(), this); }

CInt4 CPlatoon::GetScriptId() const {
  return script && script->GetCode() ? script->GetCode()->GetFileId() : CInt4{};
}

u32 CPlatoon::CallScript(u32 function) {
  if (!script) return 0;
  ++scriptCallDepth;
  const u32 answer = script->CallFunction(function);
  EndScriptCall();
  return answer;
}

i32 CPlatoon::RunScriptStep() {
  if (!script) return 0;
  ++scriptCallDepth;
  const i32 answer = script->RunState();
  EndScriptCall();
  return answer;
}

void CPlatoon::DestroyScript() {
  CScriptInstance* ending = script;
  // Cleared before the instance goes, so that a clean-up function calling back into the platoon
  // finds no script to enter.
  script = nullptr;
  if (!ending) return;
  // A script that ends its own platoon is still running: it goes once its call returns.
  if (scriptCallDepth > 0) {
    retiredScripts.push_back(ending);
    return;
  }
  delete ending;  // runs its clean-up function
}

void CPlatoon::EndScriptCall() {
  // Only the outermost call frees: at depth 2 this leaves 1 and returns. Each instance leaves the
  // list before its delete, since its clean-up may come back here.
  if (--scriptCallDepth > 0) return;
  while (!retiredScripts.empty()) {
    CScriptInstance* ending = retiredScripts.back();
    retiredScripts.pop_back();
    delete ending;
  }
}

bool CPlatoon::Create(CPlayer& owner, i32 mode, const CInt4& scriptId) {
  if (!COwnedObject::InitFromRecord(PlatoonRecordOf(owner))) return false;
  platoonFlags = mode != 0 ? kPlatoonScriptedSecondMode : kPlatoonScripted;
  Register();
  SetPlayer(&owner);
  // A script of another class would answer the platoon's calls with a unit's routines.
  const bool fits = scriptId != CInt4{} && IsUnitScriptForObject(this, scriptId);
  const CInt4 id = fits ? scriptId : DefaultPlatoonScript(owner);
  CScriptCode* code = GetScriptCodeById(id);
  // Without script code the platoon is still created and ticked, only with no script to step.
  if (code) {
    script = CScriptInstance::Create(code, OwnerHandle());
    // Function 3 runs before the platoon joins the tick list, so it precedes the first step.
    CallScript(3);
  }
  owner.AddToTickList(this);
  if (code) code->Release();
  return true;
}

void CPlatoon::ReleaseLinks(i32 reason) {
  DestroyScript();
  COwnedObject::ReleaseLinks(reason);
}

void CPlatoon::ReleaseLinksToWorld(CLevel* world) {
  COwnedObject::ReleaseLinksToWorld(world);
  for (i32 i = 0; i < members.GetSize();) {
    CGeneric* unit = members[i].unit.Get();
    if (BelongsToWorld(unit, world))
      RemoveMember(AsOwnedObject(unit));  // the next member moved into place i
    else
      ++i;
  }
  if (currentOrder && BelongsToWorld(currentOrder->GetTarget(), world)) currentOrder.Release();
  // Called last, when the members and the order of that world are already gone.
  CallScript(4);
}

i32 CPlatoon::Tick(u32 tickFlags) {
  (void)tickFlags;
  if (pendingOrder) {
    CRefPtr<COrder> order(pendingOrder.Get());
    // Emptied before BeginOrder, so an order that arrives meanwhile is not wiped; the local
    // reference keeps this one alive.
    pendingOrder.Reset(nullptr);
    BeginOrder(order.Get());
  }
  if (!members.IsEmpty() && script) RunScriptStep();
  if (flags & kFlagActive) return 1;
  RemoveAllMembers();
  // Members that are still there keep the platoon in the tick list, and the next tick tries again.
  if (!members.IsEmpty()) return 1;
  Remove(0, nullptr);
  return 0;
}

void CPlatoon::Dispose() {
  RemoveAllMembers();
  if (members.IsEmpty()) Remove(0, nullptr);
  // If members were left, the cleared flag makes Tick finish the removal.
  flags &= ~kFlagActive;
}

bool CPlatoon::Save(CStream& stream) {
  if (!COwnedObject::Save(stream)) return false;
  CScriptInstance::Save(stream, script);
  if (!stream.IsGood()) return false;
  CWritingTransfer transfer(stream);
  transfer.Nested(members).U32(leaderIndex).Ref(currentOrder, kClassOrder).U32(platoonFlags);
  return true;
}

bool CPlatoon::Load(CStream& stream) {
  if (!COwnedObject::Load(stream)) return false;
  CScriptInstance* loaded = nullptr;
  // Loaded into a local first: a failure here leaves the present script in place.
  if (!CScriptInstance::LoadWhole(stream, loaded, OwnerHandle())) return false;
  DestroyScript();
  script = loaded;
  CReadingTransfer transfer(stream);
  transfer.Nested(members);
  bool sound = stream.IsGood();
  for (const CPlatoonMember& member : members)
    sound = sound && member.unit && IsOfClass(member.unit->GetClassId(), kClassUnit);
  // One missing or foreign member empties the whole list. Reading goes on and the answer stays
  // true, so the caller learns of it from the stream state.
  if (!sound) {
    members.RemoveAll();
    stream.SetState(kStreamFailed);
  }
  transfer.U32(leaderIndex).Ref(currentOrder, kClassOrder).U32(platoonFlags);
  if (leaderIndex < -1 || leaderIndex >= members.GetSize()) leaderIndex = members.IsEmpty() ? -1 : 0;
  return true;
}

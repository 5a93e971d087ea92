// Bodies of the human natives. Each checks that its receiver is a human, meters its work and
// answers 0 for anything else.
#include "humans/human_natives.h"

#include <array>
#include <span>

#include "core/strings.h"
#include "script/builtin_natives.h"
#include "script/native_slots.h"
#include "sandbox/machine.h"
#include "humans/human.h"

namespace {

// Names longer than this are cut: the text lies in guest memory.
constexpr u32 kMaxNameText = 256;
// Lets scripts mark and name a human and ask for its unit. The first argument is the human's
// handle, which Receiver turns into an object before a body does its work. One table ties each
// body to its slot, and both installing and uninstalling walk it, so a new native needs only a new
// row.
constexpr u64 kNativeWork = 8;

// The work is charged before the arguments are looked at, so a call with a bad handle costs as
// much as a good one. Null covers a refused charge, a missing or zero handle and an object that is
// no human.
CHuman* Receiver(sandbox::Machine& machine, std::span<const u32> args) {
  if (!machine.ChargeBudget(kNativeWork) || args.empty() || args[0] == 0) return nullptr;
  CObjectBase* object = ResolveScriptObject(machine, args[0]);
  return object ? AsRealHuman(dynamic_cast<CGeneric*>(object)) : nullptr;
}

bool IsLive(const CGeneric* object) { return object && (object->flags & kFlagActive); }

// The owner object while it is alive, else the transport carrying the human while it is.
CGeneric* UnitOf(CHuman& human) {
  if (IsLive(human.ownerObject)) return human.ownerObject;
  return IsLive(human.GetCarrier()) ? human.GetCarrier() : nullptr;
}

u32 SetHumanMarked(sandbox::Machine& machine, std::span<const u32> args) {
  CHuman* human = Receiver(machine, args);
  if (!human) return 0;
  if (args.size() > 1 && args[1])
    human->markerByte |= kHumanMarked;
  else
    human->markerByte &= u8(~kHumanMarked);
  // The setters answer 0 on success too, so a script cannot tell from the result whether the
  // change was made.
  return 0;
}

u32 SetHumanName(sandbox::Machine& machine, std::span<const u32> args) {
  CHuman* human = Receiver(machine, args);
  if (!human || args.size() < 2 || args[1] == 0) return 0;
  char text[kMaxNameText] = {};
  // A failed read leaves the old name in place.
  if (!machine.ReadText(args[1], text, sizeof(text))) return 0;
  human->name = CNarrowString(text).ToWide();
  return 0;
}

u32 GetHumanUnit(sandbox::Machine& machine, std::span<const u32> args) {
  CHuman* human = Receiver(machine, args);
  CGeneric* unit = human ? UnitOf(*human) : nullptr;
  // Handle 0 tells the script that the human has no live unit.
  return unit ? ScriptObjectHandle(machine, unit) : 0;
}

u32 IsHumanInUnit(sandbox::Machine& machine, std::span<const u32> args) {
  CHuman* human = Receiver(machine, args);
  return human && UnitOf(*human) ? 1 : 0;
}

struct CHumanNative {
  i32 index;
  const char* name;
  NativeBody body;
};

constexpr CHumanNative kHumanNatives[] = {
    {543, "SetHumanMarked", &SetHumanMarked},
    {544, "SetHumanName", &SetHumanName},
    {545, "GetHumanUnit", &GetHumanUnit},
    {546, "IsHumanInUnit", &IsHumanInUnit},
};

}  // namespace

bool InstallHumanNatives() {
  bool ok = true;
  // The install call stands left of && so that every row is tried even after an earlier one
  // failed.
  for (const CHumanNative& native : kHumanNatives)
    ok = InstallNamedNative(native.index, native.name, native.body) && ok;
  return ok;
}

void UninstallHumanNatives() {
  // Sized from the table, so the two cannot drift apart when rows are added.
  std::array<NativeBody, std::size(kHumanNatives)> bodies{};
  for (std::size_t i = 0; i < bodies.size(); ++i) bodies[i] = kHumanNatives[i].body;
  RestoreStandIns(bodies);
}

// Bodies of the runtime's own natives and their installation at the indices the binding
// order gives them.
#include "script/builtin_natives.h"

#include <cmath>
#include <cstdio>
#include <cstring>

#include "core/archive_stream.h"
#include "core/base_objects.h"
#include "core/random.h"
#include "core/stream.h"
#include "script/native_arguments.h"
#include "script/native_descriptor.h"
#include "script/native_slots.h"
#include "script/native_table.h"
#include "script/player_values.h"
#include "sandbox/handle_table.h"
#include "sandbox/machine.h"
#include "script/script_arrays.h"

namespace {

// Positions in the native table. Each is installed together with its name, so an index and its
// name must be changed as a pair.
constexpr i32 kSqrtIndex = 0;
constexpr i32 kRandIndex = 7;
constexpr i32 kSerializeIntIndex = 8;
constexpr i32 kDebugTraceIndex = 9;
constexpr i32 kPrintIntIndex = 10;
constexpr i32 kPrintStringIndex = 12;
constexpr i32 kSerializePlayerValueIndex = 1356;
// The shared empty body of the root, PlayerScript, MissionScript and CampaignScript blocks.
constexpr i32 kDoNothing1Indices[] = {11, 13, 1357, 1358, 2317, 2495};
constexpr i32 kDoNothing2Indices[] = {1265, 1268, 1270, 1271, 1272, 1273, 1274, 1276, 1277};
constexpr i32 kDoNothing4Indices[] = {1278, 1279};
// Longer script texts are cut: the text comes from guest memory the script controls.
constexpr u32 kMaxPrintedText = 1024;

// Set by InstallBuiltinNatives and cleared by UninstallBuiltinNatives. It is a function, not a
// stream, so that each native call asks for the stream in use at that moment.
ScriptStreamSource streamSource = nullptr;

bool Reading(const CStream& stream) { return (stream.GetMode() & kModeRead) != 0; }

u32 PrintStringBody(sandbox::Machine& machine, std::span<const u32> args) {
  char text[kMaxPrintedText];
  machine.ReadText(Arg(args, 0), text, sizeof(text));
  machine.Report(text);
  return 0;
}

u32 PrintIntBody(sandbox::Machine& machine, std::span<const u32> args) {
  // The longest text, "-2147483648", needs 12 bytes with its terminator.
  char text[16];
  std::snprintf(text, sizeof(text), "%d", i32(Arg(args, 0)));
  machine.Report(text);
  return 0;
}

// Silent: the words of its arguments are popped by the call, and the answer is 0.
u32 DoNothingBody(sandbox::Machine&, std::span<const u32>) { return 0; }

u32 RandBody(sandbox::Machine&, std::span<const u32> args) {
  return u32(ScriptRand(i32(Arg(args, 0))));
}

u32 SqrtBody(sandbox::Machine&, std::span<const u32> args) {
  return u32(ScriptSqrt(i32(Arg(args, 0))));
}

// Arrays are owned by the variables that hold them and change hands only through the array
// natives, so the class reference natives leave them alone.
CObjectBase* CountedObject(sandbox::Machine& machine, u32 handle) {
  CObjectBase* object = ResolveScriptObject(machine, handle);
  return dynamic_cast<CScriptArray*>(object) ? nullptr : object;
}

u32 AddReferenceBody(sandbox::Machine& machine, std::span<const u32> args) {
  // The result is ignored: a null, stale or array handle adds nothing, and the script gets 0
  // either way.
  TakeScriptReference(machine, CountedObject(machine, Arg(args, 0)));
  return 0;
}

u32 ReleaseReferenceBody(sandbox::Machine& machine, std::span<const u32> args) {
  ReleaseScriptReference(machine, CountedObject(machine, Arg(args, 0)));
  return 0;
}

u32 SerializeIntBody(sandbox::Machine& machine, std::span<const u32> args) {
  CArchiveStream* stream = BuiltinScriptStream();
  // The argument is the guest address of the variable, not its value, so one native can serve both
  // save and load.
  const u32 variable = Arg(args, 0);
  if (!stream) return 0;
  if (Reading(*stream)) {
    u32 value = 0;
    stream->ReadU32(value);
    // After a failed read the variable keeps its old value.
    if (stream->IsGood()) machine.Memory().Write32(variable, value);
  } else {
    u32 value = 0;
    machine.Memory().Read32(variable, value);
    // One word is written whether or not the variable could be read, which keeps the save in step
    // with the one word that loading takes.
    stream->WriteU32(value);
  }
  return 0;
}

// The saved count covers the variable's reference; a save whose count does not (a forged
// one) fails, so the script can never give back more than the object counts.
u32 ReadHeldHandle(sandbox::Machine& machine, CArchiveStream& stream) {
  CObjectBase* object = stream.ReadCountedObject(0);
  // The count read from the save already includes this reference, so it is adopted without an
  // AddRef; adding one here would leave the object with a reference that nobody gives back.
  if (object && !AdoptScriptReference(machine, object)) {
    stream.SetState(kStreamFailed);
    return 0;
  }
  return ScriptObjectHandle(machine, object);
}

// On load, the variable's old reference is given back and replaced by the one in the stream. On
// save, the object is written and no count changes.
u32 SerializeReferenceBody(sandbox::Machine& machine, std::span<const u32> args) {
  CArchiveStream* stream = BuiltinScriptStream();
  const u32 variable = Arg(args, 0);
  if (!stream) return 0;
  u32 held = 0;
  const bool readable = machine.Memory().Read32(variable, held);
  if (Reading(*stream)) {
    // The variable is cleared before its reference is given back, so no later failure can leave it
    // naming an object it no longer holds. The write also shows that the variable can be written
    // before anything is released or read.
    if (!readable || !machine.Memory().Write32(variable, 0)) {
      stream->SetState(kStreamFailed);  // the reference cannot be read into anything
      return 0;
    }
    ReleaseScriptReference(machine, CountedObject(machine, held));
    // The release above can itself fail the stream, when it would drop an object's last reference
    // during a load. The variable then stays 0.
    if (!stream->IsGood()) return 0;
    const u32 handle = ReadHeldHandle(machine, *stream);
    machine.Memory().Write32(variable, handle);
  } else {
    // An unreadable variable, a stale handle and an array are all saved as null.
    stream->WriteObjectPtr(readable ? CountedObject(machine, held) : nullptr);
  }
  return 0;
}

bool IsPlayerValueRead(const CSerializable* value) {
  return scriptPlayerValues->IsPlayerValue(value);
}

// Players are not counted: the variable takes no reference and gives none back. On load
// anything but a player value reads as null and fails the stream.
u32 SerializePlayerValueBody(sandbox::Machine& machine, std::span<const u32> args) {
  CArchiveStream* stream = BuiltinScriptStream();
  const u32 variable = Arg(args, 0);
  if (!stream) return 0;
  if (Reading(*stream)) {
    CSerializable* value = nullptr;
    stream->ReadObjectRef(value, 0, &IsPlayerValueRead);
    // The object is registered to get a handle, but no script reference is taken in the table.
    machine.Memory().Write32(variable, value ? machine.Handles().Register(value) : 0);
  } else {
    u32 held = 0;
    machine.Memory().Read32(variable, held);
    auto* value = static_cast<CSerializable*>(held ? machine.Handles().Resolve(held) : nullptr);
    // Anything but a player value is saved as null, since the load would refuse it.
    stream->WriteObjectRef(value && scriptPlayerValues->IsPlayerValue(value) ? value : nullptr);
  }
  return 0;
}

}  // namespace

CArchiveStream* BuiltinScriptStream() {
  // Null also results when the current stream is not an archive stream, so the natives that
  // serialise do nothing there.
  CStream* stream = streamSource ? streamSource() : nullptr;
  return stream ? AsArchiveStream(*stream) : nullptr;
}

CObjectBase* ResolveScriptObject(sandbox::Machine& machine, u32 handle) {
  void* entry = machine.Handles().Resolve(handle);
  // The table stores untyped pointers made from CSerializable*, so they must be cast back to
  // exactly that type first. Only then can the dynamic cast find the CObjectBase and adjust the
  // address.
  return entry ? dynamic_cast<CObjectBase*>(static_cast<CSerializable*>(entry)) : nullptr;
}

u32 ScriptObjectHandle(sandbox::Machine& machine, CObjectBase* object) {
  return machine.Handles().Register(static_cast<CSerializable*>(object));
}

bool TakeScriptReference(sandbox::Machine& machine, CObjectBase* object) {
  // The table records the reference first, and the object's count rises only if that worked. The
  // two stay equal in step, so ReleaseScriptReference can lower both.
  if (!object || !machine.Handles().TakeReference(ScriptObjectHandle(machine, object))) return false;
  object->AddRef();
  return true;
}

bool AdoptScriptReference(sandbox::Machine& machine, CObjectBase* object) {
  const u32 handle = ScriptObjectHandle(machine, object);
  if (!handle || !SavedCountCoversOneMore(*object, machine.Handles().HeldReferences(handle))) {
    return false;
  }
  // There is no AddRef, unlike in TakeScriptReference: only the table learns that a reference the
  // object already counts is the script's.
  return machine.Handles().TakeReference(handle);
}

bool SavedCountCoversOneMore(const CObjectBase& object, u64 held) {
  const u64 count = object.GetRefCount();
  // With 2 references held, a count of 3 covers one more and a count of 2 does not.
  return count < (u64(1) << 31) && count > held;
}

void ReleaseScriptReference(sandbox::Machine& machine, CObjectBase* object) {
  sandbox::HandleTable& handles = machine.Handles();
  // Find is used, not Register, so that releasing an object the table does not know adds no entry
  // for it.
  const u32 handle = object ? handles.Find(static_cast<CSerializable*>(object)) : 0;
  // A null object arrives here as handle 0, and this return is what keeps it from the dereference
  // below; ScriptReferences has to answer 0 for that handle. It also ends the call for an object
  // of which the script holds nothing.
  if (handles.ScriptReferences(handle) == 0) return;
  CArchiveStream* stream = BuiltinScriptStream();
  // This test runs before either count is lowered, so a refused release leaves the table and the
  // object as they were.
  if (object->GetRefCount() <= 1 && stream && Reading(*stream)) {
    stream->SetState(kStreamFailed);
    return;
  }
  handles.GiveBackReference(handle);
  if (object->Release() == 0) handles.Unregister(static_cast<CSerializable*>(object));
}

i32 ScriptRand(i32 n) {
  // Without this, n = 0 would divide by zero and a negative n would become a huge modulus. No
  // number is drawn in this case, so the state of the generator does not move.
  if (n < 1) return 0;
  // A draw of 20 with n = 6 gives 2.
  return i32(RandomDraw(kRandomGame) % u32(n));
}

i32 ScriptSqrt(i32 n) {
  // The root of a negative number is NaN, whose conversion to an integer is undefined.
  if (n < 0) return 0;
  // A double holds each i32 exactly and the cast cuts the fraction: 49 gives 7 and 10 gives 3.
  return i32(std::sqrt(double(n)));
}

bool InstallBuiltinNatives(ScriptStreamSource currentStream) {
  streamSource = currentStream;
  // The first failure ends this chain and skips its remaining rows. The loops below call first and
  // combine afterwards, so they try each of their rows even when ok is already false. Nothing is
  // rolled back on failure.
  bool ok = InstallNamedNative(kSqrtIndex, "Sqrt", &SqrtBody) &&
            InstallNamedNative(kRandIndex, "Rand", &RandBody) &&
            InstallNamedNative(kSerializeIntIndex, "SerializeInt", &SerializeIntBody) &&
            InstallNamedNative(kDebugTraceIndex, "DebugTrace", &DoNothingBody) &&
            InstallNamedNative(kPrintIntIndex, "PrintInt", &PrintIntBody) &&
            InstallNamedNative(kPrintStringIndex, "PrintString", &PrintStringBody) &&
            InstallNamedNative(kSerializePlayerValueIndex, "SerializePlayerValue",
                               &SerializePlayerValueBody);
  for (i32 index : kDoNothing1Indices) {
    ok = InstallNamedNative(index, "DoNothing1", &DoNothingBody) && ok;
  }
  for (i32 index : kDoNothing2Indices) ok = InstallNamedNative(index, "DoNothing2", &DoNothingBody) && ok;
  for (i32 index : kDoNothing4Indices) ok = InstallNamedNative(index, "DoNothing4", &DoNothingBody) && ok;
  const std::span<const NativeRow> rows = NativeRows();
  for (const NativeRow& row : rows) {
    // Rows of the array types and beyond are left alone here; InstallScriptArrayNatives handles
    // the arrays.
    if (row.owner >= ScriptTypeId::kIntArray) continue;
    NativeBody body = nullptr;
    // These natives occur once for each counted class, so they are found by name and not by a
    // fixed index.
    if (std::strcmp(row.name, "AddReference") == 0) body = &AddReferenceBody;
    if (std::strcmp(row.name, "ReleaseReference") == 0) body = &ReleaseReferenceBody;
    if (std::strcmp(row.name, "SerializeReference") == 0) body = &SerializeReferenceBody;
    if (body) ok = SetNativeBody(row.index, body) && ok;
  }
  // The array natives come first in the expression so that they are installed even after an
  // earlier failure.
  return InstallScriptArrayNatives() && ok;
}

void UninstallBuiltinNatives() {
  // Restoring goes by body, not by index, so DoNothingBody stands once for DebugTrace and all the
  // DoNothing rows. A body added to InstallBuiltinNatives must be added here too, or it would stay
  // in the table.
  constexpr NativeBody kOwn[] = {
      &SqrtBody, &RandBody, &SerializeIntBody, &PrintIntBody, &PrintStringBody,
      &SerializePlayerValueBody, &AddReferenceBody, &ReleaseReferenceBody,
      &SerializeReferenceBody, &DoNothingBody,
  };
  RestoreStandIns(kOwn);
  UninstallScriptArrayNatives();
  streamSource = nullptr;
}

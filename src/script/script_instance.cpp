// Script instances: records in the script machine's guest memory, calls into the class's
// entries, the state machine, and their part of a saved game.
#include "script/script_instance.h"

#include <map>
#include <new>

#include "core/archive_stream.h"
#include "core/stream.h"
#include "sandbox/machine.h"
#include "script/script_code.h"
#include "script/script_stream.h"
#include "script/script_text_keys.h"

namespace {

// Ties each host-side instance to a record in guest memory and runs the class's routines on it.
// Create and Load both start from Allocate, which maps the record and lists the instance by its
// data address, then attach the class and take a reference to it. Every routine call passes
// through Call, which puts the data address first and charges host memory to the instance's
// account. Function 0 runs at destruction, and function 1 serves both saving and loading.
constexpr u32 kOwnerOffset = 0;
constexpr u32 kWaitOffset = 4;
// The last header word, ending at byte 12 where the data starts: a record at 0x1000 has its data
// at 0x100C.
constexpr u32 kCodeOffset = 8;
constexpr u32 kInitialWord1 = 200;

// Looked up by address only, never walked.
std::map<u32, CScriptInstance*>& InstancesByData() {
  static std::map<u32, CScriptInstance*> instances;
  return instances;
}

// Numbers, not addresses: a record's address is reused, and what a gone instance's arrays
// still hold must not count against the next one there.
u32 NextHostMemoryAccount() {
  static u32 last = 0;
  // After 0xFFFFFFFF the counter wraps to 0, which is skipped, so an instance's account is never
  // 0.
  if (++last == 0) last = 1;
  return last;
}

}  // namespace

// The result has no class yet; the caller must attach one. The size may come straight from a saved
// game, so it is checked before the header bytes are added to it.
CScriptInstance* CScriptInstance::Allocate(u32 size) {
  if (size < kMinInstanceDataSize || size > kMaxInstanceDataSize) return nullptr;
  sandbox::Machine& machine = ScriptMachine();
  const u32 address =
      machine.Memory().Map(kScriptInstanceHeaderBytes + size, sandbox::kRead | sandbox::kWrite);
  if (!address) return nullptr;
  CScriptInstance* inst = new (std::nothrow) CScriptInstance;
  if (!inst) {
    machine.Memory().Unmap(address);
    return nullptr;
  }
  inst->record = address;
  inst->dataSize = size;
  inst->account = NextHostMemoryAccount();
  inst->WriteDataWord(1, kInitialWord1);
  InstancesByData()[inst->DataAddress()] = inst;
  return inst;
}

CScriptInstance* CScriptInstance::Create(CScriptCode* code, u32 owner) {
  if (!code) return nullptr;
  CScriptInstance* inst = Allocate(code->GetInstanceDataSize());
  if (!inst) return nullptr;
  // The instance holds a reference of its own; the one the caller has stays the caller's to
  // release.
  code->AddRef();
  inst->code = code;
  inst->WriteHeader(kCodeOffset, code->GetHandle());
  inst->SetOwner(owner);
  return inst;
}

CScriptInstance::~CScriptInstance() {
  // Function 0 needs the record, the address lookup and the class all still in place, so it runs
  // before anything is taken down. An instance whose class could not be read has no code and skips
  // this step.
  if (code) {
    CallFunction(0);
    code->Release();
    code = nullptr;
  }
  InstancesByData().erase(DataAddress());
  ForgetScriptTextKeys(ScriptMachine(), account);
  ScriptMachine().Memory().Unmap(record);
}

CScriptInstance* CScriptInstance::FromDataAddress(u32 dataAddress) {
  auto& instances = InstancesByData();
  auto found = instances.find(dataAddress);
  return found == instances.end() ? nullptr : found->second;
}

u32 CScriptInstance::ReadHeader(u32 offset) const {
  u32 value = 0;
  ScriptMachine().Memory().HostRead(record + offset, &value, 4);
  return value;
}

void CScriptInstance::WriteHeader(u32 offset, u32 value) {
  ScriptMachine().Memory().Write32(record + offset, value);
}

u32 CScriptInstance::GetOwner() const { return ReadHeader(kOwnerOffset); }
void CScriptInstance::SetOwner(u32 owner) { WriteHeader(kOwnerOffset, owner); }
i32 CScriptInstance::GetWaitCounter() const { return i32(ReadHeader(kWaitOffset)); }
void CScriptInstance::SetWaitCounter(i32 value) { WriteHeader(kWaitOffset, u32(value)); }

u32 CScriptInstance::ReadDataWord(u32 i) const {
  // Widening to 64 bits keeps a huge index from wrapping: 0x40000000 * 4 is 0 in 32 bits and would
  // pass as word 0. With 8 bytes of data only words 0 and 1 pass.
  u32 value = 0;
  if (u64(i) * 4 + 4 <= dataSize) ScriptMachine().Memory().Read32(DataAddress() + i * 4, value);
  return value;
}

void CScriptInstance::WriteDataWord(u32 i, u32 value) {
  if (u64(i) * 4 + 4 <= dataSize) ScriptMachine().Memory().Write32(DataAddress() + i * 4, value);
}

u32 CScriptInstance::Call(u32 entry, const u32* args, u32 count) {
  if (entry == 0) return 0;
  // Room for the data address and six arguments, the most that the callers here pass; a longer
  // call needs a larger array.
  u32 words[7] = {DataAddress()};
  for (u32 i = 0; i < count; ++i) words[i + 1] = args[i];
  sandbox::HostMemoryAccountScope charged(ScriptMachine(), account);
  return ScriptMachine().Call(entry, std::span<const u32>(words, count + 1));
}

u32 CScriptInstance::CallFunction(u32 n) { return Call(code ? code->GetFunction(n) : 0, nullptr, 0); }

u32 CScriptInstance::CallFunction1(u32 n, u32 a) {
  const u32 args[] = {a};
  return Call(code ? code->GetFunction(n) : 0, args, 1);
}

u32 CScriptInstance::CallFunction3(u32 n, u32 a, u32 b, u32 c) {
  const u32 args[] = {a, b, c};
  return Call(code ? code->GetFunction(n) : 0, args, 3);
}

u32 CScriptInstance::CallFunction4(u32 n, u32 a, u32 b, u32 c, u32 d) {
  const u32 args[] = {a, b, c, d};
  return Call(code ? code->GetFunction(n) : 0, args, 4);
}

u32 CScriptInstance::CallFunction5(u32 n, u32 a, u32 b, u32 c, u32 d, u32 e) {
  const u32 args[] = {a, b, c, d, e};
  return Call(code ? code->GetFunction(n) : 0, args, 5);
}

u32 CScriptInstance::CallFunction6(u32 n, u32 a, u32 b, u32 c, u32 d, u32 e, u32 f) {
  const u32 args[] = {a, b, c, d, e, f};
  return Call(code ? code->GetFunction(n) : 0, args, 6);
}

u32 CScriptInstance::CallEvent(u32 n) { return Call(code ? code->GetEvent(n) : 0, nullptr, 0); }

u32 CScriptInstance::CallEvent1(u32 n, u32 a) {
  const u32 args[] = {a};
  return Call(code ? code->GetEvent(n) : 0, args, 1);
}

u32 CScriptInstance::CallEvent2(u32 n, u32 a, u32 b) {
  const u32 args[] = {a, b};
  return Call(code ? code->GetEvent(n) : 0, args, 2);
}

u32 CScriptInstance::CallEvent3(u32 n, u32 a, u32 b, u32 c) {
  const u32 args[] = {a, b, c};
  return Call(code ? code->GetEvent(n) : 0, args, 3);
}

u32 CScriptInstance::CallEvent4(u32 n, u32 a, u32 b, u32 c, u32 d) {
  const u32 args[] = {a, b, c, d};
  return Call(code ? code->GetEvent(n) : 0, args, 4);
}

// A positive counter uses up the step without running the routine. If the routine answers 2, the
// next two steps return 1 and 0, and the third runs it again. An answer of 0 or less runs it on
// the very next step.
i32 CScriptInstance::RunState() {
  i32 wait = GetWaitCounter();
  if (wait > 0) {
    SetWaitCounter(--wait);
    return wait;
  }
  // Data word 0 is read afresh each time, so a state number changed by a routine takes effect at
  // the next run.
  const u32 entry = code ? code->GetState(ReadDataWord(0)) : 0;
  if (entry == 0) return 0;
  const i32 result = i32(Call(entry, nullptr, 0));
  SetWaitCounter(result);
  return result;
}

bool CScriptInstance::Save(CStream& stream, CScriptInstance* inst) {
  if (!inst) {
    stream.WriteU32(0);
    return true;
  }
  // The size precedes the class reference because Load maps the record before it reads the class.
  stream.WriteU32(1).WriteU32(inst->code->GetInstanceDataSize());
  CArchiveStream* archive = AsArchiveStream(stream);
  if (!archive) {
    stream.SetState(kStreamFailed);
    return true;
  }
  archive->WriteObjectRef(inst->code);
  stream.WriteI32(inst->GetWaitCounter());
  CScriptStreamScope scope(stream);
  // The script writes its own variables here, through the stream the scope has made current.
  inst->CallFunction(1);
  return true;
}

bool CScriptInstance::Load(CStream& stream, CScriptInstance*& inst, u32 owner) {
  inst = nullptr;
  u32 presence = 0;
  u32 size = 0;
  stream.ReadU32(presence);
  if (!stream.IsGood() || presence == 0) return true;
  stream.ReadU32(size);
  CArchiveStream* archive = AsArchiveStream(stream);
  if (!stream.IsGood()) return true;
  CScriptInstance* loaded = archive ? Allocate(size) : nullptr;
  if (!loaded) {
    stream.SetState(kStreamFailed);
    return true;
  }
  // A class just restored from the stream has a count of 0, so the AddRef below is what makes this
  // instance its holder.
  CScriptCode* code = ReadObjectAs<CScriptCode>(*archive, kScriptCodeClassId);
  if (!code) {
    stream.SetState(kStreamFailed);
    delete loaded;
    return true;
  }
  code->AddRef();
  loaded->code = code;
  loaded->WriteHeader(kCodeOffset, code->GetHandle());
  i32 wait = 0;
  stream.ReadI32(wait);
  loaded->SetWaitCounter(wait);
  // The owner is not in the saved record; the caller supplies it, and it must be set before
  // function 1 runs.
  loaded->SetOwner(owner);
  // A script reading a stream that already failed would only fill its variables with junk.
  if (stream.IsGood()) {
    CScriptStreamScope scope(stream);
    loaded->CallFunction(1);
  }
  inst = loaded;
  return true;
}

// Load can hand back an instance although the stream failed later, at the wait counter or during
// function 1. Deleting it here still runs function 0, as its class is already attached.
bool CScriptInstance::LoadWhole(CStream& stream, CScriptInstance*& inst, u32 owner) {
  Load(stream, inst, owner);
  if (stream.IsGood()) return true;
  delete inst;
  inst = nullptr;
  return false;
}

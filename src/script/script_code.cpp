// Script classes: loading from the file system, linking into the script machine, the
// persistent form, and the machine they all live in.
#include "script/script_code.h"

#include <new>

#include "core/class_registry.h"
#include "core/stream.h"
#include "core/virtual_file.h"
#include "script/native_descriptor.h"
#include "script/native_slots.h"
#include "sandbox/machine.h"
#include "script/script_code_registry.h"
#include "script/script_linker.h"

namespace {

sandbox::Limits MachineLimits() {
  sandbox::Limits limits;
  // Every scripted object of a game keeps its instance record in here.
  limits.memoryCap = 256u << 20;
  return limits;
}

// Never destroyed: classes and instances that outlive static destruction still unmap into it.
sandbox::Machine* machine = nullptr;
bool nativesBound = false;
u32 liveClasses = 0;

u32 AtLeastOne(i32 size) { return size > 0 ? u32(size) : 1; }

}  // namespace

sandbox::Machine& ScriptMachine() {
  if (!machine) machine = new sandbox::Machine(MachineLimits());
  if (!nativesBound && !machine->Running()) nativesBound = BindNativeTable(*machine);
  return *machine;
}

void ForgetScriptHandle(const CSerializable* object) {
  if (machine && object) machine->Handles().Unregister(const_cast<CSerializable*>(object));
}

bool BindScriptNatives() {
  sandbox::Machine& m = ScriptMachine();
  if (m.Running()) return false;
  nativesBound = BindNativeTable(m);
  return nativesBound;
}

CScriptCode::CScriptCode() { ++liveClasses; }

CScriptCode::~CScriptCode() {
  // The archive stream may delete a class it loaded when a later object fails.
  UnregisterScriptCode(this);
  Unmap();
  --liveClasses;
}

u32 CScriptCode::LiveCount() { return liveClasses; }

void CScriptCode::Unmap() {
  if (!machine) return;
  if (codeBase) machine->Memory().Unmap(codeBase);
  if (dataBase) machine->Memory().Unmap(dataBase);
  if (handle) machine->Handles().Unregister(static_cast<CSerializable*>(this));
  codeBase = dataBase = handle = 0;
}

i32 CScriptCode::Release() {
  if (--refCount > 0) return refCount;
  UnregisterScriptCode(this);
  delete this;
  return 0;
}

bool CScriptCode::LoadFile(const CInt4& id) {
  u8 bytes[16];
  id.ToBytes(bytes);
  CVirtualFile file(bytes, kModeRead);
  const bool ok = file.IsOpen() && file.GetState() == kStreamGood && ReadFile(file);
  file.Close();
  return ok;
}

bool CScriptCode::CheckHeader(const CInt4& id) {
  u8 bytes[16];
  id.ToBytes(bytes);
  CVirtualFile file(bytes, kModeRead);
  u32 magic = 0;
  u32 version = 0;
  if (file.IsOpen() && file.GetState() == kStreamGood) file.ReadU32(magic).ReadU32(version);
  const bool ok = file.GetState() == kStreamGood && magic == kScriptFileMagic &&
                  version == kScriptFileVersion;
  file.Close();
  return ok;
}

bool CScriptCode::IsValidFile(const char* name) { return CheckHeader(ScriptFileIdOf(name)); }

bool CScriptCode::Link() {
  if (codeBase) {
    Unmap();
    CopyFrom(pristine);
  }
  pristine.CopyFrom(*this);
  if (!CheckScriptImage(*this, u32(NativeTable.GetSize()))) return false;
  sandbox::Machine& m = ScriptMachine();
  // Bodies installed since the machine last took the table become callable from here on.
  if (!m.Running()) nativesBound = BindNativeTable(m) || nativesBound;
  codeBase = m.Memory().Map(AtLeastOne(codeImage.GetSize()), sandbox::kRead | sandbox::kExecute);
  dataBase = m.Memory().Map(AtLeastOne(dataImage.GetSize()), sandbox::kRead | sandbox::kWrite);
  if (!codeBase || !dataBase) {
    Unmap();
    return false;
  }
  LinkScriptImage(*this, codeBase, dataBase);
  if (!m.Memory().HostWrite(codeBase, codeImage.begin(), u32(codeImage.GetSize())) ||
      !m.Memory().HostWrite(dataBase, dataImage.begin(), u32(dataImage.GetSize()))) {
    Unmap();
    return false;
  }
  handle = m.Handles().Register(static_cast<CSerializable*>(this));
  return true;
}

u32 CScriptCode::GetFunction(u32 n) const {
  return n < u32(functions.GetSize()) ? functions[i32(n)].code : 0;
}

u32 CScriptCode::GetEvent(u32 n) const { return n < u32(events.GetSize()) ? events[i32(n)] : 0; }

u32 CScriptCode::GetState(u32 n) const { return n < u32(states.GetSize()) ? states[i32(n)] : 0; }

bool CScriptCode::GetFunctionDescriptor(u32 n, u32& dataOffset) const {
  if (GetFunction(n) == 0) return false;
  dataOffset = functions[i32(n)].descriptor;
  return true;
}

bool CScriptCode::Save(CStream& stream) {
  CFlagObject::Save(stream);
  stream.WriteU32(u32(refCount));
  fileId.Save(stream);
  return pristine.Write(stream);
}

bool CScriptCode::Load(CStream& stream) {
  u32 savedCount = 0;
  CFlagObject::Load(stream);
  // Written for the format's sake only: each holder read from the stream counts itself.
  stream.ReadU32(savedCount);
  fileId.Load(stream);
  if (!stream.IsGood() || !ReadFile(stream) || !Link()) {
    stream.SetState(kStreamFailed);
    return false;
  }
  refCount = 0;
  RegisterScriptCode(this);
  return true;
}

void RegisterScriptCodeClass() {
  static CClassRecord record;
  RegisterClassOf<CScriptCode>(record, kScriptCodeClassId);
}

// CScriptCode: one compiled script class, linked into the script machine's guest memory and
// shared by its instances, with the pristine image that saved games carry.
#pragma once

#include "core/base_objects.h"
#include "platform/types.h"
#include "script/ubx_image.h"

namespace sandbox {
class Machine;
}

inline constexpr u32 kScriptCodeClassId = 0x20004;
// Words 0 and 1 of every instance belong to the runtime.
inline constexpr u32 kMinInstanceDataSize = 8;
// Larger instance data, from a file or a saved game, is refused.
inline constexpr u32 kMaxInstanceDataSize = 1u << 20;

// The one machine that holds every class and instance; its natives are bound on first use.
sandbox::Machine& ScriptMachine();
// Copies NativeTable's bodies into the machine again, for bodies installed after its first
// use; false while a script runs or when the table is incomplete.
bool BindScriptNatives();
// A destroyed object leaves the machine's handle table, so the handles scripts kept of it
// resolve to null; nothing while no machine exists.
void ForgetScriptHandle(const CSerializable* object);

class CScriptCode : public CScriptImage {
 public:
  CScriptCode();
  ~CScriptCode() override;  // unmaps the code and data from the machine

  u32 GetClassId() const override { return kScriptCodeClassId; }
  // Flags, reference count, file id, pristine image; Load re-links and registers.
  bool Load(CStream& stream) override;
  bool Save(CStream& stream) override;

  void AddRef() { ++refCount; }
  // At 0 the class leaves the registry (only when the entry still names it) and is deleted.
  i32 Release();
  i32 GetRefCount() const { return refCount; }

  // Reads the file with that id into the working image; false when it cannot be opened.
  bool LoadFile(const CInt4& fileId);
  // Checks the working image, keeps it as the pristine copy and links it into the machine;
  // false (nothing mapped) for an inconsistent image.
  bool Link();

  static bool CheckHeader(const CInt4& fileId);
  static bool IsValidFile(const char* name);

  u32 GetInstanceDataSize() const { return instanceDataSize; }
  // Guest addresses of the entries; 0 for a missing entry or a number beyond the table.
  u32 GetFunction(u32 n) const;
  u32 GetEvent(u32 n) const;
  u32 GetState(u32 n) const;
  // Data-image offset of function n's option-list descriptor; false when n has no body.
  bool GetFunctionDescriptor(u32 n, u32& dataOffset) const;

  const CInt4& GetFileId() const { return fileId; }
  void SetFileId(const CInt4& id) { fileId = id; }
  const CScriptImage& GetPristine() const { return pristine; }
  u32 CodeBase() const { return codeBase; }
  u32 DataBase() const { return dataBase; }
  u32 DataSize() const { return u32(dataImage.GetSize()); }
  // The class's 32-bit handle in the machine, as instance headers hold it.
  u32 GetHandle() const { return handle; }

  static u32 LiveCount();

 private:
  void Unmap();

  i32 refCount = 1;
  CInt4 fileId;
  CScriptImage pristine;
  u32 codeBase = 0;
  u32 dataBase = 0;
  u32 handle = 0;
};

// The class registry record for kScriptCodeClassId; called from the ordered start-up list.
void RegisterScriptCodeClass();

// CScriptInstance: one running copy of a script class. Its record lives in guest memory: the
// owner handle, the wait counter and the class handle, then the data that routines receive.
#pragma once

#include "platform/types.h"

class CScriptCode;
class CStream;

inline constexpr u32 kScriptInstanceHeaderBytes = 12;

class CScriptInstance {
 public:
  // code must not be null; null when the machine has no room for the record.
  static CScriptInstance* Create(CScriptCode* code, u32 owner);
  // Function 0, then the class reference goes and the record is unmapped.
  ~CScriptInstance();
  CScriptInstance(const CScriptInstance&) = delete;
  CScriptInstance& operator=(const CScriptInstance&) = delete;

  // Routine results; 0 when the entry is missing (or the routine faulted).
  u32 CallFunction(u32 n);
  u32 CallFunction1(u32 n, u32 a);
  u32 CallFunction3(u32 n, u32 a, u32 b, u32 c);
  u32 CallFunction4(u32 n, u32 a, u32 b, u32 c, u32 d);
  u32 CallFunction5(u32 n, u32 a, u32 b, u32 c, u32 d, u32 e);
  u32 CallFunction6(u32 n, u32 a, u32 b, u32 c, u32 d, u32 e, u32 f);
  u32 CallEvent(u32 n);
  u32 QueryEvent(u32 n) { return CallEvent(n); }
  u32 CallEvent1(u32 n, u32 a);
  u32 CallEvent2(u32 n, u32 a, u32 b);
  u32 CallEvent3(u32 n, u32 a, u32 b, u32 c);
  u32 CallEvent4(u32 n, u32 a, u32 b, u32 c, u32 d);

  // One step of the state machine: the wait counter, else the routine of state data word 0.
  i32 RunState();
  void SetDataWord1(u32 value) { WriteDataWord(1, value); }

  // Presence, size, class reference, wait counter, then function 1 on CurrentScriptStream.
  // Both answer true; a failure shows in the stream's state. Load gives null for a null or
  // a refused record.
  static bool Save(CStream& stream, CScriptInstance* inst);
  static bool Load(CStream& stream, CScriptInstance*& inst, u32 owner);
  // Load for an owner that takes the script only from a sound stream: false, and nothing
  // left loaded, once the stream failed.
  static bool LoadWhole(CStream& stream, CScriptInstance*& inst, u32 owner);

  CScriptCode* GetCode() const { return code; }
  u32 RecordAddress() const { return record; }
  u32 DataAddress() const { return record + kScriptInstanceHeaderBytes; }
  u32 DataSize() const { return dataSize; }
  // The account its script objects' host memory is charged to, its own among the instances.
  u32 HostMemoryAccount() const { return account; }
  u32 GetOwner() const;
  void SetOwner(u32 owner);
  i32 GetWaitCounter() const;
  void SetWaitCounter(i32 value);
  // Word i of the data; 0 outside it.
  u32 ReadDataWord(u32 i) const;
  void WriteDataWord(u32 i, u32 value);

  // The instance whose data starts at dataAddress, for natives; null for any other address.
  static CScriptInstance* FromDataAddress(u32 dataAddress);

 private:
  CScriptInstance() = default;
  static CScriptInstance* Allocate(u32 dataSize);
  u32 Call(u32 entry, const u32* args, u32 count);
  u32 ReadHeader(u32 offset) const;
  void WriteHeader(u32 offset, u32 value);

  u32 record = 0;
  u32 dataSize = 0;
  CScriptCode* code = nullptr;
  u32 account = 0;  // the machine's host memory account of what its calls make
};

// The object archive stream: its device layer over the inner stream and the reading and
// writing of object references.
#include "core/archive_stream.h"

#include <algorithm>

#include "core/class_registry.h"

CArchiveStream::CArchiveStream(CStream* innerStream) { Attach(innerStream); }

CArchiveStream::~CArchiveStream() {
  if (IsOpen() || inner) Close();
  ownerReleases = false;
  DestroyFailedObjects();
}

bool CArchiveStream::Attach(CStream* innerStream) {
  if (inner || !innerStream) return false;
  inner = innerStream;
  if (!Open(inner->GetMode(), inner->GetBaseOffset(), inner->GetSizeLimit())) return false;
  TakeInnerState();
  return IsGood();
}

bool CArchiveStream::Close() {
  ownerReleases = false;
  DestroyFailedObjects();
  const bool writing = (mode & kModeWrite) != 0;
  const bool closed = CStream::Close();
  writtenSet.clear();
  readTable.clear();
  readMap.clear();
  readTokens.clear();
  nextToken = 1;
  depth = 0;
  if (!inner) return closed;
  inner->ClearDeflateLevel();
  if (writing && !closed) inner->SetState(kStreamFailed);
  const bool innerClosed = inner->Close();
  mode = inner->GetMode();
  state = inner->GetState();
  delete inner;
  inner = nullptr;
  return closed && innerClosed;
}

// Failures of the inner device become ours; a failure of ours is never cleared by it.
void CArchiveStream::TakeInnerState() {
  if (state == kStreamGood) state = inner->GetState();
}

u32 CArchiveStream::ReadBlock(void* data, u32* count, i64 position) {
  if (!inner) {
    *count = 0;
    return kStreamError;
  }
  const u32 result = inner->ReadBlock(data, count, position);
  TakeInnerState();
  return result;
}

u32 CArchiveStream::WriteBlock(const void* data, u32* count, i64 position) {
  if (!inner) {
    *count = 0;
    return kStreamError;
  }
  const u32 result = inner->WriteBlock(data, count, position);
  TakeInnerState();
  return result;
}

u32 CArchiveStream::FlushDevice() {
  if (!inner) return kStreamError;
  const u32 result = inner->FlushDevice();
  TakeInnerState();
  return result;
}

// Every later reference then reads as null before the read map is consulted, so records of
// objects kept after a failed load are never followed.
void CArchiveStream::Fail() { SetState(kStreamFailed); }

bool CArchiveStream::WriteObject(CSerializable* object) {
  if (!object || !WriteClassId(*this, *object)) {
    Fail();
    return false;
  }
  const bool saved = object->Save(*this);
  if (!saved) Fail();
  return saved;
}

bool CArchiveStream::WriteObjectPtr(CSerializable* object) { return WriteObjectRef(object); }

bool CArchiveStream::WriteObjectRef(CSerializable* object) {
  if (!IsGood()) return false;
  if (!object) {
    WriteU32(0);
    return IsGood();
  }
  if (const auto written = writtenSet.find(object); written != writtenSet.end()) {
    WriteU32(written->second);
    return IsGood();
  }
  // Checked before the token goes out, so a reader never meets a token without its class.
  if (FindClassRecord(object->GetClassId()) == nullptr || depth >= kMaxNestedObjects ||
      nextToken == 0) {
    Fail();
    return false;
  }
  const u32 token = nextToken++;
  WriteU32(token);
  // Recorded before the data, so references back to it write only the token.
  writtenSet.emplace(object, token);
  ++depth;
  WriteObject(object);
  --depth;
  return IsGood();
}

bool CArchiveStream::CreateAndLoadObject(u32 token, CSerializable*& object) {
  return CreateAndLoad(token, 0, nullptr, object);
}

bool CArchiveStream::CreateAndLoad(u32 token, u32 expectedClassId, ObjectTypeCheck typeCheck,
                                   CSerializable*& object) {
  object = nullptr;
  if (depth >= kMaxNestedObjects) {
    Fail();
    return false;
  }
  u32 classId = 0;
  ReadU32(classId);
  if (!IsGood() || !ClassIdMatches(classId, expectedClassId)) {
    Fail();
    return false;
  }
  CSerializable* created = CreateObjectByClassId(classId);
  if (!created) {
    Fail();
    return false;
  }
  if (typeCheck && !typeCheck(created)) {
    delete created;
    Fail();
    return false;
  }
  // Recorded before loading, so references back to it resolve to it.
  if (!RecordReadObject(token, created)) {
    delete created;
    Fail();
    return false;
  }
  ++depth;
  const bool loaded = created->Load(*this);
  --depth;
  if (loaded && IsGood()) {
    object = created;
    return true;
  }
  ForgetReadObject(token);
  Fail();
  KeepFailedObject(created);
  if (depth == 0 && !ownerReleases) DestroyFailedObjects();
  return false;
}

void CArchiveStream::SetOwnerReleases(bool on) {
  ownerReleases = on;
  if (on)
    StartWatching();
  else
    StopWatchingWhenIdle();
}

void CArchiveStream::StartWatching() {
  if (watching) return;
  previousWatch = SetDestructionWatch(this);
  watching = true;
}

void CArchiveStream::StopWatchingWhenIdle() {
  if (!watching || ownerReleases || failedObjects.GetSize() > 0) return;
  SetDestructionWatch(previousWatch);
  previousWatch = nullptr;
  watching = false;
}

// Watching starts with the first kept object, so an owner's cascade that destroys one is seen.
void CArchiveStream::KeepFailedObject(CSerializable* object) {
  StartWatching();
  failedObjects.Add(object);
}

void CArchiveStream::OnDestroyed(const CSerializable* object) {
  for (CSerializable*& kept : failedObjects)
    if (kept == object) kept = nullptr;
  if (const auto read = readTokens.find(object); read != readTokens.end()) {
    if (CReadObject* record = FindReadObject(read->second)) *record = CReadObject{nullptr, 0, 0, true};
    readTokens.erase(read);
  }
  if (previousWatch) previousWatch->OnDestroyed(object);
}

// Holders of a failed object were created inside its load and failed before it, so they go
// first. A failed object goes whatever its count, which is pinned first: a damaged file's
// references need not add up (one of its own parts may name it), and a reference its
// destruction releases must not destroy it a second time.
void CArchiveStream::DestroyFailedObjects() {
  for (i32 i = 0; i < failedObjects.GetSize(); ++i) {
    CSerializable* object = failedObjects[i];
    if (!object) continue;
    if (auto* counted = dynamic_cast<CObjectBase*>(object)) counted->AddRef();
    delete object;
  }
  failedObjects.RemoveAll();
  StopWatchingWhenIdle();
}

CArchiveStream::CReadObject* CArchiveStream::FindReadObject(u32 token) {
  if (token - 1 < readTable.size()) {
    CReadObject& record = readTable[token - 1];
    return record.object || record.destroyed ? &record : nullptr;
  }
  const auto read = readMap.find(token);
  return read != readMap.end() ? &read->second : nullptr;
}

bool CArchiveStream::RecordReadObject(u32 token, CSerializable* object) {
  if (FindReadObject(token)) return false;
  if (token - 1 < readTable.size()) {
    readTable[token - 1] = CReadObject{object};
  } else if (token - 1 == readTable.size() && !readMap.contains(token)) {
    readTable.push_back(CReadObject{object});
  } else {
    readMap.emplace(token, CReadObject{object});
  }
  readTokens.insert_or_assign(object, token);
  return true;
}

void CArchiveStream::ForgetReadObject(u32 token) {
  if (const CReadObject* record = FindReadObject(token)) readTokens.erase(record->object);
  if (token - 1 < readTable.size())
    readTable[token - 1] = CReadObject{};
  else
    readMap.erase(token);
}

CSerializable* CArchiveStream::FindOrLoad(u32 token, u32 expectedClassId,
                                          ObjectTypeCheck typeCheck) {
  CSerializable* object = nullptr;
  if (const CReadObject* read = FindReadObject(token)) {
    const CReadObject& record = *read;
    if (record.destroyed) {
      Fail();
      return nullptr;
    }
    if (!ClassIdMatches(record.object->GetClassId(), expectedClassId) ||
        (typeCheck && !typeCheck(record.object))) {
      Fail();
      return nullptr;
    }
    object = record.object;
  } else {
    CreateAndLoad(token, expectedClassId, typeCheck, object);
  }
  return IsGood() ? object : nullptr;
}

bool CArchiveStream::ReadObjectPtr(CSerializable*& object) { return ReadObjectRef(object); }

bool CArchiveStream::ReadObjectRef(CSerializable*& object) {
  return ReadObjectRef(object, 0, nullptr);
}

CObjectBase* CArchiveStream::ReadCountedObject(u32 expectedClassId, ObjectTypeCheck typeCheck) {
  u32 token = 0;
  ReadU32(token);
  if (!IsGood() || token == 0) return nullptr;
  // typeCheck names a class below CObjectBase, so it checks both.
  CSerializable* read =
      FindOrLoad(token, expectedClassId, typeCheck ? typeCheck : &IsObjectOfType<CObjectBase>);
  if (!read) return nullptr;
  CObjectBase* object = static_cast<CObjectBase*>(read);
  CReadObject& record = *FindReadObject(token);
  // The count as saved: a holder that released its count since leaves the object lower, one
  // that added a count of its own higher; either may take one.
  if (record.countedHolders == 0) record.savedCount = object->GetRefCount();
  const u32 count = std::max(record.savedCount, object->GetRefCount());
  if (record.countedHolders >= count) {
    Fail();
    // Saved with no count at all, it has no holder to free it: it goes with the failed read.
    if (object->GetRefCount() == 0 && record.countedHolders == 0) {
      ForgetReadObject(token);
      KeepFailedObject(object);
      if (depth == 0 && !ownerReleases) DestroyFailedObjects();
    }
    return nullptr;
  }
  ++record.countedHolders;
  return object;
}

// The counts no holder took are the saved count less the holders, whatever those holders did
// since: one that gave its count back (a damaged form clearing itself) leaves the object at
// those counts alone, and then nothing is left to free it, so it goes here.
u32 CArchiveStream::SettleReadCounts() {
  u32 lowered = 0;
  const auto settle = [&](CReadObject& record) {
    if (!record.object || record.countedHolders == 0 || record.savedCount <= record.countedHolders)
      return;
    const u32 excess = record.savedCount - record.countedHolders;
    CObjectBase* object = static_cast<CObjectBase*>(record.object);
    record.savedCount = record.countedHolders;
    ++lowered;
    if (object->GetRefCount() > excess) {
      object->refCount -= excess;
      return;
    }
    // No holder keeps it. Its record is dropped first: without a watch nothing else would.
    readTokens.erase(object);
    record = CReadObject{nullptr, 0, 0, true};
    object->refCount = 1;
    object->Release();
  };
  for (CReadObject& record : readTable) settle(record);
  for (auto& [token, record] : readMap) settle(record);
  return lowered;
}

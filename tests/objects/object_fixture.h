// Fixtures of the object tests: counted fake meshes and sound packs behind the object
// services, a parameter set of object records, and archive-stream round trips.
#pragma once

#include "core/random.h"
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "core/archive_stream.h"
#include "core/class_registry.h"
#include "core/memory_stream.h"
#include "gamedata/parameter_fixture.h"
#include "objects/object_services.h"

namespace testing_support {

class FakeResource : public CRefCounted {
 public:
  explicit FakeResource(std::string resourceName, u32 frameCount = 1)
      : name(std::move(resourceName)), frames(frameCount) {}
  std::string name;
  u32 frames;
};

inline std::map<std::string, FakeResource*>& FakeMeshes() {
  static std::map<std::string, FakeResource*> meshes;
  return meshes;
}
inline std::map<i32, FakeResource*>& FakeSoundPacks() {
  static std::map<i32, FakeResource*> packs;
  return packs;
}
inline u32& FakeTick() {
  static u32 tick = 0;
  return tick;
}

// A record of class classId with the mesh names given (empty: no name) and the sound-pack,
// effect and remains values -1.
inline ParRecord MeshRecord(const std::string& name, u32 classId,
                            std::vector<std::string> meshNames) {
  ParRecord record = ObjectRecord(name, classId, 40);
  for (size_t n = 0; n < meshNames.size(); ++n)
    if (!meshNames[n].empty()) SetNameField(record, u32(4 * (n + 1)), meshNames[n]);
  for (u32 value : {10u, 12u, 14u, 16u}) record.fields[value] = Num(0xFFFFFFFF);
  return record;
}

class ObjectTest : public ParameterTest {
 protected:
  ObjectTest() {
    BuildMathTables();
    saved = objectServices;
    objectServices = CObjectServices();
    objectServices.getMesh = [](const char* name) -> CRefCounted* {
      auto found = FakeMeshes().find(name);
      if (found == FakeMeshes().end()) return nullptr;
      found->second->AddRef();
      return found->second;
    };
    objectServices.getMeshFrameCount = [](CRefCounted* mesh) {
      return static_cast<FakeResource*>(mesh)->frames;
    };
    objectServices.getSoundPack = [](i32 id) -> CRefCounted* {
      auto found = FakeSoundPacks().find(id);
      if (found == FakeSoundPacks().end()) return nullptr;
      found->second->AddRef();
      return found->second;
    };
    objectServices.currentTick = [] { return FakeTick(); };
    FakeTick() = 0;
  }
  ~ObjectTest() override {
    objectServices = saved;
    for (auto& [name, mesh] : FakeMeshes()) mesh->Release();
    FakeMeshes().clear();
    for (auto& [id, pack] : FakeSoundPacks()) pack->Release();
    FakeSoundPacks().clear();
  }

  static FakeResource* AddMesh(const std::string& name, u32 frames = 1) {
    FakeResource* mesh = new FakeResource(name, frames);
    FakeMeshes()[name] = mesh;
    return mesh;
  }
  // Loads one group of records as the whole parameter set.
  void LoadRecords(u32 kind, std::vector<ParRecord> records) {
    ParFile file;
    file.groups.push_back(ParGroup{0, kind, std::move(records)});
    ++fileNumber;
    AddFile(fileNumber, file);
    ASSERT_EQ(Load({fileNumber}), 1);
  }

  CObjectServices saved;
  u32 fileNumber = 0;
};

// Writes one object reference into an archive stream and hands back the bytes.
inline std::vector<u8> SaveObject(CSerializable* object) {
  u8* buffer = nullptr;
  u32 size = 0;
  {
    CArchiveStream archive(new CMemoryStream(&buffer, &size, kModeWrite));
    archive.WriteObjectRef(object);
    archive.Close();
  }
  std::vector<u8> bytes(buffer, buffer + size);
  delete[] buffer;
  return bytes;
}

// Reads one object reference of the expected class back; *state gets the stream state.
template <class T>
T* LoadObject(const std::vector<u8>& bytes, u32 expectedClassId, u32* state = nullptr) {
  std::vector<u8> copy = bytes;
  u8* buffer = copy.data();
  u32 size = u32(copy.size());
  CArchiveStream archive(new CMemoryStream(&buffer, &size, kModeRead));
  T* object = ReadObjectAs<T>(archive, expectedClassId);
  if (state) *state = archive.GetState();
  return object;
}

// Registers classes for the lifetime of a test.
class ScopedClasses {
 public:
  template <class T>
  ScopedClasses& Add(u32 classId, ClassFactory factory = &CreateOnHeap<T>) {
    records.push_back(std::make_unique<CClassRecord>());
    FillClassRecord<T>(*records.back(), classId, factory);
    RegisterClass(*records.back());
    return *this;
  }
  ~ScopedClasses() {
    for (auto& record : records) UnregisterClass(*record);
  }

 private:
  std::vector<std::unique_ptr<CClassRecord>> records;
};

}  // namespace testing_support

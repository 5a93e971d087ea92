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
#include <functional>

#include "gamedata/parameter_fixture.h"
#include "gamedata/session_state.h"
#include "gamedata/terrain_queries.h"
#include "objects/object_mesh.h"
#include "objects/object_services.h"
#include "support/scoped_service.h"

namespace testing_support {

// Gives object tests fake meshes, sound packs and service answers. ObjectTest installs one
// FakeObjectServices behind nine services; it finds meshes and packs by key in shared maps and
// answers the rest from hooks or defaults. The maps, the mesh hooks and the tick are static and
// outlive a single test, so ObjectTest resets them around each one. The archive helpers and
// ScopedClasses work without the fixture.
class FakeResource : public CRefCounted {
 public:
  explicit FakeResource(std::string resourceName, u32 frameCount = 1)
      : name(std::move(resourceName)), frames(frameCount) {}
  std::string name;
  u32 frames;
};

class FakeMesh;

// What the fake meshes answer; an empty hook answers as a mesh that tells nothing.
struct FakeMeshHooks {
  std::function<CMeshPoint(const FakeMesh&, i32 point, u8 direction)> point;
  std::function<u32(const FakeMesh&, i32 quadrant)> footprint;
  std::function<u64(const FakeMesh&, i32 quadrant)> corners;
  std::function<void(const FakeMesh&, u16 extents[4], u16* height)> extents;
  std::function<u16(const FakeMesh&)> height;
};
// All fake meshes share this one set of hooks, so a hook that should affect a single mesh has to
// tell it apart by the FakeMesh it receives, for example by name.
inline FakeMeshHooks& MeshHooks() {
  static FakeMeshHooks hooks;
  return hooks;
}

class FakeMesh : public CObjectMesh {
 public:
  explicit FakeMesh(std::string meshName, u32 frameCount = 1)
      : name(std::move(meshName)), frames(frameCount) {}
  u32 GetFrameCount() const override { return frames; }
  CMeshPoint GetPoint(i32 point, u8 direction) const override {
    // The fallback names the base class explicitly; a plain virtual call would come back to this
    // override and recurse without end.
    return MeshHooks().point ? MeshHooks().point(*this, point, direction)
                             : CObjectMesh::GetPoint(point, direction);
  }
  u32 GetFootprintCode(i32 quadrant) const override {
    return MeshHooks().footprint ? MeshHooks().footprint(*this, quadrant)
                                 : CObjectMesh::GetFootprintCode(quadrant);
  }
  u64 GetCornerMask(i32 quadrant) const override {
    return MeshHooks().corners ? MeshHooks().corners(*this, quadrant)
                               : CObjectMesh::GetCornerMask(quadrant);
  }
  void GetExtents(u16 out[4], u16* height) const override {
    if (MeshHooks().extents)
      MeshHooks().extents(*this, out, height);
    else
      CObjectMesh::GetExtents(out, height);
  }
  u16 GetHeight() const override { return MeshHooks().height ? MeshHooks().height(*this) : 0; }
  std::string name;
  u32 frames;
};

// Every service the object model calls, each answer from a hook a test may set; an empty
// hook answers as the service's default.
struct FakeObjectServices : IMeshSource, ISoundPackSource, IObjectEffects,
                            IProjectileCredit, IUnitQueries, ISquadMembers, IPassiveQueries,
                            ISessionState, IBridgeDecks {
  std::function<void(i32, u16, const CMapPos&, const CByte3&, CGeneric*)> spawnAttachedEffect;
  std::function<CGeneric*(CGeneric&)> projectileShooter;
  std::function<CObjectOwner*(CGeneric&)> projectilePlayer;
  std::function<i8(CGeneric&)> unitLeanRoll;
  std::function<bool(CGeneric&)> unitHasLanded;
  std::function<bool(CMapObject&, i32, i32, i32)> unitClaimsCell;
  std::function<void(CGeneric&, CObjectRefArray&)> collectSquadMembers;
  std::function<i32(CGeneric&)> blockingSide;
  std::function<bool()> isMultiplayerGame;
  std::function<i32(i32, i32)> bridgeDeckHeight;
  std::function<bool(CGeneric&, u32)> hasPassiveFlags;
  i32 productionPointRecord = -1;

  // Defined further down, because the body needs FakeMeshes, which is declared after this struct.
  CObjectMesh* GetMesh(const char* name) override;
  CRefCounted* GetSoundPack(i32 id) override;
  void SpawnAttachedEffect(i32 id, u16 mask, const CMapPos& at, const CByte3& angles,
                           CGeneric* attachTo) override {
    // The hook is tested first because calling an empty std::function throws
    // std::bad_function_call.
    if (spawnAttachedEffect) spawnAttachedEffect(id, mask, at, angles, attachTo);
  }
  CGeneric* Shooter(CGeneric& projectile) override {
    return projectileShooter ? projectileShooter(projectile) : nullptr;
  }
  CObjectOwner* CreditedPlayer(CGeneric& projectile) override {
    return projectilePlayer ? projectilePlayer(projectile) : nullptr;
  }
  i8 LeanRoll(CGeneric& unit) override { return unitLeanRoll ? unitLeanRoll(unit) : 0; }
  // With no hook a unit counts as landed, whereas IsMultiplayerGame and HasPassiveFlags answer
  // false when theirs are empty.
  bool HasLanded(CGeneric& unit) override { return unitHasLanded ? unitHasLanded(unit) : true; }
  bool ClaimsCell(CMapObject& unit, i32 x, i32 y, i32 level) override {
    return unitClaimsCell ? unitClaimsCell(unit, x, y, level)
                          : IUnitQueries::ClaimsCell(unit, x, y, level);
  }
  void CollectSquadMembers(CGeneric& squad, CObjectRefArray& out) override {
    if (collectSquadMembers)
      collectSquadMembers(squad, out);
    else
      ISquadMembers::CollectSquadMembers(squad, out);
  }
  i32 BlockingSide(CGeneric& passive) override { return blockingSide ? blockingSide(passive) : -1; }
  bool HasPassiveFlags(CGeneric& object, u32 flags) override {
    return hasPassiveFlags && hasPassiveFlags(object, flags);
  }
  i32 ProductionPointRecord() override { return productionPointRecord; }
  u32 GameTick() override;
  bool IsMultiplayerGame() override { return isMultiplayerGame && isMultiplayerGame(); }
  i32 DeckHeight(i32 x, i32 y) override { return bridgeDeckHeight ? bridgeDeckHeight(x, y) : -1; }
};

// A static inside an inline function is a single object across all translation units that include
// this header, so they share one map.
inline std::map<std::string, FakeMesh*>& FakeMeshes() {
  static std::map<std::string, FakeMesh*> meshes;
  return meshes;
}
// Tests put packs in here directly. An entry must carry a reference that the map may give up,
// since ~ObjectTest releases it.
inline std::map<i32, FakeResource*>& FakeSoundPacks() {
  static std::map<i32, FakeResource*> packs;
  return packs;
}
// Returned by reference so that a test can move the game time by assignment.
inline u32& FakeTick() {
  static u32 tick = 0;
  return tick;
}

inline CObjectMesh* FakeObjectServices::GetMesh(const char* name) {
  // Uses find because operator[] would insert a null entry for an unknown name, and ~ObjectTest
  // would then call Release through it.
  auto found = FakeMeshes().find(name);
  if (found == FakeMeshes().end()) return nullptr;
  // The caller receives a reference of its own, separate from the map's, and must release it.
  found->second->AddRef();
  return found->second;
}

inline CRefCounted* FakeObjectServices::GetSoundPack(i32 id) {
  auto found = FakeSoundPacks().find(id);
  if (found == FakeSoundPacks().end()) return nullptr;
  found->second->AddRef();
  return found->second;
}

inline u32 FakeObjectServices::GameTick() { return FakeTick(); }

// A record of class classId with the mesh names given (empty: no name) and the sound-pack,
// effect and remains values -1.
inline ParRecord MeshRecord(const std::string& name, u32 classId,
                            std::vector<std::string> meshNames) {
  ParRecord record = ObjectRecord(name, classId, 40);
  // Name n goes to offset 4 * (n + 1): the first to 4, the second to 8. An empty name is skipped
  // but keeps its place, so {"", "B"} writes only at 8.
  for (size_t n = 0; n < meshNames.size(); ++n)
    if (!meshNames[n].empty()) SetNameField(record, u32(4 * (n + 1)), meshNames[n]);
  // 0xFFFFFFFF is -1 as a 32-bit pattern.
  for (u32 value : {10u, 12u, 14u, 16u}) record.fields[value] = Num(0xFFFFFFFF);
  return record;
}

class ObjectTest : public ParameterTest {
 protected:
  ObjectTest() {
    BuildMathTables();
    // Hooks are cleared here and again in the destructor, so a test starts with none and leaves
    // behind no lambda that refers to its locals.
    MeshHooks() = FakeMeshHooks();
    FakeTick() = 0;
  }
  ~ObjectTest() override {
    MeshHooks() = FakeMeshHooks();
    // The services are members and are destroyed after this body, so they are still installed
    // while the maps are emptied. A mesh that something else still references outlives its map
    // entry.
    for (auto& [name, mesh] : FakeMeshes()) mesh->Release();
    FakeMeshes().clear();
    for (auto& [id, pack] : FakeSoundPacks()) pack->Release();
    FakeSoundPacks().clear();
  }

  // The returned pointer is borrowed; the map's reference keeps the mesh alive until the test
  // ends. Use a name once per test, because a second call replaces the entry and the destructor
  // then releases only the newer mesh.
  static FakeMesh* AddMesh(const std::string& name, u32 frames = 1) {
    FakeMesh* mesh = new FakeMesh(name, frames);
    FakeMeshes()[name] = mesh;
    return mesh;
  }
  // Loads one group of records as the whole parameter set.
  void LoadRecords(u32 kind, std::vector<ParRecord> records) {
    ParFile file;
    file.groups.push_back(ParGroup{0, kind, std::move(records)});
    // Each call takes a fresh number, 1 for the first and 2 for the second, and loads that file
    // alone, so records from an earlier call must be passed again if still needed.
    ++fileNumber;
    AddFile(fileNumber, file);
    // On failure ASSERT_EQ returns from this function only; the calling constructor or test
    // carries on with the failure recorded.
    ASSERT_EQ(Load({fileNumber}), 1);
  }

  // Must stay ahead of the ScopedService members: they refer to it, and members are destroyed in
  // reverse order, so it outlives them.
  FakeObjectServices objectServices;
  ScopedService<IMeshSource> meshes{meshSource, objectServices};
  ScopedService<ISoundPackSource> soundPacks{soundPackSource, objectServices};
  ScopedService<IObjectEffects> effects{objectEffects, objectServices};
  ScopedService<IProjectileCredit> credit{projectileCredit, objectServices};
  ScopedService<IUnitQueries> units{unitQueries, objectServices};
  ScopedService<ISquadMembers> squads{squadMembers, objectServices};
  ScopedService<IPassiveQueries> passives{passiveQueries, objectServices};
  ScopedService<ISessionState> session{sessionState, objectServices};
  ScopedService<IBridgeDecks> decks{bridgeDecks, objectServices};
  u32 fileNumber = 0;
};

// Writes one object reference into an archive stream and hands back the bytes.
inline std::vector<u8> SaveObject(CSerializable* object) {
  u8* buffer = nullptr;
  u32 size = 0;
  {
    // The stream reports its result through these two pointers. They are read only after the
    // block, once the archive is closed and destroyed.
    CArchiveStream archive(new CMemoryStream(&buffer, &size, kModeWrite));
    archive.WriteObjectRef(object);
    archive.Close();
  }
  std::vector<u8> bytes(buffer, buffer + size);
  // The vector already holds its own copy, so the stream's buffer can be freed here.
  delete[] buffer;
  return bytes;
}

// Reads one object reference of the expected class back; *state gets the stream state.
template <class T>
T* LoadObject(const std::vector<u8>& bytes, u32 expectedClassId, u32* state = nullptr) {
  // The stream takes a pointer to writable bytes, so it gets a copy; declared before the archive,
  // the copy also outlives it.
  std::vector<u8> copy = bytes;
  u8* buffer = copy.data();
  u32 size = u32(copy.size());
  CArchiveStream archive(new CMemoryStream(&buffer, &size, kModeRead));
  T* object = ReadObjectAs<T>(archive, expectedClassId);
  // Taken after the read, so it includes what the read did to the state; the archive itself is
  // gone once this function returns.
  if (state) *state = archive.GetState();
  return object;
}

// Registers classes for the lifetime of a test.
class ScopedClasses {
 public:
  template <class T>
  ScopedClasses& Add(u32 classId, ClassFactory factory = &CreateOnHeap<T>) {
    // Held by unique_ptr so that a record keeps its address when the vector grows, because the
    // same record is handed to RegisterClass now and to UnregisterClass later.
    records.push_back(std::make_unique<CClassRecord>());
    FillClassRecord<T>(*records.back(), classId, factory);
    RegisterClass(*records.back());
    return *this;
  }
  ~ScopedClasses() {
    // Runs before the vector is destroyed, so each record still exists while it is being
    // unregistered.
    for (auto& record : records) UnregisterClass(*record);
  }

 private:
  std::vector<std::unique_ptr<CClassRecord>> records;
};

}  // namespace testing_support

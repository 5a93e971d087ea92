// Fixtures of the player container tests: a small parameter set, the object classes that
// containers reference, archive-stream round trips and the captured failure lines.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/archive_stream.h"
#include "core/memory_stream.h"
#include "objects/generic.h"
#include "objects/object_fixture.h"
#include "objects/order.h"
#include "platform/diagnostics.h"

namespace testing_support {

inline std::vector<std::string>& ProblemLines() {
  static std::vector<std::string> lines;
  return lines;
}

class ContainerTest : public ObjectTest {
 protected:
  ContainerTest() {
    classes.Add<CGeneric>(kClassGeneric).Add<COrder>(kClassOrder, &CreatePooledOrder);
    ProblemLines().clear();
    platform::SetProblemReporter([](const char* line) { ProblemLines().push_back(line); });
  }
  ~ContainerTest() override { platform::SetProblemReporter(nullptr); }

  // Groups: 0 units "Tank", "Tank2"; 1 buildings "Depot"; 2 ammunition "Shell"; 3 the
  // object record "Crate" with its mesh.
  void LoadSmallSet() {
    if (!FakeMeshes().count("crate")) AddMesh("crate");
    ParFile file;
    file.groups.push_back(ParGroup{0, 1, {DataRecord("Tank", 4), DataRecord("Tank2", 4)}});
    file.groups.push_back(ParGroup{0, 4, {DataRecord("Depot", 4)}});
    file.groups.push_back(ParGroup{0, 3, {DataRecord("Shell", 4)}});
    file.groups.push_back(ParGroup{0, 0x201, {MeshRecord("Crate", kClassGeneric, {"crate"})}});
    LoadSet(file);
  }
  void LoadSet(const ParFile& file) {
    ++fileNumber;
    AddFile(fileNumber, file);
    ASSERT_EQ(Load({fileNumber}), 1);
  }

  template <class Save>
  static std::vector<u8> Archived(Save save) {
    u8* buffer = nullptr;
    u32 size = 0;
    {
      CArchiveStream archive(new CMemoryStream(&buffer, &size, kModeWrite));
      save(static_cast<CStream&>(archive));
      archive.Close();
    }
    std::vector<u8> bytes(buffer, buffer + size);
    delete[] buffer;
    return bytes;
  }
  // Runs load over the bytes; the stream state afterwards.
  template <class Load>
  static u32 Unarchived(const std::vector<u8>& bytes, Load load) {
    std::vector<u8> copy = bytes;
    u8* buffer = copy.data();
    u32 size = u32(copy.size());
    CArchiveStream archive(new CMemoryStream(&buffer, &size, kModeRead));
    load(static_cast<CStream&>(archive));
    return archive.GetState();
  }
  // Saves, loads into a fresh container, saves that: the second bytes.
  template <class C>
  static std::vector<u8> Resaved(const std::vector<u8>& bytes, u32* state = nullptr) {
    C loaded;
    const u32 got = Unarchived(bytes, [&](CStream& s) { loaded.Load(s); });
    if (state) *state = got;
    return Archived([&](CStream& s) { loaded.Save(s); });
  }

  ScopedClasses classes;
};

}  // namespace testing_support

// The level's mission script host reference in its member stream: null and real hosts come
// back, an object of another class in the host's place is refused.
#include "gamedata/mission_host.h"

#include <gtest/gtest.h>

#include "core/archive_stream.h"
#include "core/class_registry.h"
#include "core/memory_stream.h"
#include "gamedata/level.h"
#include "support/stream_buffers.h"

using testing_support::OwnedBuffer;

namespace {

// Adds one word after the base class's data, in the same place in Load and Save. The word lets a
// test tell that the saved object's content came back, not just some host.
class SavedHost : public CMissionScriptHost {
 public:
  bool Load(CStream& stream) override {
    CMissionScriptHost::Load(stream);
    stream.ReadU32(mark);
    return stream.IsGood();
  }
  bool Save(CStream& stream) override {
    CMissionScriptHost::Save(stream);
    stream.WriteU32(mark);
    return stream.IsGood();
  }
  u32 mark = 0;
};

// A host whose class id lacks the host's bits.
class StrayHost : public SavedHost {
 public:
  u32 GetClassId() const override { return 0x1004; }
};

// Carries the host's class id but is no host.
class Impostor : public CObjectBase {
 public:
  u32 GetClassId() const override { return kClassMissionScriptHost; }
  bool Load(CStream& stream) override {
    CObjectBase::Load(stream);
    u32 mark = 0;
    stream.ReadU32(mark);
    // Reports nothing but the state of the stream. A refusal of this object therefore has to come
    // from a check of its type.
    return stream.IsGood();
  }
};

enum class Writer { kNone, kHost, kStray };
enum class Reader { kHost, kImpostor };

// Two separate results, because a null host is a successful load that leaves the level without a
// host.
struct Case {
  const char* what;
  Writer writer;
  Reader reader;
  bool loaded;
  bool hostBack;
};

TEST(MissionHost, TravelsWithTheLevelMembersAndIsClassChecked) {
  const Case cases[] = {
      {"null host", Writer::kNone, Reader::kHost, true, false},
      {"host", Writer::kHost, Reader::kHost, true, true},
      {"other class id", Writer::kStray, Reader::kHost, false, false},
      {"host id on another type", Writer::kHost, Reader::kImpostor, false, false},
  };
  for (const Case& c : cases) {
    // The records live for one pass of the loop, so they must be out of the registry again before
    // the pass ends.
    CClassRecord hostRecord, strayRecord, impostorRecord;
    FillClassRecord<SavedHost>(hostRecord, kClassMissionScriptHost);
    FillClassRecord<StrayHost>(strayRecord, 0x1004);
    FillClassRecord<Impostor>(impostorRecord, kClassMissionScriptHost);
    RegisterClass(hostRecord);
    // The impostor's record is held back for now: it has the same class id as the host's, and the
    // two take turns in the registry.
    RegisterClass(strayRecord);

    OwnedBuffer buffer;
    {
      CLevel level;
      level.weather.level = nullptr;
      SavedHost* host = c.writer == Writer::kHost    ? new SavedHost
                        : c.writer == Writer::kStray ? new StrayHost
                                                     : nullptr;
      if (host) host->mark = 0xC0FFEE;
      level.SetMissionHost(host);
      // The level has its own reference by now, and it must still hold the host when the members
      // are saved below.
      if (host) host->Release();
      CArchiveStream out(new CMemoryStream(&buffer.data, &buffer.size, kModeWrite));
      ASSERT_TRUE(level.SaveMembers(out)) << c.what;
      out.Close();
    }
    // The bytes were written by a real host. Exchanging the class behind the id makes the load
    // create an Impostor from them.
    if (c.reader == Reader::kImpostor) {
      UnregisterClass(hostRecord);
      RegisterClass(impostorRecord);
    }
    CLevel loaded;
    loaded.SetMissionHost(new SavedHost);  // loading lets go of the old host
    // No other pointer to the new host was kept, so the creation reference is given up through the
    // level's member. The level's own reference remains.
    loaded.missionHost->Release();
    CArchiveStream in(new CMemoryStream(&buffer.data, &buffer.size, kModeRead));
    EXPECT_EQ(loaded.LoadMembers(in), c.loaded) << c.what;
    // A host was in place before the load, so null here also shows that the old one does not stay
    // after a null reference or a refusal.
    EXPECT_EQ(loaded.missionHost != nullptr, c.hostBack) << c.what;
    if (!c.loaded) {
      // A refusal must also put the stream into its failed state, so that later reads cannot carry
      // on from the wrong place.
      EXPECT_EQ(in.GetState(), kStreamFailed) << c.what;
    }
    if (c.hostBack) {
      auto* host = dynamic_cast<SavedHost*>(loaded.missionHost);
      ASSERT_NE(host, nullptr);
      EXPECT_EQ(host->mark, 0xC0FFEEu);
      // Exactly one reference, the level's; one left over from creating or loading the object
      // would make it 2.
      EXPECT_EQ(host->GetRefCount(), 1u);
    }
    // Runs for all three records whatever the pass registered, so it also meets records that are
    // not in the registry at this point.
    UnregisterClass(impostorRecord);
    UnregisterClass(hostRecord);
    UnregisterClass(strayRecord);
  }
}

}  // namespace

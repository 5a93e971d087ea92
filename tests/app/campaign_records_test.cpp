// The campaign's record arrays: their stream forms against bytes built from the field tables,
// missions set past the end, the kept grow-by, and damaged counts.
#include "app/campaign_records.h"

#include <gtest/gtest.h>

#include "core/memory_stream.h"
#include "support/campaign_form_writer.h"
#include "data_writers/le_bytes.h"
#include "support/stream_buffers.h"

namespace {

using testing_support::OwnedBuffer;

// The stream sits in an inner scope, so its destructor has run before the bytes are copied out of
// the buffer it points to. The state check is an EXPECT because the fatal ASSERT macros need a
// function returning void.
std::vector<u8> SavedArray(CSerializable& array) {
  OwnedBuffer buffer;
  {
    CMemoryStream out(&buffer.data, &buffer.size, kModeWrite);
    array.Save(out);
    EXPECT_TRUE(out.IsGood());
  }
  return buffer.Bytes();
}

// Loads bytes into array; the stream's good state afterwards.
bool Loaded(CSerializable& array, const std::vector<u8>& bytes) {
  // Works on a buffer of its own, and returns the stream's state rather than asserting it, so a
  // test can expect a refused load as well as a good one.
  OwnedBuffer buffer(bytes);
  CMemoryStream in(&buffer.data, &buffer.size, kModeRead);
  array.Load(in);
  return in.IsGood();
}

class CampaignRecordsTest : public ::testing::Test {
 protected:
  // The three arrays outlive a test, so each is emptied here. The second argument sets the grow-by
  // back to 0; a leftover 9 from the grow-by test would otherwise appear in the bytes another test
  // saves.
  void TearDown() override {
    worldMapMissions.SetSize(0, 0, true);
    missionStartRequests.SetSize(0, 0, true);
    delayedSounds.SetSize(0, 0, true);
  }
};

TEST_F(CampaignRecordsTest, ArraysWriteTheirFieldTablesAndReadThemBack) {
  // Asking for index 1 of an empty array makes records 0 and 1, which is why the expected bytes
  // hold an empty form before the island.
  CWorldMapMission* mission = EnsureWorldMapMission(1);
  ASSERT_NE(mission, nullptr);
  mission->missionScript = "Island";
  mission->missionFile = "Levels\\Island";
  mission->description = u"Landing";
  mission->state = 0x13;
  mission->groupMask = 0x80;
  for (i32 i = 0; i < kWorldMapMissionValues; ++i) mission->values[i] = 10 + i;
  for (i32 i = 0; i < kWorldMapMissionLinks; ++i) mission->links[i] = i - 1;
  testing_support::WorldMapMissionForm empty;
  testing_support::WorldMapMissionForm island{"Island", "Levels\\Island", u"Landing", 0x13, 0x80,
                                              {10, 11, 12, 13, 14, 15}, {-1, 0, 1, 2}};
  missionStartRequests.Add({{1, 7, 0xFFFFFFFF}});
  // The grow-by is part of the stream form: the 3 set here is the last argument of the expected
  // delayed sound bytes, where the other two arrays have 0.
  delayedSounds.SetSize(0, 3);
  delayedSounds.Add({5, "Alarm", -1});
  delayedSounds.Add({0, "", 2});

  // The expected bytes come from the form writers, not from Save, so a mistake that Save and Load
  // share still shows. The array member is a reference: each case works on the global array
  // itself.
  struct Case {
    const char* what;
    CSerializable& array;
    std::vector<u8> expected;
  } cases[] = {
      {"world map", worldMapMissions,
       testing_support::WorldMapMissionArrayBytes({empty, island}, 0)},
      {"start requests", missionStartRequests,
       testing_support::MissionRequestArrayBytes({{1, 7, 0xFFFFFFFF}}, 0)},
      {"delayed sounds", delayedSounds,
       testing_support::DelayedSoundArrayBytes({{5, "Alarm", -1}, {0, "", 2}}, 3)},
  };
  for (const Case& c : cases) {
    const std::vector<u8> bytes = SavedArray(c.array);
    EXPECT_EQ(bytes, c.expected) << c.what;
    // Loads into the array that still holds the saved records, so a load that appended instead of
    // replacing would give doubled records in the second save.
    ASSERT_TRUE(Loaded(c.array, bytes)) << c.what;
    EXPECT_EQ(SavedArray(c.array), c.expected) << c.what;
  }
  ASSERT_EQ(worldMapMissions.GetSize(), 2);
  EXPECT_TRUE(worldMapMissions[1].description == u"Landing");
  EXPECT_EQ(worldMapMissions[1].GetLink(0), -1);
  EXPECT_EQ(worldMapMissions[1].GetLink(3), 2);
  EXPECT_EQ(delayedSounds.GetGrowBy(), 3);
}

TEST_F(CampaignRecordsTest, SettingAMissionPastTheEndLeavesEmptyRecordsBefore) {
  CWorldMapMission* fifth = EnsureWorldMapMission(5);
  ASSERT_EQ(worldMapMissions.GetSize(), 6);
  fifth->values[2] = 44;
  // Compares addresses: the second call has to return the same record, neither moved nor made
  // anew.
  EXPECT_EQ(EnsureWorldMapMission(5), fifth) << "an existing record keeps its values";
  EXPECT_EQ(fifth->values[2], 44);
  EXPECT_EQ(EnsureWorldMapMission(-1), nullptr);
  EXPECT_EQ(WorldMapMissionAt(6), nullptr);
  for (i32 i = 0; i < 5; ++i) {
    const CWorldMapMission& r = worldMapMissions[i];
    EXPECT_TRUE(r.missionScript.IsEmpty() && r.missionFile.IsEmpty() && r.description.IsEmpty());
    // The OR is 0 only when all four fields are 0. The casts to u32 keep the signed fields' bits,
    // so a negative value would fail too.
    EXPECT_EQ(r.state | r.groupMask | u32(r.values[2]) | u32(r.links[3]), 0u) << i;
  }
  testing_support::WorldMapMissionForm fifthForm;
  fifthForm.values[2] = 44;
  EXPECT_EQ(SavedArray(worldMapMissions),
            testing_support::WorldMapMissionArrayBytes({{}, {}, {}, {}, {}, fifthForm}, 0));
  // Links run from 0 to 3, so 4 and -1 are just outside at either end. The answer there is -1,
  // which differs from the 0 an untouched link holds.
  EXPECT_EQ(fifth->GetLink(4), -1);
  EXPECT_EQ(fifth->GetLink(-1), -1);
}

TEST_F(CampaignRecordsTest, LoadKeepsTheGrowByOnAllOnesAndRefusesCountsBeyondTheBytes) {
  worldMapMissions.SetSize(3, 9);
  // Count 0 followed by a grow-by of all ones: the three records go, while the grow-by of 9 set
  // above stays.
  EXPECT_TRUE(Loaded(worldMapMissions, testing_support::U32Bytes({0, 0xFFFFFFFF})));
  EXPECT_EQ(worldMapMissions.GetSize(), 0);
  EXPECT_EQ(worldMapMissions.GetGrowBy(), 9);

  // Ten sounds announced, one present; a huge count is refused before anything is made.
  std::vector<u8> short_ = testing_support::DelayedSoundArrayBytes({{1, "A", 0}}, 0);
  // The count leads the stream in little-endian order, so changing its lowest byte turns 1 into 10
  // and leaves the single sound's bytes as they were.
  short_[0] = 10;
  EXPECT_FALSE(Loaded(delayedSounds, short_));
  // Announces 2147483647 requests, with grow-by 0, but carries only three further words, enough
  // for one request.
  EXPECT_FALSE(Loaded(missionStartRequests, testing_support::U32Bytes({0x7FFFFFFF, 0, 1, 2, 3})));
  EXPECT_EQ(missionStartRequests.GetSize(), 0);
}

}  // namespace

// The slot-set and ready messages: laid out byte for byte as their field tables say, read back
// field for field, and refused at any other size or header.
#include "net_setup/room_messages.h"

#include <gtest/gtest.h>

#include <vector>

#include "support/room_message_bytes.h"

using testing_support::ReadyBytes;
using testing_support::SlotSetBytes;

namespace {

TEST(RoomMessages, SlotSetAndReadyAreWrittenAsTheirFieldTablesSay) {
  // The four bytes of the player id all differ, so a wrong byte order or a shifted field shows up
  // in the comparison.
  const CSlotSetMessage set{5, 2, SLOT_HUMAN, 0xA1B2C3D4};
  u8 setOut[kSlotSetMessageSize];
  WriteSlotSet(set, setOut);
  // The array has exactly the message's size, so the whole of it is compared and a byte left
  // unwritten would show.
  EXPECT_EQ(std::vector<u8>(setOut, setOut + sizeof setOut), SlotSetBytes(5, 2, SLOT_HUMAN, 0xA1B2C3D4));

  const CReadyMessage ready{0x01020304, 8};
  u8 readyOut[kReadyMessageSize];
  WriteReady(ready, readyOut);
  EXPECT_EQ(std::vector<u8>(readyOut, readyOut + sizeof readyOut), ReadyBytes(0x01020304, 8));
}

TEST(RoomMessages, ReceivedMessagesAreReadFieldForField) {
  CSlotSetMessage set;
  const std::vector<u8> setBytes = SlotSetBytes(7, 4, SLOT_COMPUTER, 0xFFFFFFFF);
  ASSERT_EQ(ReadSlotSet(setBytes.data(), u32(setBytes.size()), set), CNetResult::kOk);
  EXPECT_EQ(set.slot, 7);
  EXPECT_EQ(set.race, 4);
  EXPECT_EQ(set.state, SLOT_COMPUTER);
  // The reader has only the bytes to go by and hands the number over as it stands; judging it
  // against the room and the session is left to HandleSlotSetMessage.
  EXPECT_EQ(set.player, 0xFFFFFFFFu);

  CReadyMessage ready;
  const std::vector<u8> readyBytes = ReadyBytes(0x8000002A, 0);
  ASSERT_EQ(ReadReady(readyBytes.data(), u32(readyBytes.size()), ready), CNetResult::kOk);
  // The id has its top bit set and must come back unchanged as an unsigned number.
  EXPECT_EQ(ready.playerId, 0x8000002Au);
  EXPECT_EQ(ready.ready, 0u);
}

TEST(RoomMessages, OtherSizesAndHeadersAreRefused) {
  std::vector<u8> shortSet = SlotSetBytes(1, 0, SLOT_OPEN, 0);
  shortSet.pop_back();
  std::vector<u8> longSet = SlotSetBytes(1, 0, SLOT_OPEN, 0);
  longSet.push_back(0);
  std::vector<u8> otherHeader = SlotSetBytes(1, 0, SLOT_OPEN, 0);
  // Only this byte differs and the length stays right, so the header check alone has to refuse the
  // message.
  otherHeader[2] = 2;  // the settings change's sub-kind
  const std::vector<u8> readyAsSet = ReadyBytes(1, 1);
  struct Case {
    const char* name;
    std::vector<u8> bytes;
  };
  for (const Case& c : {Case{"one byte short", shortSet}, Case{"one byte long", longSet},
                        Case{"another sub-kind", otherHeader}, Case{"a ready message", readyAsSet}}) {
    CSlotSetMessage set;
    // A wrong header gives the same kBadSize as a wrong length, so the result does not tell the
    // two apart.
    EXPECT_EQ(ReadSlotSet(c.bytes.data(), u32(c.bytes.size()), set), CNetResult::kBadSize) << c.name;
  }
  const std::vector<u8> setAsReady = SlotSetBytes(1, 0, SLOT_OPEN, 0);
  CReadyMessage ready;
  EXPECT_EQ(ReadReady(setAsReady.data(), 12, ready), CNetResult::kBadSize);
  // The null pointer comes with a length of 12, so the reader has to check the pointer before it
  // looks at the header.
  EXPECT_EQ(ReadReady(nullptr, 12, ready), CNetResult::kBadSize);
}

}  // namespace

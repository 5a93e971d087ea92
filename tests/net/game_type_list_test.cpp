// The list of the game types that come with the game: one file id a line in the GUID layout,
// comments, blanks and lines that give fewer than eleven groups skipped, long lines read in
// pieces.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "core/memory_stream.h"
#include "net_setup/room_game_type.h"

namespace {

// 4f525644-454d-4000-8000-00000a000000 as the stream headers hold it.
constexpr u8 kSkirmish[16] = {0x44, 0x56, 0x52, 0x4F, 0x4D, 0x45, 0x00, 0x40,
                              0x80, 0x00, 0x00, 0x00, 0x0A, 0x00, 0x00, 0x00};

std::vector<u8> Bytes(const u8 (&bytes)[16]) { return std::vector<u8>(bytes, bytes + 16); }

TEST(GameTypeList, EachLineGivesAnIdInTheHeadersLayoutOrNone) {
  const struct {
    const char* line;
    bool read;
  } cases[] = {
      {"4f525644-454d-4000-8000-00000a000000", true},
      {"4F525644-454D-4000-8000-00000A000000", true},
      {" \t4f525644-454d-4000-8000-00000a000000\r\n", true},
      {"4f525644-454d-4000-8000-00000a000000 the skirmish", true},
      {"// 4f525644-454d-4000-8000-00000a000000", false},
      {"", false},
      {"   ", false},
      {"4f525644-454d-4000-8000-00000a0000", false},  // ten groups
      {"4f525644-454d-4000-800000000a000000", false},  // the fourth dash missing
      {"4f52564-454d-4000-8000-00000a000000", false},  // a short first group
      {"4f525644-454d-4000-8000-00000a00000g", false},
      {"{4f525644-454d-4000-8000-00000a000000}", false},
  };
  for (const auto& c : cases) {
    CFileId id;
    std::memset(id.bytes, 0xEE, 16);
    ASSERT_EQ(ParseGameTypeLine(c.line, id), c.read) << c.line;
    if (c.read) {
      EXPECT_EQ(std::vector<u8>(id.bytes, id.bytes + 16), Bytes(kSkirmish)) << c.line;
    }
  }
}

TEST(GameTypeList, AStreamGivesItsIdsInOrderAndALongLineInPieces) {
  std::string text =
      "// the game types that come with the game\n"
      "00000001-0002-0003-0405-060708090a0b\n"
      "\n"
      "not an id\n"
      "4f525644-454d-4000-8000-00000a000000";  // the last line without its line feed
  // A line of 300 characters is two pieces: the id after the first 260 is read on its own.
  text += "\n" + std::string(260, ' ') + "00000001-0002-0003-0405-060708090a0b" + std::string(4, ' ') + "\n";
  std::vector<u8> buffer(text.begin(), text.end());
  u8* data = buffer.data();
  u32 size = u32(buffer.size());
  CMemoryStream stream(&data, &size, kModeRead);
  CFileIdArray ids;
  ReadGameTypeList(stream, ids);
  ASSERT_EQ(ids.GetSize(), 3);
  const u8 first[16] = {1, 0, 0, 0, 2, 0, 3, 0, 4, 5, 6, 7, 8, 9, 10, 11};
  EXPECT_EQ(std::vector<u8>(ids[0].bytes, ids[0].bytes + 16), Bytes(first));
  EXPECT_EQ(std::vector<u8>(ids[1].bytes, ids[1].bytes + 16), Bytes(kSkirmish));
  EXPECT_EQ(std::vector<u8>(ids[2].bytes, ids[2].bytes + 16), Bytes(first));
}

}  // namespace

// The tunnels file through the file system: the seven-line file, points and lights, comments,
// the gap filling, and the files that stop short or name what the table does not hold.
#include "terrain/tunnels.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "core/memory_stream.h"
#include "support/mesh_files.h"
#include "support/stream_buffers.h"

namespace {

using fixture::MeshArchive;
using testing_support::OwnedBuffer;

class TunnelsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    for (CTunnel& tunnel : TunnelTable) tunnel = CTunnel();
    TunnelTable[0].points[0].a = 7.0f;
    TunnelTable[1].points[0].a = 8.0f;
  }
  void TearDown() override {
    for (CTunnel& tunnel : TunnelTable) tunnel = CTunnel();
  }
  i32 Load(const std::string& text) {
    archive.Put("Terrains\\Tunnels.atd", text).Mount();
    return LoadTunnels();
  }
  MeshArchive archive;
};

bool SameTunnel(const CTunnel& a, const CTunnel& b) { return std::memcmp(&a, &b, sizeof a) == 0; }

TEST_F(TunnelsTest, TheSevenLineFileFillsOneTunnelAndCopiesItOverTheGapsAfterIt) {
  ASSERT_EQ(Load("TUNNELS\r\n{\r\n  tunnel 2\r\n{\r\npoint 0,1,2,3,4,0.5\r\n}\r\n}\r\n"), 1);
  const CTunnelPoint& first = TunnelTable[2].points[0];
  EXPECT_EQ(first.a, 1.0f);
  EXPECT_EQ(first.b, 2.0f);
  EXPECT_EQ(first.c, 3.0f);
  EXPECT_EQ(first.d, 4.0f);
  EXPECT_EQ(first.unset, 0.0f);
  EXPECT_EQ(first.colour, 127.5f);
  for (u32 i = 1; i < kTunnelPoints; ++i) EXPECT_EQ(std::memcmp(&TunnelTable[2].points[i], &first, sizeof first), 0) << i;
  for (u32 n = 3; n < kTunnelCount; ++n) EXPECT_TRUE(SameTunnel(TunnelTable[n], TunnelTable[2])) << n;
  EXPECT_EQ(TunnelTable[0].points[0].a, 7.0f);
  EXPECT_EQ(TunnelTable[1].points[0].a, 8.0f);
}

TEST_F(TunnelsTest, PointsLightsAndCommentsInsideABlock) {
  TunnelTable[5].points[3].d = 9.0f;
  ASSERT_EQ(Load("Tunnels\n{\n// a comment before anything\nTunnel 5\n  // between the tunnel and its brace\n{\n"
                 "Point 3,1.5,2.5,3.5\nPoint 1,1,1,1,1,1\nLight1 0.1,0.2,0.3,0.4,0.5\nLight2=1,2,3,4,5\nSomething else\n}\n"
                 "Tunnel 7\n{\n}\n}\n"),
            1);
  const CTunnel& five = TunnelTable[5];
  EXPECT_EQ(five.points[0].d, 1.0f);  // missing point 0: the standard shape
  EXPECT_EQ(five.points[0].colour, 127.5f);
  EXPECT_EQ(five.points[1].colour, 255.0f);
  EXPECT_EQ(five.points[2].a, 1.0f);  // a copy of point 1
  EXPECT_EQ(five.points[3].a, 1.5f);
  EXPECT_EQ(five.points[3].c, 3.5f);
  EXPECT_EQ(five.points[3].d, 9.0f);  // three numbers: d keeps what it held
  EXPECT_EQ(five.points[3].colour, 0.0f);
  EXPECT_EQ(five.light1.present, 1);
  EXPECT_EQ(five.light1.values[4], 0.5f);
  EXPECT_EQ(five.light2.present, 1);
  EXPECT_EQ(five.light2.values[0], 1.0f);
  EXPECT_TRUE(SameTunnel(TunnelTable[6], five));
  EXPECT_EQ(TunnelTable[7].light1.present, 0);
  EXPECT_TRUE(SameTunnel(TunnelTable[8], TunnelTable[7]));
}

TEST_F(TunnelsTest, FilesThatStopShortOrNameTooMuchKeepTheTableAsReadSoFar) {
  const CTunnel before = TunnelTable[3];
  const struct {
    const char* text;
    i32 result;
    float tunnel2a;  // point 0's a of tunnel 2 afterwards, and point 5's
    float tunnel2Last;
  } cases[] = {
      {"Tunnels\n{\nTunnel 2\n{\nPoint 0,5,5,5,5,1\n}\n", 0, 5.0f, 5.0f},  // no closing brace: no gap filling
      {"Tunnel\n{\n}\n", 0, 0.0f, 0.0f},                                    // wrong first line
      {"Tunnels\nx\n", 0, 0.0f, 0.0f},
      {"Tunnels\n{\nTunnel 2\nPoint 0,5,5,5,5,1\n}\n}\n", 0, 0.0f, 0.0f},  // a tunnel without its brace
      // Tunnel 64 and point 9 are not in the table: their lines change nothing.
      {"Tunnels\n{\nTunnel 64\n{\nPoint 0,5,5,5,5,1\n}\nTunnel 2\n{\nPoint 9,6,6,6,6,1\nPoint 0,4,4,4,4,1\n}\n}\n", 1,
       4.0f, 4.0f},
      {"", 0, 0.0f, 0.0f},
  };
  for (const auto& c : cases) {
    for (CTunnel& tunnel : TunnelTable) tunnel = CTunnel();
    EXPECT_EQ(Load(c.text), c.result) << c.text;
    EXPECT_EQ(TunnelTable[2].points[0].a, c.tunnel2a) << c.text;
    EXPECT_EQ(TunnelTable[2].points[5].a, c.tunnel2Last) << c.text;
    if (c.result == 0) {
      EXPECT_TRUE(SameTunnel(TunnelTable[3], before)) << c.text;
    }
  }
}

TEST_F(TunnelsTest, LinesLoseBlanksControlCharactersAndComments) {
  OwnedBuffer memory("\t  first\r\n// gone\n   // gone too\nsecond\x01\x1F");
  CMemoryStream stream(&memory.data, &memory.size, kModeRead);
  char line[kTunnelLineSize];
  ASSERT_EQ(ReadTunnelLine(stream, line), 1);
  EXPECT_STREQ(line, "first");
  ASSERT_EQ(ReadTunnelLine(stream, line), 1);
  EXPECT_STREQ(line, "second");
  EXPECT_EQ(ReadTunnelLine(stream, line), 0);
}

}  // namespace

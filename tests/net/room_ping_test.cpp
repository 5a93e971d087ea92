// The ping field's colour and tooltip: 0 ms the low-latency colour, 50 ms each byte the mean of
// the two colours' bytes, 100 ms and more the big-latency colour; the colours read from the
// language table as colour tags, anything else 0; the tooltip's text in place of the "%s".
#include "net_setup/room_ping.h"

#include <gtest/gtest.h>

#include "core/memory_stream.h"
#include "core/translation.h"
#include "data_writers/lan_writer.h"
#include "support/stream_buffers.h"

namespace {

TEST(RoomPing, TheColourFadesFromLowToBigOverTheFirstHundredMilliseconds) {
  const u32 low = 0xFF10E020, big = 0x80F03041;
  struct Case {
    u32 ms;
    u32 colour;
  };
  const Case cases[] = {{0, low}, {50, 0xBF808830}, {99, 0x81ED3140}, {100, big}, {250, big}};
  for (const Case& c : cases) EXPECT_EQ(BlendPingColour(low, big, c.ms), c.colour) << c.ms;
}

TEST(RoomPing, ColoursAndTheTooltipComeFromTheLanguageTable) {
  testing_support::OwnedBuffer buffer(testing_support::LanguageFile({{"translateLowLatencyColor", u"<0xFF00FF00>"},
                                                                     {"translateBigLatencyColor", u"red"},
                                                                     {"translatePingDescription_s", u"Ping%s ms %d"}}));
  CMemoryStream stream(&buffer.data, &buffer.size, kModeRead);
  ASSERT_TRUE(LoadLanguageFile(stream));
  EXPECT_EQ(ReadPingColour("translateLowLatencyColor"), 0xFF00FF00u);
  EXPECT_EQ(ReadPingColour("translateBigLatencyColor"), 0u) << "no colour tag";
  EXPECT_EQ(std::u16string(PingTooltip(42, 0xFF102030).Text()), u"Ping<t1=0c>\n<0xFF102030>42 ms %d");
  ClearTranslationTable();
}

}  // namespace

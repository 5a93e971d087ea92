// The status displays: the time of day and its rewrites, the wind's direction and its field,
// the pause line for a single player and a session's host (also after a rebuild of the
// windows), and the money field.
#include "hud/game_interface_status_displays.h"

#include <gtest/gtest.h>

#include "core/memory_stream.h"
#include "core/translation.h"
#include "hud/interface_settings.h"
#include "hud/interface_windows_fixture.h"
#include "hud/order_packets.h"
#include "net/net_session.h"
#include "data_writers/lan_writer.h"
#include "support/stream_buffers.h"
#include "ui/control.h"

namespace {

using namespace testing_support;

struct TSessionRouting : IOrderSession {
  bool IsSessionControlled() override { return true; }
};

class StatusDisplaysTest : public InterfaceWindowsTest {
 protected:
  StatusDisplaysTest() {
    ClearTranslationTable();
    OwnedBuffer buffer(LanguageFile({{"translateClockTimeAM", u"%d:%02d am"},
                                     {"translateClockTimePM", u"%d:%02d pm"},
                                     {"translateWindFormat", u"Wind %d"},
                                     {"translateWindDirectionW", u"W"},
                                     {"translateWindDirectionN", u"N"},
                                     {"translateWindDirectionNW", u"NW"},
                                     {"translatePauseMode", u"Paused"},
                                     {"translateServerPausePrefix", u"Host: "},
                                     {"translateMoneyDisplayFormat", u"%d / %d"}}));
    CMemoryStream stream(&buffer.data, &buffer.size, kModeRead);
    EXPECT_TRUE(LoadLanguageFile(stream));
    LoadSkins();
  }
  ~StatusDisplaysTest() override {
    ClearTranslationTable();
    ShowClock = 1;
  }
  std::string Field(i32 id) { return Narrow(ItemText(StatusWindow.Get(), id)); }
  void SetField(i32 id, const char16_t* text) {
    static_cast<CControl*>(StatusWindow->GetItem(id))->SetText(CWideString(text));
  }
  // The first tick of the day's minute.
  static u32 TickOf(i32 hour, i32 minute) {
    u32 tick = 0;
    i32 h = 0, m = 0;
    for (ClockFromTick(tick, &h, &m); h * 60 + m < hour * 60 + minute; ClockFromTick(++tick, &h, &m)) {
    }
    return tick;
  }
  void ShowTick(u32 tick) {
    session.tick = tick;
    gameInterface->UpdateClockAndWind();
  }
};

// A day is 16384 ticks and its last tick is minute 1440; hours from 12 use the PM text, hour 0
// shows as 0.
TEST_F(StatusDisplaysTest, TheClockReadsTheTimeOfDay) {
  const struct {
    u32 tick;
    i32 hour, minute;
    const char* text;
  } cases[] = {
      {0, 0, 0, "0:00 am"}, {16383, 24, 0, "12:00 pm"}, {8192, 12, 0, "12:00 pm"}, {16384 + 4096, 6, 0, "6:00 am"},
      {TickOf(13, 5), 13, 5, "1:05 pm"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.tick);
    i32 hour = -1, minute = -1;
    ClockFromTick(c.tick, &hour, &minute);
    EXPECT_EQ(hour, c.hour);
    EXPECT_EQ(minute, c.minute);
    EXPECT_EQ(Narrow(FormatClockText(hour, minute)), c.text);
  }
}

// 7:38 shows as 7:30 and the field is not written again until 7:40; with the clock switched off
// a redraw empties the field once and leaves it alone afterwards.
TEST_F(StatusDisplaysTest, TheClockIsRewrittenEveryTenMinutesAndEmptiedOnceWhenOff) {
  BuildWindows();
  ShowTick(TickOf(7, 38));
  EXPECT_EQ(Field(kClockField), "7:30 am");
  SetField(kClockField, u"kept");
  ShowTick(TickOf(7, 39));
  EXPECT_EQ(Field(kClockField), "kept");
  ShowTick(TickOf(7, 40));
  EXPECT_EQ(Field(kClockField), "7:40 am");
  SetShowClock(0);
  gameInterface->UpdateClockAndWind();
  EXPECT_EQ(Field(kClockField), "");
  SetField(kClockField, u"kept");
  ShowTick(TickOf(9, 0));
  EXPECT_EQ(Field(kClockField), "kept");
}

// The direction is 64 + atan2(y, x) in 256ths of a turn, named by its eighth of the circle.
TEST_F(StatusDisplaysTest, TheWindsDirectionIsNamedByItsEighth) {
  const struct {
    i32 x, y, d;
    const char* key;
  } cases[] = {
      {1, 0, 64, "translateWindDirectionW"},   {0, 1, 128, "translateWindDirectionN"},
      {-1, 0, 192, "translateWindDirectionE"}, {0, -1, 0, "translateWindDirectionS"},
      {1, 1, 96, "translateWindDirectionNW"},  {0, 0, 64, "translateWindDirectionW"},
      {-1, -1, 224, "translateWindDirectionSE"}, {3, -1, 51, "translateWindDirectionW"}, {1, -1, 32, "translateWindDirectionSW"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.x) + "," + std::to_string(c.y));
    EXPECT_EQ(WindDirection(c.x, c.y), c.d);
    EXPECT_EQ(Narrow(FormatWindText(4, c.x, c.y)), "Wind 4 " + Narrow(Translate(c.key)));
  }
}

// The field follows the wind's direction: a strength of 0 empties it, a new strength alone is
// not shown until the direction changes.
TEST_F(StatusDisplaysTest, TheWindFieldFollowsTheDirection) {
  BuildWindows();
  auto blow = [&](i32 x, i32 y, i32 strength) {
    level.wind[3] = x;
    level.wind[4] = y;
    level.wind[5] = strength;
    gameInterface->UpdateClockAndWind();
    return Field(kWindField);
  };
  EXPECT_EQ(blow(1, 0, 3), "Wind 3 W");
  EXPECT_EQ(blow(1, 0, 9), "Wind 3 W");
  EXPECT_EQ(blow(0, 1, 9), "Wind 9 N");
  EXPECT_EQ(blow(1, 1, 0), "");
}

// The pause line through the status line's default text: the host of a session sees the
// server's prefix, a single player the pause text alone; resuming empties it.
TEST_F(StatusDisplaysTest, ThePauseLineNamesTheHost) {
  BuildWindows();
  auto shown = [&](bool paused) {
    gameInterface->ShowPauseState(paused);
    ApplyPendingStatusText();
    return Narrow(GetShownStatusText());
  };
  EXPECT_EQ(shown(true), "Paused");
  EXPECT_EQ(shown(false), "");
  TSessionRouting routing;
  ScopedService<IOrderSession> routed(orderSession, routing);
  NetSession().SetFlags(NET_HOSTING);
  EXPECT_EQ(shown(true), "Host: Paused");
  NetSession().ClearFlags(NET_HOSTING);
  EXPECT_EQ(shown(true), "Paused") << "a session's guest";
  // Windows made anew while the game is paused show the pause again.
  session.paused = true;
  ASSERT_EQ(CreateGameWindows(), 1);
  ApplyPendingStatusText();
  EXPECT_EQ(Narrow(GetShownStatusText()), "Paused");
  session.paused = false;
  shown(false);
}

// The money field shows money and capacity unless the mission hands it to the scripts.
TEST_F(StatusDisplaysTest, TheMoneyFieldShowsMoneyAndCapacity) {
  BuildWindows();
  gameInterface->RefreshMoneyField();
  EXPECT_EQ(Narrow(ItemText(InterfaceBarWindow.Get(), kMoneyField)), "0 / 0");
  static_cast<CControl*>(InterfaceBarWindow->GetItem(kMoneyField))->SetText(CWideString(u"script"));
  session.mask = kMaskMoneyByScripts;
  gameInterface->RefreshMoneyField();
  EXPECT_EQ(Narrow(ItemText(InterfaceBarWindow.Get(), kMoneyField)), "script");
}

}  // namespace

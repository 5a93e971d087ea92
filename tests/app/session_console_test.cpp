// The session's console entries as a console script reaches them: OpenOnlineLobby asks the
// online lobby for its server selection screen; FrontEndClockScale speeds the front end's timers
// up within its range and leaves them as they are outside it.
#include "app/session_console.h"

#include <gtest/gtest.h>

#include "app/front_end_clock.h"
#include "core/console.h"
#include "core/cpu_clock.h"
#include "frontend_screens/statistics_page.h"
#include "net/online_lobby.h"
#include "support/temp_folder.h"

namespace {

class CCountingLobby : public IOnlineLobby {
 public:
  i32 OpenOnlineLobby() override {
    ++opened;
    return 1;
  }
  int opened = 0;
};

TEST(SessionConsoleTest, OpenOnlineLobbyOpensTheLobbyOnce) {
  testing_support::TempFolder folder;  // the console's history goes to its settings
  ResetConsole();
  ASSERT_EQ(RegisterSessionConsoleEntries(), 15);
  CCountingLobby lobby;
  IOnlineLobby* previous = onlineLobby.Install(&lobby);
  ConsoleExecuteLine("OpenOnlineLobby", false);
  EXPECT_EQ(lobby.opened, 1);
  onlineLobby.Install(previous);
  ResetConsole();
}

TEST(SessionConsoleTest, FrontEndClockScaleSpeedsTheStatisticsClockWithinItsRange) {
  testing_support::TempFolder folder;
  ResetConsole();
  ASSERT_EQ(RegisterSessionConsoleEntries(), 15);
  const u64 ownRate = StatisticsClockTicksPerMs();
  ASSERT_EQ(ownRate, u64(GetCpuClock()));
  struct Case {
    const char* line;
    u32 scale;  // the scale in force after the line
  };
  for (const Case& c : {Case{"FrontEndClockScale 10", 10}, Case{"FrontEndClockScale 21", 10},
                        Case{"FrontEndClockScale 0", 10}, Case{"FrontEndClockScale 20", 20},
                        Case{"FrontEndClockScale 1", 1}}) {
    SCOPED_TRACE(c.line);
    ConsoleExecuteLine(c.line, false);
    EXPECT_EQ(FrontEndClockScale(), c.scale);
    EXPECT_EQ(StatisticsClockTicksPerMs(), ownRate / c.scale);
  }
  ResetConsole();
}

}  // namespace

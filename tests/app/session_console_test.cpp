// The session's console entries as a console script reaches them: OpenOnlineLobby asks the
// online lobby for its server selection screen.
#include "app/session_console.h"

#include <gtest/gtest.h>

#include "core/console.h"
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
  ASSERT_EQ(RegisterSessionConsoleEntries(), 14);
  CCountingLobby lobby;
  IOnlineLobby* previous = onlineLobby.Install(&lobby);
  ConsoleExecuteLine("OpenOnlineLobby", false);
  EXPECT_EQ(lobby.opened, 1);
  onlineLobby.Install(previous);
  ResetConsole();
}

}  // namespace

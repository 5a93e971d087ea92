// The single-instance guard: a second holder, in this process or a forked one, sees
// "already running" until the first releases it.
#include "platform/single_instance.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "support/temp_folder.h"

namespace {

using platform::InstanceGuardState;
using platform::SingleInstanceGuard;

// Exit code of a forked process that tries the guard: 0 held, 1 already running, 2 failed.
int TryInChild(const char* name) {
  const pid_t child = fork();
  if (child == 0) {
    SingleInstanceGuard guard;
    const InstanceGuardState state = guard.Acquire(name);
    _exit(state == InstanceGuardState::Held ? 0 : state == InstanceGuardState::AlreadyRunning ? 1 : 2);
  }
  int status = -1;
  waitpid(child, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST(SingleInstance, SecondProcessSeesAlreadyRunning) {
  testing_support::TempFolder temp;
  SingleInstanceGuard first;
  ASSERT_EQ(first.Acquire("Orvanta1"), InstanceGuardState::Held);
  EXPECT_EQ(first.LockFilePath(), temp.ConfigHost() + "/Orvanta1.lock");
  EXPECT_EQ(TryInChild("Orvanta1"), 1);
  EXPECT_EQ(TryInChild("Orvanta2"), 0);  // other names are other guards
  first.Release();
  EXPECT_FALSE(first.IsHeld());
  EXPECT_EQ(TryInChild("Orvanta1"), 0);
}

TEST(SingleInstance, SecondGuardInTheSameProcessSeesAlreadyRunning) {
  testing_support::TempFolder temp;
  SingleInstanceGuard first;
  SingleInstanceGuard second;
  ASSERT_EQ(first.Acquire("Orvanta1"), InstanceGuardState::Held);
  EXPECT_EQ(second.Acquire("Orvanta1"), InstanceGuardState::AlreadyRunning);
  EXPECT_FALSE(second.IsHeld());
  {
    SingleInstanceGuard scoped;
    first.Release();
    EXPECT_EQ(scoped.Acquire("Orvanta1"), InstanceGuardState::Held);
  }
  EXPECT_EQ(second.Acquire("Orvanta1"), InstanceGuardState::Held);  // the scope released it
}

TEST(SingleInstance, NamesStayInsideTheFolderAndTheFolderIsMade) {
  testing_support::TempFolder temp;
  const std::string config = temp.Host("fresh/config");
  setenv("ORVANTA_CONFIG_DIR", config.c_str(), 1);
  platform::RegistryReload();
  SingleInstanceGuard guard;
  ASSERT_EQ(guard.Acquire("../x/y z"), InstanceGuardState::Held);
  EXPECT_EQ(guard.LockFilePath(), config + "/.._x_y_z.lock");
  SingleInstanceGuard empty;
  EXPECT_EQ(empty.Acquire(""), InstanceGuardState::Failed);
  EXPECT_EQ(empty.Acquire(nullptr), InstanceGuardState::Failed);
}

// Settings folders that cannot hold the lock (here below a plain file, which stops root too):
// the lock moves to the runtime folder, one per installation, so a second installation of the
// same user is no second copy, and a second copy of one installation still is.
TEST(SingleInstance, OutsideItsSettingsFolderTheLockIsStillOneAnInstallation) {
  testing_support::TempFolder temp;
  ASSERT_TRUE(testing_support::TempFolder::WriteText(temp.Host("plain"), "not a folder\n"));
  const std::string runtime = temp.Host("runtime");
  ASSERT_EQ(mkdir(runtime.c_str(), 0700), 0);
  const char* inherited = getenv("XDG_RUNTIME_DIR");
  const std::string kept = inherited != nullptr ? inherited : "";
  setenv("XDG_RUNTIME_DIR", runtime.c_str(), 1);
  const struct Case {
    const char* what;
    const char* secondFolder;
    InstanceGuardState second;
  } cases[] = {
      {"another installation", "plain/two", InstanceGuardState::Held},
      {"the same installation", "plain/one", InstanceGuardState::AlreadyRunning},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    setenv("ORVANTA_CONFIG_DIR", temp.Host("plain/one").c_str(), 1);
    platform::RegistryReload();
    SingleInstanceGuard first;
    ASSERT_EQ(first.Acquire("Orvanta1"), InstanceGuardState::Held);
    EXPECT_EQ(first.LockFilePath().rfind(runtime + "/Orvanta1-", 0), 0u) << first.LockFilePath();
    setenv("ORVANTA_CONFIG_DIR", temp.Host(c.secondFolder).c_str(), 1);
    platform::RegistryReload();
    SingleInstanceGuard second;
    EXPECT_EQ(second.Acquire("Orvanta1"), c.second);
  }
  if (inherited != nullptr) {
    setenv("XDG_RUNTIME_DIR", kept.c_str(), 1);
  } else {
    unsetenv("XDG_RUNTIME_DIR");
  }
}

}  // namespace

// SPDX-License-Identifier: GPL-3.0-or-later
// An X server for the tests that run the game in a window of its own.
#pragma once

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <vector>

extern char** environ;

namespace testing_support {

// An Xvfb server on a display number of its own choosing; ended by its process id.
class VirtualDisplay {
 public:
  VirtualDisplay() {
    int answer[2];
    if (pipe(answer) != 0) return;
    const std::string fd = std::to_string(answer[1]);
    std::vector<std::string> args{"Xvfb", "-displayfd", fd, "-screen", "0", "1280x1024x24", "-nolisten", "tcp"};
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addclose(&actions, answer[0]);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    if (posix_spawnp(&pid, "Xvfb", &actions, nullptr, argv.data(), environ) != 0) pid = 0;
    posix_spawn_file_actions_destroy(&actions);
    close(answer[1]);
    char number[16] = {};
    ssize_t got = 0;
    // Xvfb writes the number once it listens; an early end closes the pipe.
    while (pid != 0 && got < ssize_t(sizeof number) - 1) {
      const ssize_t part = read(answer[0], number + got, sizeof number - 1 - size_t(got));
      if (part <= 0 || number[got + part - 1] == '\n') {
        got += part > 0 ? part : 0;
        break;
      }
      got += part;
    }
    close(answer[0]);
    if (got > 1) name = ":" + std::string(number, size_t(got - 1));
  }
  ~VirtualDisplay() {
    if (pid == 0) return;
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
  }

  pid_t pid = 0;
  std::string name;  // empty when it did not start
};

}  // namespace testing_support

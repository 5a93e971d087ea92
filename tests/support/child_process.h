// A program of the build run as a child with its input and output on pipes: the test writes
// lines to it, waits for lines from it, closes its input, stops it or kills it.
#pragma once

#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace testing_support {

class ChildProcess {
 public:
  ChildProcess() = default;
  ~ChildProcess();  // kills a child still running
  ChildProcess(const ChildProcess&) = delete;
  ChildProcess& operator=(const ChildProcess&) = delete;

  bool Start(const std::string& program, const std::vector<std::string>& arguments);
  void WriteLine(const std::string& line);
  void CloseInput();
  // True once a line of the output begins with prefix, within the time limit.
  bool WaitForLine(const std::string& prefix, int limitMs);
  // True once a line of the output meets the test, within the time limit.
  bool WaitForLineWhere(const std::function<bool(const std::string&)>& test, int limitMs);
  void Kill();         // SIGKILL, as a crash would end it
  int Wait(int limitMs);  // the exit code; -1 on a time-out or a signal
  std::vector<std::string> Lines();
  int Pid() const { return pid_; }

 private:
  int pid_ = -1;
  int input_ = -1;
  int output_ = -1;
  std::thread reader_;
  std::mutex lock_;
  std::vector<std::string> lines_;
};

}  // namespace testing_support

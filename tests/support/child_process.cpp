// Child processes on pipes, for tests that run the build's tools.
#include "support/child_process.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>

namespace testing_support {

// The reader thread uses output_ until end of file, so that descriptor is closed after the join.
ChildProcess::~ChildProcess() {
  if (pid_ > 0) {
    Kill();
    Wait(5000);
  }
  CloseInput();
  if (reader_.joinable()) reader_.join();
  if (output_ >= 0) close(output_);
}

bool ChildProcess::Start(const std::string& program, const std::vector<std::string>& arguments) {
  int in[2], out[2];
  // O_CLOEXEC keeps the spare pipe ends out of the new program; the dup2 copies on 0 and 1 lack
  // the flag and survive execv.
  if (pipe2(in, O_CLOEXEC) != 0 || pipe2(out, O_CLOEXEC) != 0) return false;
  std::vector<char*> argv;
  argv.push_back(const_cast<char*>(program.c_str()));
  for (const std::string& a : arguments) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  pid_ = fork();
  if (pid_ < 0) return false;
  if (pid_ == 0) {
    dup2(in[0], 0);
    dup2(out[1], 1);
    execv(program.c_str(), argv.data());
    // Reached when execv fails, so Wait gives 127; _exit skips the exit handlers inherited from
    // the test process.
    _exit(127);
  }
  close(in[0]);
  // While the parent held this write end, the reader would never see end of file.
  close(out[1]);
  input_ = in[1];
  output_ = out[0];
  reader_ = std::thread([this] {
    std::string pending;
    char buffer[512];
    for (;;) {
      const ssize_t got = read(output_, buffer, sizeof buffer);
      if (got <= 0) break;
      pending.append(buffer, size_t(got));
      // Reads split anywhere: "ab\ncd" yields the line "ab" and keeps "cd" pending for the next
      // read.
      for (size_t end; (end = pending.find('\n')) != std::string::npos;) {
        std::lock_guard guard(lock_);
        lines_.push_back(pending.substr(0, end));
        pending.erase(0, end + 1);
      }
    }
  });
  return true;
}

void ChildProcess::WriteLine(const std::string& line) {
  if (input_ < 0) return;
  const std::string text = line + "\n";
  (void)!write(input_, text.data(), text.size());
}

void ChildProcess::CloseInput() {
  if (input_ >= 0) close(input_);
  input_ = -1;
}

bool ChildProcess::WaitForLine(const std::string& prefix, int limitMs) {
  return WaitForLineWhere([&](const std::string& line) { return line.rfind(prefix, 0) == 0; }, limitMs);
}

bool ChildProcess::WaitForLineWhere(const std::function<bool(const std::string&)>& test, int limitMs) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(limitMs);
  while (std::chrono::steady_clock::now() < end) {
    {
      // Held while test runs, so test must not call Lines(); released before the sleep so the
      // reader can append. Every line since Start is searched, including ones an earlier wait
      // matched.
      std::lock_guard guard(lock_);
      for (const std::string& line : lines_)
        if (test(line)) return true;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return false;
}

void ChildProcess::Kill() {
  if (pid_ > 0) kill(pid_, SIGKILL);
}

int ChildProcess::Wait(int limitMs) {
  if (pid_ <= 0) return -1;
  const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(limitMs);
  int status = 0;
  for (;;) {
    const pid_t done = waitpid(pid_, &status, WNOHANG);
    if (done == pid_) break;
    if (std::chrono::steady_clock::now() > end) return -1;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  // The reaped id may be reused, so Kill must no longer signal it; a second Wait returns -1.
  pid_ = -1;
  // After the join, Lines() holds every completed line of the output.
  if (reader_.joinable()) reader_.join();
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

std::vector<std::string> ChildProcess::Lines() {
  std::lock_guard guard(lock_);
  return lines_;
}

}  // namespace testing_support

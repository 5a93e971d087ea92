// A scripted TCP server on 127.0.0.1 for hostile-peer tests: it accepts one connection and
// plays its script on a thread of its own, reading length-prefixed frames and sending exact
// bytes, so a test can make a peer say what no well-behaved server would.
#pragma once

#include <atomic>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/types.h"

namespace testing_support {

struct RawTcpStep {
  enum Kind { ReadFrame, Send, Close };
  Kind kind = Send;
  std::vector<u8> bytes;  // Send
};

inline RawTcpStep ReadFrameStep() { return {RawTcpStep::ReadFrame, {}}; }
inline RawTcpStep SendStep(std::vector<u8> bytes) { return {RawTcpStep::Send, std::move(bytes)}; }
inline RawTcpStep CloseStep() { return {RawTcpStep::Close, {}}; }

class RawTcpServer {
 public:
  // Listens on an ephemeral port of 127.0.0.1 at once. Every wait is bounded (5 s), so a
  // client that never answers cannot hang the test.
  explicit RawTcpServer(std::vector<RawTcpStep> script);
  ~RawTcpServer();  // ends the script and closes everything
  RawTcpServer(const RawTcpServer&) = delete;
  RawTcpServer& operator=(const RawTcpServer&) = delete;

  u16 Port() const { return port_; }
  // The frames read so far (bodies without their length).
  std::vector<std::vector<u8>> Frames();
  // True once the script has run to its end (or stopped at a failed step).
  bool Finished() const { return finished_.load(); }

 private:
  void Run();

  std::vector<RawTcpStep> script_;
  int listener_ = -1;
  int connection_ = -1;
  u16 port_ = 0;
  std::atomic<bool> stop_{false};
  std::atomic<bool> finished_{false};
  std::mutex lock_;
  std::vector<std::vector<u8>> frames_;
  std::thread thread_;
};

}  // namespace testing_support

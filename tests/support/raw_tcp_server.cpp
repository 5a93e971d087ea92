// The scripted TCP server.
#include "support/raw_tcp_server.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstring>

namespace testing_support {

namespace {

// The limit applies to each wait, not to a whole step: a frame that arrives in pieces gets a new 5
// seconds for each piece.
constexpr int kStepLimitMs = 5000;

// Waits for the events in slices so that stop ends the wait; false on a time-out or stop.
bool WaitFor(int fd, short events, const std::atomic<bool>& stop) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kStepLimitMs);
  while (!stop.load() && std::chrono::steady_clock::now() < deadline) {
    pollfd probe{fd, events, 0};
    // The 20 ms slice bounds how late a stop is noticed. poll also returns above zero on a hang-up
    // or error, which the caller's next socket call then reports.
    if (poll(&probe, 1, 20) > 0) return true;
  }
  return false;
}

// TCP may deliver a frame in pieces, so the loop goes on until the count is used up. A count of
// zero succeeds without waiting, and a recv of 0 means that the peer has closed.
bool ReadExactly(int fd, u8* out, size_t count, const std::atomic<bool>& stop) {
  while (count > 0) {
    if (!WaitFor(fd, POLLIN, stop)) return false;
    const ssize_t got = recv(fd, out, count, 0);
    if (got <= 0) return false;
    out += got;
    count -= size_t(got);
  }
  return true;
}

bool SendAll(int fd, const u8* data, size_t count, const std::atomic<bool>& stop) {
  while (count > 0) {
    if (!WaitFor(fd, POLLOUT, stop)) return false;
    // MSG_NOSIGNAL turns a closed peer into an error return instead of a SIGPIPE that would end
    // the test process. MSG_DONTWAIT keeps a full send buffer from blocking past the stop flag;
    // the loop then waits again.
    const ssize_t sent = send(fd, data, count, MSG_NOSIGNAL | MSG_DONTWAIT);
    if (sent < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) continue;
    if (sent <= 0) return false;
    data += sent;
    count -= size_t(sent);
  }
  return true;
}

}  // namespace

// The port is left at zero, so bind picks a free one and getsockname reads it back. The thread
// starts last, once the listener and port that it and the test rely on are set.
RawTcpServer::RawTcpServer(std::vector<RawTcpStep> script) : script_(std::move(script)) {
  listener_ = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address);
  listen(listener_, 1);
  socklen_t length = sizeof address;
  getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length);
  port_ = ntohs(address.sin_port);
  thread_ = std::thread([this] { Run(); });
}

// The flag ends a wait in progress, and the join comes before the closes so that the thread is no
// longer using either descriptor.
RawTcpServer::~RawTcpServer() {
  stop_ = true;
  thread_.join();
  if (connection_ >= 0) close(connection_);
  close(listener_);
}

// Returns a copy made under the lock, since the script's thread may be appending a frame at the
// same time.
std::vector<std::vector<u8>> RawTcpServer::Frames() {
  std::lock_guard<std::mutex> guard(lock_);
  return frames_;
}

// Accepts one client, then plays the steps until one fails. If nobody connects within the limit,
// no step runs and the script still counts as finished.
void RawTcpServer::Run() {
  if (WaitFor(listener_, POLLIN, stop_)) connection_ = accept(listener_, nullptr, nullptr);
  bool going = connection_ >= 0;
  for (const RawTcpStep& step : script_) {
    if (!going) break;
    switch (step.kind) {
      case RawTcpStep::ReadFrame: {
        u8 prefix[4];
        going = ReadExactly(connection_, prefix, 4, stop_);
        u32 total = 0;
        std::memcpy(&total, prefix, 4);
        // The length counts its own four bytes: a prefix of 10 means a 6-byte body, and 4 means an
        // empty frame. Less than 4 would make the subtraction below wrap, and the upper bound of 1
        // MiB limits the allocation.
        going = going && total >= 4 && total <= (1u << 20);
        std::vector<u8> body(going ? total - 4 : 0);
        going = going && ReadExactly(connection_, body.data(), body.size(), stop_);
        if (going) {
          std::lock_guard<std::mutex> guard(lock_);
          frames_.push_back(std::move(body));
        }
        break;
      }
      case RawTcpStep::Send:
        going = SendAll(connection_, step.bytes.data(), step.bytes.size(), stop_);
        break;
      case RawTcpStep::Close:
        close(connection_);
        // Resetting the descriptor keeps the destructor from closing it a second time. Steps after
        // a close are not played.
        connection_ = -1;
        going = false;
        break;
    }
  }
  finished_ = true;
}

}  // namespace testing_support

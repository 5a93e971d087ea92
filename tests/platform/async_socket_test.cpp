// The asynchronous sockets on 127.0.0.1: notifications arrive as window messages of the main
// thread's pump, in the order and number the lobby protocol relies on.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "platform/async_socket.h"
#include "platform/window.h"

namespace {

using namespace platform;

constexpr u32 kNote = 0x505;

// The window message unpacked: wParam names the socket, or the lookup for a host query, and lParam
// carries the event in its low word and the error in its high word.
struct Note {
  u32 message;
  WParam socket;
  u32 event;
  u32 error;
};
// Global because the window procedure is a plain function with no fixture to reach; SetUp empties
// it for each test.
std::vector<Note> notes;

// Keeps the messages 0x500 to 0x505 in order of arrival and leaves the rest to the default
// procedure. A test message outside that range would go unrecorded.
LResult Record(WindowHandle window, u32 message, WParam wParam, LParam lParam) {
  if (message < 0x500 || message > 0x505) return DefWindowProc(window, message, wParam, lParam);
  notes.push_back({message, wParam, LowWord(u64(lParam)), HighWord(u64(lParam))});
  return 0;
}

// Pumps for a while: long enough for loopback, short enough for a test.
void Pump(int ms = 100) {
  const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
  while (std::chrono::steady_clock::now() < until) {
    WindowMessage message;
    while (PeekMessage(&message, true)) DispatchMessage(message);
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
}

// The error is packed above the event, so comparing with a bare event constant also checks that
// the error was 0.
std::vector<u32> Events(u32 message) {
  std::vector<u32> out;
  for (const Note& note : notes) {
    if (note.message == message) out.push_back(note.event | (note.error << 16));
  }
  return out;
}

// The listener and the peer are plain system sockets, so just one end of the connection is the
// layer under test.
class AsyncSocketTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(InitVideo(VideoBackEndKind::Headless));
    WindowCreateInfo info;
    info.proc = &Record;
    window = CreateWindow(info);
    notes.clear();
    listener = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // The port was left at 0, so the system picks a free one and getsockname reads it back below.
    ASSERT_EQ(bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    listen(listener, 4);
    socklen_t length = sizeof address;
    getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length);
    port = ntohs(address.sin_port);
  }
  void TearDown() override {
    // A test that closes the peer itself must set it to -1, or the descriptor would be closed
    // twice.
    if (peer >= 0) close(peer);
    close(listener);
    DestroyWindow(window);
  }
  // A connected socket whose read, write and close notifications go to the window.
  SocketHandle Connected() {
    ISocketLayer& sockets = SystemSockets();
    const SocketHandle socket = sockets.OpenSocket(kAddressFamilyInet, kSocketTypeStream, 0);
    sockets.AsyncSelect(socket, window, 0x502, kSocketConnect);
    // A socket address as bytes: the family 2 with its low byte first, then the port high byte
    // first, so 0x1234 becomes 0x12, 0x34, then 127.0.0.1.
    const u8 address[16] = {2, 0, u8(port >> 8), u8(port), 127, 0, 0, 1};
    EXPECT_EQ(sockets.Connect(socket, address, 16), -1);
    EXPECT_EQ(sockets.GetLastError(), kSocketErrorWouldBlock);
    // The listener blocks, so this returns once the connection is there. The connect notification
    // still waits for the pump.
    peer = accept(listener, nullptr, nullptr);
    Pump();
    EXPECT_EQ(Events(0x502), (std::vector<u32>{kSocketConnect}));
    // From here on notifications use another message number, which keeps them apart from the
    // connect event.
    sockets.AsyncSelect(socket, window, kNote, kSocketRead | kSocketWrite | kSocketClose);
    return socket;
  }

  WindowHandle window = 0;
  int listener = -1;
  int peer = -1;
  u16 port = 0;
};

TEST_F(AsyncSocketTest, ReadWriteAndCloseArriveOnceEachUntilReArmed) {
  ISocketLayer& sockets = SystemSockets();
  const SocketHandle socket = Connected();
  Pump();
  // Armed while writable: one write notification, not one per poll.
  EXPECT_EQ(Events(kNote), (std::vector<u32>{kSocketWrite}));
  notes.clear();
  ASSERT_EQ(send(peer, "abc", 3, 0), 3);
  Pump();
  EXPECT_EQ(Events(kNote), (std::vector<u32>{kSocketRead}));
  u8 buffer[8];
  // Two of the three bytes are taken on purpose, so that data is left to report.
  EXPECT_EQ(sockets.Receive(socket, buffer, 2, 0), 2);
  Pump();  // a byte is left: the receive earns the next read notification
  EXPECT_EQ(Events(kNote), (std::vector<u32>{kSocketRead, kSocketRead}));
  EXPECT_EQ(sockets.Receive(socket, buffer, 8, 0), 1);
  EXPECT_EQ(sockets.Receive(socket, buffer, 8, 0), -1);
  EXPECT_EQ(sockets.GetLastError(), kSocketErrorWouldBlock);
  notes.clear();
  close(peer);
  peer = -1;
  Pump();
  EXPECT_EQ(Events(kNote), (std::vector<u32>{kSocketClose}));
  EXPECT_EQ(sockets.CloseSocket(socket), 0);
  EXPECT_EQ(sockets.Send(socket, buffer, 1, 0), -1);
  EXPECT_EQ(sockets.GetLastError(), kSocketErrorBadHandle);
  // Handles are never reused, so a notification still queued for this one names no other.
  const SocketHandle next = sockets.OpenSocket(kAddressFamilyInet, kSocketTypeStream, 0);
  EXPECT_NE(next, socket);
  sockets.CloseSocket(next);
}

TEST_F(AsyncSocketTest, RefusedConnectAndUnknownHostCarryTheirErrors) {
  ISocketLayer& sockets = SystemSockets();
  // With the listener gone nothing accepts on its port, so the connect is refused. The new socket
  // is never bound and just gives TearDown a valid descriptor to close.
  close(listener);
  listener = ::socket(AF_INET, SOCK_STREAM, 0);
  const SocketHandle socket = sockets.OpenSocket(kAddressFamilyInet, kSocketTypeStream, 0);
  sockets.AsyncSelect(socket, window, 0x502, kSocketConnect);
  const u8 address[16] = {2, 0, u8(port >> 8), u8(port), 127, 0, 0, 1};
  sockets.Connect(socket, address, 16);
  Pump();
  EXPECT_EQ(Events(0x502), (std::vector<u32>{kSocketConnect | (u32(kSocketErrorConnectionRefused) << 16)}));
  sockets.CloseSocket(socket);

  u8 missing[1024] = {};
  u8 entry[1024] = {};
  // Empty labels fail in the resolver itself: no name server is asked.
  const u32 lookup = sockets.AsyncGetHostByName(window, 0x500, "no..such..host", missing, 1024);
  ASSERT_NE(lookup, 0u);
  const u32 found = sockets.AsyncGetHostByName(window, 0x500, "127.0.0.1", entry, 1024);
  std::vector<std::pair<WParam, u32>> ends;
  // Name lookups take an unknown time, so this waits up to 100 rounds of 100 ms, about ten
  // seconds. The list is rebuilt from all notes in each round, hence the clear.
  for (int waited = 0; ends.size() < 2 && waited < 100; ++waited) {
    Pump(100);
    ends.clear();
    for (const Note& note : notes) {
      if (note.message == 0x500) ends.push_back({note.socket, note.error});
    }
  }
  // The two lookups may finish in either order. Sorting by handle makes the result comparable, and
  // expects the earlier lookup to have the smaller handle.
  std::sort(ends.begin(), ends.end());
  EXPECT_EQ(ends, (std::vector<std::pair<WParam, u32>>{{lookup, kSocketErrorHostNotFound}, {found, 0}}));
  u8 ip[4] = {};
  ASSERT_TRUE(FirstHostAddress(entry, sizeof entry, ip));
  EXPECT_EQ(std::vector<u8>(ip, ip + 4), (std::vector<u8>{127, 0, 0, 1}));
}

}  // namespace

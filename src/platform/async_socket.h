// Stream sockets that report through window messages, shaped after the asynchronous socket
// calls of the lobby protocol: a host lookup on a worker thread that posts its end, readiness
// notifications (connect, read, write, close) posted to a window, and non-blocking
// connect/send/recv/close with the error numbers the protocol code tests.
//
// The main thread's PeekMessage polls the registered sockets (poll with time-out 0), so
// notifications arrive inside the message pump like any other message. Socket handles are
// never reused, so a notification still queued for a closed socket names no live one.
#pragma once

#include "platform/types.h"
#include "platform/window.h"

namespace platform {

using SocketHandle = u32;
inline constexpr SocketHandle kInvalidSocket = 0xFFFFFFFFu;

// Notification events: the low 16 bits of a notification's lParam; the error is the high 16.
enum : u32 {
  kSocketRead = 0x01,
  kSocketWrite = 0x02,
  kSocketConnect = 0x10,
  kSocketClose = 0x20,
};

// Error numbers, as the protocol code compares them.
enum : i32 {
  kSocketErrorInterrupted = 10004,
  kSocketErrorBadHandle = 10038,
  kSocketErrorInvalid = 10022,
  kSocketErrorWouldBlock = 10035,
  kSocketErrorNetworkUnreachable = 10051,
  kSocketErrorConnectionAborted = 10053,
  kSocketErrorConnectionReset = 10054,
  kSocketErrorNotConnected = 10057,
  kSocketErrorTimedOut = 10060,
  kSocketErrorConnectionRefused = 10061,
  kSocketErrorHostUnreachable = 10065,
  kSocketErrorHostNotFound = 11001,
  kSocketErrorTryAgain = 11002,
  kSocketErrorNoRecovery = 11003,
};

inline constexpr i32 kAddressFamilyInet = 2;
inline constexpr i32 kSocketTypeStream = 1;
// A host entry as the lookup writes it into the caller's buffer: u16 family, u16 address
// length (4), u32 address count, then the IPv4 addresses in network byte order.
inline constexpr u32 kHostEntryHeaderSize = 8;

// The first IPv4 address of a host entry; false when it holds none.
bool FirstHostAddress(const u8* hostEntry, u32 size, u8 address[4]);

// The socket calls the lobby client makes, so a test can stand in for the system's. Results
// follow the asynchronous socket library: 0 or a count for success, -1 (or 0 handles) for
// failure with the reason in GetLastError.
class ISocketLayer {
 public:
  virtual ~ISocketLayer() = default;
  // Looks name up and posts message to window with wParam the handle and lParam's high word
  // the error (0 found). The entry is written into hostEntry before the post. 0 on failure.
  virtual u32 AsyncGetHostByName(WindowHandle window, u32 message, const char* name,
                                 u8* hostEntry, u32 size) = 0;
  // Nothing is written or posted for a cancelled lookup. 0, or -1 for an unknown handle.
  virtual i32 CancelAsyncRequest(u32 lookup) = 0;
  // Events 0 stop the socket's notifications. Also makes the socket non-blocking, and posts a
  // write notification again while the socket is writable.
  virtual i32 AsyncSelect(SocketHandle socket, WindowHandle window, u32 message, u32 events) = 0;
  virtual i32 GetLastError() = 0;
  virtual SocketHandle OpenSocket(i32 family, i32 type, i32 protocol) = 0;
  // address: 16 bytes, family (u16 little-endian), port and IPv4 address in network order.
  virtual i32 Connect(SocketHandle socket, const u8* address, i32 length) = 0;
  virtual i32 SetNonBlocking(SocketHandle socket, bool nonBlocking) = 0;
  virtual i32 Send(SocketHandle socket, const u8* data, i32 length, i32 flags) = 0;
  virtual i32 Receive(SocketHandle socket, u8* data, i32 length, i32 flags) = 0;
  virtual i32 CloseSocket(SocketHandle socket) = 0;
};

// The system's sockets (POSIX TCP).
ISocketLayer& SystemSockets();

// Posts the notifications that the registered sockets have earned. PeekMessage calls it on
// the main thread; true when sockets are registered, so a waiting GetMessage keeps polling.
bool PollAsyncSockets();

}  // namespace platform

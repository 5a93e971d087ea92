// The system's sockets behind the asynchronous socket layer: POSIX TCP, getaddrinfo on a
// worker thread per lookup, and readiness turned into posted window messages by a poll that
// the main thread's message pump runs.
#include "platform/async_socket.h"

#include <errno.h>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace platform {

// Needs at least 12 bytes, the header plus one address. Family and length are read as
// little-endian byte pairs, while the count is copied in the machine's own order, just as
// RunLookup stores it. With 02 00 04 00 and a count of 1, bytes 8 to 11 are the result; on false,
// address is left untouched.
bool FirstHostAddress(const u8* hostEntry, u32 size, u8 address[4]) {
  if (hostEntry == nullptr || size < kHostEntryHeaderSize + 4) return false;
  const u32 family = hostEntry[0] | (u32(hostEntry[1]) << 8);
  const u32 length = hostEntry[2] | (u32(hostEntry[3]) << 8);
  u32 count = 0;
  std::memcpy(&count, hostEntry + 4, 4);
  if (family != u32(kAddressFamilyInet) || length != 4 || count == 0) return false;
  std::memcpy(address, hostEntry + kHostEntryHeaderSize, 4);
  return true;
}

namespace {

// EAGAIN, EINPROGRESS and EALREADY share one number, which Connect and Send test to tell "not yet"
// from a real failure. An errno without a case of its own becomes kSocketErrorInvalid.
i32 MapErrno(int error) {
  switch (error) {
    case 0: return 0;
    case EAGAIN:
#if EWOULDBLOCK != EAGAIN
    // Compiled only where the two constants differ, since equal case labels do not compile.
    case EWOULDBLOCK:
#endif
    case EINPROGRESS:
    case EALREADY: return kSocketErrorWouldBlock;
    case EINTR: return kSocketErrorInterrupted;
    case EBADF:
    case ENOTSOCK: return kSocketErrorBadHandle;
    case ECONNRESET:
    case EPIPE: return kSocketErrorConnectionReset;
    case ECONNABORTED: return kSocketErrorConnectionAborted;
    case ECONNREFUSED: return kSocketErrorConnectionRefused;
    case ENOTCONN: return kSocketErrorNotConnected;
    case ETIMEDOUT: return kSocketErrorTimedOut;
    case ENETUNREACH: return kSocketErrorNetworkUnreachable;
    case EHOSTUNREACH: return kSocketErrorHostUnreachable;
    default: return kSocketErrorInvalid;
  }
}

// getaddrinfo returns codes of its own rather than errno values, so they need a separate table.
i32 MapLookupError(int error) {
  switch (error) {
    case 0: return 0;
    case EAI_AGAIN: return kSocketErrorTryAgain;
    case EAI_NONAME:
#ifdef EAI_NODATA
    case EAI_NODATA:
#endif
    case EAI_FAMILY: return kSocketErrorHostNotFound;
    default: return kSocketErrorNoRecovery;
  }
}

// State of one open socket, read and changed only under CSystemSockets::lock. It moves from
// connecting to connected and at last to closePosted.
struct SocketRecord {
  int fd = -1;
  WindowHandle window = 0;
  u32 message = 0;
  // The mask given to AsyncSelect; while it is 0, Poll skips the socket.
  u32 events = 0;
  bool connecting = false;
  bool connected = false;
  bool readPosted = false;  // a read notification waits for the next receive
  bool writeArmed = false;  // one write notification owed once the socket is writable
  // Set at end of stream or on a hard receive error and not cleared again, so it ends the read,
  // write and close notifications of this socket.
  bool closePosted = false;
};

// hostEntry is the caller's buffer, not a copy: it must stay valid until the lookup's message is
// posted or the lookup is cancelled.
struct LookupRecord {
  WindowHandle window = 0;
  u32 message = 0;
  u8* hostEntry = nullptr;
  u32 size = 0;
  bool cancelled = false;
};

class CSystemSockets final : public ISocketLayer {
 public:
  // The minimum of 12 bytes also protects RunLookup, which subtracts the header size from the
  // unsigned size. A return of 0 means failure, so real handles start at 1.
  u32 AsyncGetHostByName(WindowHandle window, u32 message, const char* name, u8* hostEntry,
                         u32 size) override {
    if (name == nullptr || hostEntry == nullptr || size < kHostEntryHeaderSize + 4) {
      lastError = kSocketErrorInvalid;
      return 0;
    }
    u32 handle = 0;
    {
      std::lock_guard<std::mutex> guard(lock);
      // Registered before the thread starts, because RunLookup drops its result when it finds no
      // record for its handle.
      handle = nextLookup++;
      lookups[handle] = LookupRecord{window, message, hostEntry, size, false};
    }
    // The name is copied into the closure, as the caller's string may be gone before the detached
    // thread reads it.
    std::thread([this, handle, host = std::string(name)] { RunLookup(handle, host); }).detach();
    return handle;
  }

  // The blocked getaddrinfo is not interrupted; the record is only marked, and RunLookup erases it
  // later. The mark is set under the lock that RunLookup holds while writing, so the buffer is not
  // written after a successful return. A finished lookup has no record left and gives -1.
  i32 CancelAsyncRequest(u32 lookup) override {
    std::lock_guard<std::mutex> guard(lock);
    auto found = lookups.find(lookup);
    if (found == lookups.end()) {
      lastError = kSocketErrorInvalid;
      return -1;
    }
    found->second.cancelled = true;
    return 0;
  }

  // Replaces the earlier registration as a whole. Clearing readPosted makes data that is still
  // unread be reported again by the next poll.
  i32 AsyncSelect(SocketHandle socket, WindowHandle window, u32 message, u32 events) override {
    bool postWrite = false;
    {
      std::lock_guard<std::mutex> guard(lock);
      SocketRecord* record = FindLocked(socket);
      if (record == nullptr) return -1;
      fcntl(record->fd, F_SETFL, fcntl(record->fd, F_GETFL) | O_NONBLOCK);
      record->window = window;
      record->message = message;
      record->events = events;
      record->readPosted = false;
      record->writeArmed = (events & kSocketWrite) != 0;
      // The write notification of a writable socket is posted by the call itself, so that a
      // later call that drops the write event does not take it back.
      if (record->writeArmed && record->connected && !record->closePosted && window != 0) {
        // With time-out 0 this only samples the state, so the lock is not held for a wait. If the
        // socket is not writable yet, writeArmed stays set and PollOne posts later.
        pollfd probe{record->fd, POLLOUT, 0};
        if (::poll(&probe, 1, 0) > 0 && (probe.revents & POLLOUT)) {
          record->writeArmed = false;
          postWrite = true;
        }
      }
    }
    if (postWrite) PostMessage(window, message, socket, MakeLParam(i32(kSocketWrite), 0));
    return 0;
  }

  // The value is per thread, so it must be asked for on the thread whose call failed.
  i32 GetLastError() override { return lastError; }

  SocketHandle OpenSocket(i32 family, i32 type, i32 protocol) override {
    if (family != kAddressFamilyInet || type != kSocketTypeStream) {
      lastError = kSocketErrorInvalid;
      return kInvalidSocket;
    }
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, protocol);
    if (fd < 0) {
      lastError = MapErrno(errno);
      return kInvalidSocket;
    }
    std::lock_guard<std::mutex> guard(lock);
    // The table has handles of its own because the system may give a closed descriptor's number to
    // the next socket.
    const SocketHandle handle = nextSocket++;
    sockets[handle].fd = fd;
    return handle;
  }

  // On a non-blocking socket the usual result is -1 with kSocketErrorWouldBlock, and the outcome
  // arrives as a connect notification. Only 8 bytes are read: family in 0 and 1, port in 2 and 3,
  // address in 4 to 7. Port and address are copied as they are, being in network order already.
  i32 Connect(SocketHandle socket, const u8* address, i32 length) override {
    std::lock_guard<std::mutex> guard(lock);
    SocketRecord* record = FindLocked(socket);
    if (record == nullptr) return -1;
    if (address == nullptr || length < 8 || (address[0] | (address[1] << 8)) != kAddressFamilyInet) {
      lastError = kSocketErrorInvalid;
      return -1;
    }
    sockaddr_in target{};
    target.sin_family = AF_INET;
    std::memcpy(&target.sin_port, address + 2, 2);
    std::memcpy(&target.sin_addr, address + 4, 4);
    if (::connect(record->fd, reinterpret_cast<const sockaddr*>(&target), sizeof target) == 0) {
      record->connecting = true;  // the connect notification follows from the next poll
      return 0;
    }
    lastError = MapErrno(errno);
    if (lastError == kSocketErrorWouldBlock) record->connecting = true;
    return -1;
  }

  i32 SetNonBlocking(SocketHandle socket, bool nonBlocking) override {
    std::lock_guard<std::mutex> guard(lock);
    SocketRecord* record = FindLocked(socket);
    if (record == nullptr) return -1;
    // The present flags are read first, so that only O_NONBLOCK changes.
    const int flags = fcntl(record->fd, F_GETFL);
    fcntl(record->fd, F_SETFL, nonBlocking ? flags | O_NONBLOCK : flags & ~O_NONBLOCK);
    return 0;
  }

  i32 Send(SocketHandle socket, const u8* data, i32 length, i32 flags) override {
    std::lock_guard<std::mutex> guard(lock);
    SocketRecord* record = FindLocked(socket);
    if (record == nullptr) return -1;
    if (length <= 0) return 0;
    // Without MSG_NOSIGNAL, sending to a peer that has closed would raise SIGPIPE, which by
    // default ends the process. The count returned may be smaller than length.
    const ssize_t sent = ::send(record->fd, data, size_t(length), flags | MSG_NOSIGNAL);
    if (sent >= 0) return i32(sent);
    lastError = MapErrno(errno);
    // As the socket library does, a send that would block earns a write notification.
    if (lastError == kSocketErrorWouldBlock) record->writeArmed = true;
    return -1;
  }

  i32 Receive(SocketHandle socket, u8* data, i32 length, i32 flags) override {
    std::lock_guard<std::mutex> guard(lock);
    SocketRecord* record = FindLocked(socket);
    if (record == nullptr) return -1;
    // Cleared before the receive and whatever its result, so the next poll reports whatever is
    // still waiting. One read notification is thus owed per Receive call, not per packet.
    record->readPosted = false;
    if (length <= 0) return 0;
    const ssize_t got = ::recv(record->fd, data, size_t(length), flags);
    if (got >= 0) return i32(got);
    lastError = MapErrno(errno);
    return -1;
  }

  i32 CloseSocket(SocketHandle socket) override {
    std::lock_guard<std::mutex> guard(lock);
    auto found = sockets.find(socket);
    if (found == sockets.end()) {
      lastError = kSocketErrorBadHandle;
      return -1;
    }
    ::close(found->second.fd);
    sockets.erase(found);
    return 0;
  }

  // Works in two steps: PollOne updates the records and collects events under the lock, then the
  // messages are posted. The result says that something is registered, not that something was
  // posted.
  bool Poll() {
    struct Post {
      WindowHandle window;
      u32 message;
      SocketHandle socket;
      u32 event;
      i32 error;
    };
    std::vector<Post> posts;
    bool any = false;
    {
      std::lock_guard<std::mutex> guard(lock);
      for (auto& entry : sockets) {
        const SocketHandle handle = entry.first;
        SocketRecord& record = entry.second;
        if (record.events == 0 || record.window == 0) continue;
        any = true;
        PollOne(record, [&](u32 event, i32 error) {
          posts.push_back({record.window, record.message, handle, event, error});
        });
      }
      // A running lookup counts as well, so the caller keeps polling although no socket may be
      // registered yet.
      any = any || !lookups.empty();
    }
    // Posted outside the lock: a window's queue has locks of its own.
    for (const Post& post : posts) {
      PostMessage(post.window, post.message, post.socket, MakeLParam(i32(post.event), post.error));
    }
    return any;
  }

 private:
  // Advances one socket by what a poll without waiting shows. A pass that ends a connect posts
  // nothing else; later passes may post a read and a write together.
  template <class PostFn>
  void PollOne(SocketRecord& record, PostFn post) {
    pollfd probe{record.fd, POLLIN | POLLOUT, 0};
    if (::poll(&probe, 1, 0) <= 0) return;
    if (record.connecting) {
      if ((probe.revents & (POLLOUT | POLLERR | POLLHUP)) == 0) return;
      int error = 0;
      socklen_t length = sizeof error;
      // Writability alone does not tell success from failure. SO_ERROR holds the outcome of the
      // connect, 0 for success, and reading it clears it.
      getsockopt(record.fd, SOL_SOCKET, SO_ERROR, &error, &length);
      record.connecting = false;
      record.connected = error == 0;
      if (record.events & kSocketConnect) post(kSocketConnect, MapErrno(error));
      return;
    }
    if (!record.connected || record.closePosted) return;
    if ((record.events & (kSocketRead | kSocketClose)) && !record.readPosted &&
        (probe.revents & (POLLIN | POLLHUP | POLLERR))) {
      u8 byte = 0;
      // POLLIN is raised for data and for end of stream alike. Peeking one byte tells them apart
      // without consuming it: above 0 is data, 0 is an orderly end. Waiting bytes are seen first,
      // so an orderly close is reported only once they have been received.
      const ssize_t peeked = ::recv(record.fd, &byte, 1, MSG_PEEK | MSG_DONTWAIT);
      if (peeked > 0) {
        if (record.events & kSocketRead) {
          record.readPosted = true;
          post(kSocketRead, 0);
        }
      } else if (peeked == 0 || (errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR)) {
        record.closePosted = true;
        if (record.events & kSocketClose) post(kSocketClose, peeked == 0 ? 0 : MapErrno(errno));
        return;
      }
    }
    // Fires once per arming. A send that would block or a new AsyncSelect arms it again; otherwise
    // an idle writable socket would post on every poll.
    if ((record.events & kSocketWrite) && record.writeArmed && (probe.revents & POLLOUT)) {
      record.writeArmed = false;
      post(kSocketWrite, 0);
    }
  }

  // The caller must hold the lock, and the pointer is good only while it does, since CloseSocket
  // erases records. A miss sets lastError, so callers just return -1.
  SocketRecord* FindLocked(SocketHandle socket) {
    auto found = sockets.find(socket);
    if (found == sockets.end()) {
      lastError = kSocketErrorBadHandle;
      return nullptr;
    }
    return &found->second;
  }

  // Runs on the worker thread and takes the lock only after getaddrinfo has returned, so a slow
  // lookup does not hold up socket calls.
  void RunLookup(u32 handle, const std::string& host) {
    addrinfo hints{};
    hints.ai_family = AF_INET;
    // Without a socket type, getaddrinfo may list the same address once for each type.
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* found = nullptr;
    const int result = getaddrinfo(host.c_str(), nullptr, &hints, &found);
    std::vector<u8> entry(kHostEntryHeaderSize, 0);
    u32 count = 0;
    for (addrinfo* at = found; result == 0 && at != nullptr; at = at->ai_next) {
      if (at->ai_family != AF_INET) continue;
      const auto* address = reinterpret_cast<const sockaddr_in*>(at->ai_addr);
      const u8* bytes = reinterpret_cast<const u8*>(&address->sin_addr);
      entry.insert(entry.end(), bytes, bytes + 4);
      ++count;
    }
    if (found != nullptr) freeaddrinfo(found);
    entry[0] = u8(kAddressFamilyInet);
    entry[2] = 4;
    std::memcpy(entry.data() + 4, &count, 4);
    const i32 error = result != 0 ? MapLookupError(result) : count == 0 ? kSocketErrorHostNotFound : 0;
    std::lock_guard<std::mutex> guard(lock);
    auto record = lookups.find(handle);
    if (record == lookups.end()) return;
    // The check, the write and the post happen under one lock, so a cancel comes before all of
    // them or finds no record.
    if (!record->second.cancelled) {
      // The list is cut to the caller's buffer. A size of 20 gives (20 - 8) / 4 = 3, so of five
      // addresses three are copied, the count is rewritten to 3 and 20 bytes are written.
      const u32 fits = (record->second.size - kHostEntryHeaderSize) / 4;
      if (count > fits) {
        count = fits;
        std::memcpy(entry.data() + 4, &count, 4);
      }
      // A failed lookup comes here too and writes just the header, with a count of 0.
      std::memcpy(record->second.hostEntry, entry.data(), kHostEntryHeaderSize + 4 * count);
      PostMessage(record->second.window, record->second.message, handle, MakeLParam(0, error));
    }
    lookups.erase(record);
  }

  std::mutex lock;
  std::map<SocketHandle, SocketRecord> sockets;
  std::map<u32, LookupRecord> lookups;
  SocketHandle nextSocket = 0x100;
  u32 nextLookup = 1;
  static thread_local i32 lastError;
};

thread_local i32 CSystemSockets::lastError = 0;

CSystemSockets& Instance() {
  // Never destroyed: lookup threads may still finish during the program's exit.
  static CSystemSockets* sockets = new CSystemSockets;
  return *sockets;
}

}  // namespace

ISocketLayer& SystemSockets() { return Instance(); }

bool PollAsyncSockets() { return Instance().Poll(); }

}  // namespace platform

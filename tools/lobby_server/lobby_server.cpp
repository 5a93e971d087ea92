// The lobby server's connections, blocks and accounts.
#include "lobby_server/lobby_server.h"

#include <arpa/inet.h>
#include <dirent.h>
#include <errno.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/epoll.h>
#include <sys/socket.h>
#include <sodium.h>
#include <unistd.h>
#include <zlib.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <fstream>
#include <iterator>
#include <thread>

#include "lobby_server/connection.h"
#include "lobby_server/password_checks.h"

namespace lobby_server {

namespace {

// s_addr holds the octets in network order, so the first lands in the lowest byte here.
u32 PeerAddress(const sockaddr_in& peer) {
  u32 address = 0;
  std::memcpy(&address, &peer.sin_addr.s_addr, 4);
  return address;
}

// Prints the lowest byte first, matching PeerAddress: 0x0201A8C0 becomes 192.168.1.2.
std::string AddressText(u32 address) {
  return std::to_string(address & 0xFF) + "." + std::to_string((address >> 8) & 0xFF) + "." +
         std::to_string((address >> 16) & 0xFF) + "." + std::to_string(address >> 24);
}

// The steady clock does not jump when the system time is set, so the timeouts and windows measured
// with it hold.
u64 SteadyMs() {
  return u64(std::chrono::duration_cast<std::chrono::milliseconds>(
                 std::chrono::steady_clock::now().time_since_epoch())
                 .count());
}

// Lowest byte first, whatever the machine: 258 is written as 02 01 00 00.
void PutU32(std::vector<u8>& out, u32 value) {
  for (int i = 0; i < 4; ++i) out.push_back(u8(value >> (8 * i)));
}

// The length counts bytes, and no zero byte follows the text. Reader::Text reads the same form.
void PutText(std::vector<u8>& out, const std::string& text) {
  PutU32(out, u32(text.size()));
  out.insert(out.end(), text.begin(), text.end());
}

std::vector<u8> Deflate(const std::vector<u8>& plain) {
  // The bound is large enough for the worst case; compress2 then sets the size to what it really
  // used. A failure gives an empty result.
  uLongf size = compressBound(uLong(plain.size()));
  std::vector<u8> packed(size);
  if (compress2(packed.data(), &size, plain.data(), uLong(plain.size()), 6) != Z_OK) return {};
  packed.resize(size);
  return packed;
}

bool Inflate(const std::vector<u8>& packed, std::vector<u8>& plain) {
  z_stream stream{};
  if (inflateInit(&stream) != Z_OK) return false;
  stream.next_in = const_cast<Bytef*>(packed.data());
  stream.avail_in = uInt(packed.size());
  u8 chunk[4096];
  int result = Z_OK;
  // The limit keeps a small packed block from swelling without end. It is tested before each
  // chunk, so the result can pass it by at most one chunk.
  while (result == Z_OK && plain.size() <= kMaxClientFrame * 4) {
    stream.next_out = chunk;
    stream.avail_out = sizeof chunk;
    result = inflate(&stream, Z_NO_FLUSH);
    plain.insert(plain.end(), chunk, chunk + (sizeof chunk - stream.avail_out));
    if (result == Z_BUF_ERROR) break;
  }
  inflateEnd(&stream);
  // Only a stream that reached its end counts; one cut short or stopped by the limit is refused.
  return result == Z_STREAM_END;
}

// Reads the fields of a login block one after the other. A read returns false when too few bytes
// are left, so calls can be chained with && and stop at the first failure. It holds a reference,
// so the bytes must outlive it.
class Reader {
 public:
  explicit Reader(const std::vector<u8>& bytes) : bytes(bytes) {}
  bool U32(u32& value) {
    // The position never passes the end, so the subtraction cannot wrap.
    if (bytes.size() - at < 4) return false;
    value = u32(bytes[at]) | (u32(bytes[at + 1]) << 8) | (u32(bytes[at + 2]) << 16) |
            (u32(bytes[at + 3]) << 24);
    at += 4;
    return true;
  }
  bool U8(u8& value) {
    if (bytes.size() - at < 1) return false;
    value = bytes[at++];
    return true;
  }
  bool Text(std::string& text) {
    u32 length = 0;
    // Compares the length with what is left instead of adding it to the position, so a huge length
    // from the client cannot overflow.
    if (!U32(length) || bytes.size() - at < length) return false;
    text.assign(bytes.begin() + long(at), bytes.begin() + long(at + length));
    at += length;
    return true;
  }
  bool Guid(u8 out[16]) {
    if (bytes.size() - at < 16) return false;
    std::memcpy(out, bytes.data() + at, 16);
    at += 16;
    return true;
  }

 private:
  const std::vector<u8>& bytes;
  size_t at = 0;
};

// The GUID of a file's stream header (magic 0xD0A1FF, flag 0x20), or false.
bool HeaderGuid(const std::vector<u8>& bytes, u8 guid[16]) {
  if (bytes.size() < 4) return false;
  const u32 first = u32(bytes[0]) | (u32(bytes[1]) << 8) | (u32(bytes[2]) << 16) |
                    (u32(bytes[3]) << 24);
  // The first word holds the magic in its low 24 bits and the flags in its top byte.
  const u8 flags = u8(first >> 24);
  if ((first & 0xFFFFFF) != 0xD0A1FF || (flags & 0x20) == 0 || (flags & 0x01) != 0) return false;
  size_t at = 4;
  if (flags & 0x08) {
    if (at >= bytes.size()) return false;
    // An optional part: one length byte, then that many bytes. With flags 0x38 and a length byte
    // of 5 the GUID starts at 4 + 1 + 5 + 4 = 14, so the file needs 30 bytes.
    at += 1 + bytes[at];
  }
  if (flags & 0x10) at += 4;
  // Tested after the optional parts are skipped, as the position may already lie behind the end.
  if (at + 16 > bytes.size()) return false;
  std::memcpy(guid, bytes.data() + at, 16);
  return true;
}

}  // namespace

Server::Server(Options given)
    : options(std::move(given)),
      checks(std::make_unique<PasswordChecks>(
          options.passwordWorkers != 0 ? options.passwordWorkers
                                       : WorkersForProcessors(std::thread::hardware_concurrency()))) {
  // An account is "name:password", or a name alone, which may log in with any password.
  for (std::string& account : options.accounts) {
    const size_t colon = account.find(':');
    if (colon == std::string::npos) {
      open[account] = true;
    } else {
      // The first colon divides, so a password may hold colons itself: "ann:a:b" is the user ann
      // with the password a:b.
      std::string secret = account.substr(colon + 1);
      passwords[account.substr(0, colon)] = HashPassword(secret);
      Wipe(secret);
    }
    // The options live as long as the server, so their plain text is wiped once the hash is made.
    Wipe(account);
  }
  // Read after the options' accounts, so for a name in both the hash from the file is the one that
  // stays.
  if (!options.accountsFile.empty()) LoadAccounts();
  LoadBanners();
  channels.push_back(options.channel);
  if (!options.laddersFile.empty()) LoadLadders(options.laddersFile, ladders, error);
  // Skipped after an earlier error, which would otherwise be overwritten. Listen reports what is
  // left in error.
  if (!options.whoisFile.empty() && error.empty()) LoadWhois(options.whoisFile, records, error);
}

Server::~Server() {
  for (auto& connection : connections) close(connection->fd);
  if (listener >= 0) close(listener);
  if (events >= 0) close(events);
}

bool Server::LoadAccounts() {
  std::ifstream file(options.accountsFile);
  if (!file) {
    error = "cannot read the accounts file " + options.accountsFile;
    return false;
  }
  int number = 0;
  for (std::string line; std::getline(file, line);) {
    ++number;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.empty()) continue;
    // The first blank divides the name from the hash, which is the form AddAccount writes; a line
    // without one is an open account.
    const size_t blank = line.find(' ');
    const std::string user = line.substr(0, blank);
    // The lines name the users as they stand: a name they could not carry is a damaged file.
    if (!IsAccountName(user)) {
      error = options.accountsFile + ":" + std::to_string(number) + ": not an account name";
      return false;
    }
    if (blank == std::string::npos) {
      open[line] = true;
    } else {
      passwords[user] = line.substr(blank + 1);
    }
  }
  return true;
}

// The account can be used at once. With an accounts file it is also appended there for the next
// start; without one it lasts as long as this server.
void Server::AddAccount(const std::string& user, const std::string& hash) {
  passwords[user] = hash;
  if (options.accountsFile.empty()) return;
  std::ofstream file(options.accountsFile, std::ios::app);
  file << user << ' ' << hash << '\n';
}

void Server::SetOutput(std::function<void(const std::string&)> sink) { output = std::move(sink); }

void Server::SetFrameObserver(std::function<void(const std::vector<u8>& body)> observer) {
  frameObserver = std::move(observer);
}

void Server::Print(const std::string& line) {
  if (output) output(line);
}

void Server::LoadBanners() {
  if (options.bannersFolder.empty()) return;
  std::vector<std::string> names;
  if (DIR* folder = opendir(options.bannersFolder.c_str())) {
    while (dirent* entry = readdir(folder)) {
      const std::string name = entry->d_name;
      // The name must be longer than the ending, so a file called just ".tex" is passed over.
      if (name.size() > 4 && name.compare(name.size() - 4, 4, ".tex") == 0) names.push_back(name);
    }
    closedir(folder);
  }
  // readdir promises no order; sorting gives the banners the same slots at each start.
  std::sort(names.begin(), names.end());
  for (const std::string& name : names) {
    // The login answer has two banner slots.
    if (banners.size() == 2) break;
    std::ifstream file(options.bannersFolder + "/" + name, std::ios::binary);
    Banner banner;
    banner.bytes.assign(std::istreambuf_iterator<char>(file), {});
    if (banner.bytes.empty()) continue;
    HeaderGuid(banner.bytes, banner.guid);
    banners.push_back(std::move(banner));
  }
}

bool Server::Listen() {
  // A constructor cannot return a failure, so what went wrong while loading is reported here.
  if (!error.empty()) return false;
  listener = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
  if (listener < 0) {
    error = std::strerror(errno);
    return false;
  }
  const int on = 1;
  // Lets a restarted server bind its port while old connections on it are still in TIME_WAIT.
  setsockopt(listener, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(options.port);
  if (inet_pton(AF_INET, options.bind.c_str(), &address.sin_addr) != 1) {
    error = "not an IPv4 address: " + options.bind;
    return false;
  }
  if (bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
      listen(listener, SOMAXCONN) != 0) {
    error = std::strerror(errno);
    return false;
  }
  // With port 0 the kernel picks one, so the real port is read back.
  socklen_t length = sizeof address;
  getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length);
  port = ntohs(address.sin_port);
  events = epoll_create1(EPOLL_CLOEXEC);
  epoll_event watch{};
  watch.events = EPOLLIN;
  // The listener and the password checks have ids of their own; any other id in an event is that
  // of a connection.
  watch.data.u32 = kListenerEvent;
  epoll_ctl(events, EPOLL_CTL_ADD, listener, &watch);
  watch.data.u32 = kPasswordEvent;
  // Wakes the wait in Step when a password check is done.
  epoll_ctl(events, EPOLL_CTL_ADD, checks->ReadyFd(), &watch);
  return true;
}

// The wait of 20 ms bounds how long a stop goes unseen and also gives queued lines their turn when
// no socket stirs.
void Server::Run(const std::atomic<bool>& stop) {
  while (!stop.load()) Step(20);
}

// The first call adds the socket, later ones change it. Writing is watched only on request,
// because an idle socket is nearly always writable and would end each wait at once.
void Server::Watch(Connection& connection, bool writable) {
  epoll_event watch{};
  watch.events = EPOLLIN | (writable ? u32(EPOLLOUT) : 0u);
  watch.data.u32 = connection.id;
  epoll_ctl(events, connection.watched ? EPOLL_CTL_MOD : EPOLL_CTL_ADD, connection.fd, &watch);
  connection.watched = true;
  connection.watchedWritable = writable;
}

// One round on one thread: finish password checks, wait, accept, serve each connection, apply the
// limits, then close those that are done. The two steps that walk the connections by index rely on
// the list keeping its order until the end.
void Server::Step(int timeoutMs) {
  FinishPasswordWork();
  // The kernel keeps the sockets watched, so a round costs what is ready and not what is open.
  epoll_event ready[512];
  const int count = epoll_wait(events, ready, 512, timeoutMs);
  // A signal can interrupt the wait. Nothing is lost, since the next round reports the same
  // sockets again.
  if (count < 0) return;
  std::vector<u32> readable;
  std::vector<u32> writable;
  for (int i = 0; i < count; ++i) {
    const u32 id = ready[i].data.u32;
    if (id == kListenerEvent) {
      Accept();
    } else if (id == kPasswordEvent) {
      FinishPasswordWork();
    } else {
      // Hang-ups and errors count as readable, because recv is what reveals them and ends the
      // connection.
      if (ready[i].events & (EPOLLIN | EPOLLHUP | EPOLLERR)) readable.push_back(id);
      if (ready[i].events & EPOLLOUT) writable.push_back(id);
    }
  }
  // binary_search below needs the ids in order.
  std::sort(readable.begin(), readable.end());
  std::sort(writable.begin(), writable.end());
  const u64 roundMs = SteadyMs();
  // Handlers reach every connection (a line goes to the others), so none is moved or
  // closed until all have been served.
  std::vector<bool> alive(connections.size(), true);
  // Accept has run already, so new connections are part of this round.
  const size_t served = connections.size();
  for (size_t i = 0; i < served; ++i) {
    Connection& connection = *connections[i];
    if (std::binary_search(readable.begin(), readable.end(), connection.id)) alive[i] = Receive(connection);
    // A blocked socket is tried again only once the kernel reports it writable.
    const bool canSend = !connection.blocked || std::binary_search(writable.begin(), writable.end(), connection.id);
    if (alive[i] && canSend && FlushDue(connection, roundMs)) alive[i] = Flush(connection);
    // A closing connection stays until its last answer, such as a refusal, has gone out.
    if (alive[i] && connection.closing && connection.out.empty()) alive[i] = false;
  }
  for (size_t i = 0; i < served; ++i) {
    Connection& connection = *connections[i];
    if (!alive[i]) continue;
    // A second pass, because connections served later may have queued lines for those served
    // earlier. The waiting time of a queue starts here.
    if (connection.out.empty()) {
      connection.answerDue = false;
      connection.queuedSinceMs = 0;
    } else if (connection.queuedSinceMs == 0) {
      connection.queuedSinceMs = roundMs;
    }
    // Costs a system call only when the need to watch for writing has changed.
    if (connection.watchedWritable != connection.blocked) Watch(connection, connection.blocked);
  }
  // Handlers queue lines for the others, so a client that does not read is seen only here.
  const u64 now = SteadyMs();
  for (size_t i = 0; i < served; ++i) {
    Connection& connection = *connections[i];
    if (!alive[i]) continue;
    if (connection.out.size() > kMaxQueuedOutput) {
      Print("client " + std::to_string(connection.id) + ": does not read its lines, dropped");
      alive[i] = false;
    } else if (!connection.loggedIn && now - connection.connectedMs > options.loginTimeoutMs) {
      Print("client " + std::to_string(connection.id) + ": no login in time, dropped");
      alive[i] = false;
    }
  }
  for (size_t i = 0; i < served; ++i) {
    if (alive[i]) continue;
    Connection& connection = *connections[i];
    // Depart needs loggedIn still set. Clearing it afterwards keeps the departures that follow
    // from queuing lines for this client.
    Depart(connection);
    connection.loggedIn = false;
    Print("client " + std::to_string(connection.id) + " left");
    close(connection.fd);
    // Marks the connection for the loop below, which keeps those with an open socket.
    connection.fd = -1;
  }
  std::vector<std::unique_ptr<Connection>> kept;
  for (auto& connection : connections) {
    // Only the pointers move; the connections stay at their addresses.
    if (connection->fd >= 0) kept.push_back(std::move(connection));
  }
  connections.swap(kept);
}

void Server::Accept() {
  // Takes all waiting clients until accept4 has no more, since one event may stand for several.
  for (;;) {
    sockaddr_in peer{};
    socklen_t peerLength = sizeof peer;
    const int fd = accept4(listener, reinterpret_cast<sockaddr*>(&peer), &peerLength,
                           SOCK_NONBLOCK | SOCK_CLOEXEC);
    if (fd < 0) return;
    if (connections.size() >= options.maxConnections) {
      Print("connection from " + AddressText(PeerAddress(peer)) + " refused: " +
            std::to_string(options.maxConnections) + " clients already");
      // A client over the limit is accepted and closed; left in the backlog it would wake each
      // wait.
      close(fd);
      continue;
    }
    const u32 address = PeerAddress(peer);
    const size_t fromAddress = size_t(std::count_if(connections.begin(), connections.end(),
                                                     [&](const auto& c) { return c->address == address; }));
    if (fromAddress >= options.maxConnectionsPerAddress) {
      Print("connection from " + AddressText(address) + " refused: " + std::to_string(fromAddress) +
            " clients from one address already");
      close(fd);
      continue;
    }
    auto connection = std::make_unique<Connection>();
    connection->fd = fd;
    // Events and password outcomes name a connection by this id, as a descriptor number can be
    // reused after a close.
    connection->id = nextConnection++;
    connection->connectedMs = SteadyMs();
    connection->address = address;
    connection->port = ntohs(peer.sin_port);
    Print("client " + std::to_string(connection->id) + " connected from " + AddressText(address) + ":" +
          std::to_string(connection->port));
    Watch(*connection, false);
    connections.push_back(std::move(connection));
  }
}

bool Server::Receive(Connection& connection) {
  u8 chunk[4096];
  for (;;) {
    const ssize_t got = recv(connection.fd, chunk, sizeof chunk, 0);
    if (got == 0) return false;
    if (got < 0) {
      if (errno == EAGAIN || errno == EWOULDBLOCK) break;
      return false;
    }
    connection.in.insert(connection.in.end(), chunk, chunk + got);
    // Ends one client's turn when it sends a lot. The rest stays in the kernel, and the next round
    // reports the socket again.
    if (connection.in.size() > 2 * kMaxClientFrame) break;
  }
  if (connection.loggedIn) return ReceiveLines(connection);
  // Behind a login whose password is being checked the client waits for its answer.
  while (!connection.loginPending && connection.in.size() >= 4) {
    u32 total = 0;
    std::memcpy(&total, connection.in.data(), 4);
    // The length counts its own four bytes, so 5 is the least frame with a body, and a body of 10
    // bytes comes as 14.
    if (total < 5 || total > kMaxClientFrame) {
      Print("client " + std::to_string(connection.id) + ": frame of " + std::to_string(total) +
            " bytes refused");
      return false;
    }
    // The rest of the frame has not arrived; what is here waits for the next receipt.
    if (connection.in.size() < total) break;
    std::vector<u8> body(connection.in.begin() + 4, connection.in.begin() + long(total));
    connection.in.erase(connection.in.begin(), connection.in.begin() + long(total));
    ++framesReceived;
    if (frameObserver) frameObserver(body);
    const bool keep = HandleFrame(connection, body);
    // A login body carries the password, so it is cleared before its memory is given back.
    std::fill(body.begin(), body.end(), 0);
    if (!keep) return false;
    // Lines the client sent behind its login block.
    if (connection.loggedIn) return ReceiveLines(connection);
  }
  return true;
}

bool Server::HandleFrame(Connection& connection, const std::vector<u8>& body) {
  const std::string who = "client " + std::to_string(connection.id);
  // The first frame is the client information, and those after it are login blocks. A refused
  // login keeps the connection, so the client may try again on it.
  if (!connection.introduced) {
    if (options.refuseCode != 0) {
      Print(who + ": client information refused with " + std::to_string(options.refuseCode) +
            " " + options.refuseKey);
      Queue(connection, ClientInfoAnswer(options.refuseCode, options.refuseKey));
      // Returning true lets the refusal go out first; Step closes the connection once the queue is
      // empty.
      connection.closing = true;
      return true;
    }
    Print(who + ": client information accepted (" + std::to_string(body.size()) + " bytes)");
    connection.introduced = true;
    Queue(connection, ClientInfoAnswer(0, ""));
    return true;
  }
  std::vector<u8> plain;
  if (!Inflate(body, plain)) {
    Print(who + ": login block damaged");
    return false;
  }
  const bool keep = HandleLogin(connection, plain);
  std::fill(plain.begin(), plain.end(), 0);
  return keep;
}

// Makes a client's text fit for the log: at most 64 bytes, with control characters shown as '?',
// so it cannot break a log line.
std::string Printable(const std::string& text) {
  std::string shown = text.substr(0, 64);
  for (char& c : shown) {
    if (u8(c) < 0x20 || c == 0x7F) c = '?';
  }
  return shown;
}

bool IsAccountName(const std::string& name) {
  if (name.empty() || name.size() > kMaxAccountName) return false;
  for (char c : name) {
    const u8 b = u8(c);
    // A blank would end the name too early in the accounts file, and a control character would
    // break its line or the client's.
    if (b <= 0x20 || b == 0x7F || c == '"' || b == 0x81 || b == 0x8D || b == 0x8F || b == 0x90 || b == 0x9D)
      return false;
  }
  return true;
}

bool Server::HandleLogin(Connection& connection, const std::vector<u8>& plain) {
  const std::string who = "client " + std::to_string(connection.id);
  Reader reader(plain);
  std::string user;
  std::string secret;
  u32 mode = 0;
  // The && chain stops at the first field that is missing, and the flag then keeps the later reads
  // from running.
  bool read = reader.Text(user) && reader.Text(secret) && reader.U32(mode);
  u32 second = 0;
  // Only the first block on a connection has the second word, so reading it from a later one would
  // shift all fields behind it.
  if (read && connection.firstLogin) read = reader.U32(second);
  connection.firstLogin = false;
  std::string email;
  std::string location;
  std::string description;
  u32 number = 0;
  u8 age = 0;
  u8 gender = 0;
  if (read && mode == 1) {
    // These fields of a new account are read to reach the banner list behind them; their values
    // are not kept.
    read = reader.Text(email) && reader.U32(number) && reader.Text(location) && reader.U8(age) &&
           reader.U8(gender) && reader.Text(description);
  }
  u32 count = 0;
  std::vector<Banner> held;
  // Bounds the list before the loop makes an entry for each GUID.
  read = read && reader.U32(count) && count <= 64;
  for (u32 i = 0; read && i < count; ++i) {
    Banner banner;
    read = reader.Guid(banner.guid);
    held.push_back(banner);
  }
  if (!read) {
    Wipe(secret);
    Print(who + ": login block unreadable");
    return false;
  }
  if (mode == 1) {
    if (passwords.count(user) != 0 || open.count(user) != 0) {
      Wipe(secret);
      Print(who + ": account " + Printable(user) + " exists already");
      Queue(connection, LoginRefusal(3, "translateAccountExists"));
      return true;
    }
    std::vector<u64>& created = accountsCreated[connection.address];
    const u64 now = SteadyMs();
    // Drops the times that have left the window, so the size is the number of accounts this
    // address began within it.
    created.erase(std::remove_if(created.begin(), created.end(),
                                 [&](u64 at) { return now - at >= options.accountWindowMs; }),
                  created.end());
    if (created.size() >= options.accountsPerAddress) {
      Wipe(secret);
      Print(who + ": account " + Printable(user) + " refused: too many from one address");
      Queue(connection, LoginRefusal(3, "translateAccountExists"));
      return true;
    }
    // A name the file's lines could not hold back makes no account.
    if (!IsAccountName(user)) {
      Wipe(secret);
      Print(who + ": account " + Printable(user) + " refused");
      Queue(connection, LoginRefusal(3, "translateAccountNameRefused"));
      return true;
    }
    // Counted when the work begins, so requests whose hashes are still being made use up the
    // allowance too.
    created.push_back(now);
    return StartPasswordWork(connection, {connection.id, true, user, std::move(secret), {}}, held);
  }
  // Asked before the password accounts, so a name that is in both logs in without a check.
  if (open.count(user) != 0) {
    Wipe(secret);
    AcceptLogin(connection, user, held);
    return true;
  }
  const auto known = passwords.find(user);
  if (known == passwords.end()) {
    Wipe(secret);
    Print(who + ": login " + Printable(user) + " refused");
    Queue(connection, LoginRefusal(1, "translateUnknownAccount"));
    return true;
  }
  return StartPasswordWork(connection, {connection.id, false, user, std::move(secret), known->second}, held);
}

bool Server::StartPasswordWork(Connection& connection, PasswordJob job, const std::vector<Banner>& held) {
  // One address gets only its share of the workers' time.
  std::vector<u64>& started = checksStarted[connection.address];
  const u64 now = SteadyMs();
  // A sliding window of one second: checks begun at 0 and 400 ms both count at 900, and only the
  // second at 1200.
  started.erase(std::remove_if(started.begin(), started.end(), [&](u64 at) { return now - at >= 1000; }),
                started.end());
  if (started.size() >= options.passwordChecksPerAddress) {
    Wipe(job.secret);
    Print("client " + std::to_string(connection.id) + ": too many password checks from one address, dropped");
    // False drops the connection, unlike a refused login, which gets an answer.
    return false;
  }
  started.push_back(now);
  connection.loginPending = true;
  // The outcome names only the connection, so its banner list waits here under the same id.
  pendingBanners[connection.id] = held;
  checks->Submit(std::move(job));
  return true;
}

void Server::AcceptLogin(Connection& connection, const std::string& user, const std::vector<Banner>& held) {
  Print("client " + std::to_string(connection.id) + ": login " + Printable(user) + " accepted");
  // Set before the answer is made, because its counters include this user. The answer is queued
  // before Arrive adds its lines, so the block comes first.
  connection.loggedIn = true;
  connection.user = user;
  Queue(connection, LoginAnswer(user, held));
  Arrive(connection);
}

// Takes the finished checks on the server's own thread, so connections and accounts are not
// touched by the workers.
void Server::FinishPasswordWork() {
  for (PasswordOutcome& outcome : checks->Take()) {
    const auto banners = pendingBanners.find(outcome.connection);
    std::vector<Banner> held;
    if (banners != pendingBanners.end()) {
      held = std::move(banners->second);
      // Removed even when the client has left in the meantime, or the lists of such clients would
      // pile up.
      pendingBanners.erase(banners);
    }
    Connection* connection = nullptr;
    for (auto& c : connections)
      if (c->id == outcome.connection && c->fd >= 0) connection = c.get();
    // The client left while its check ran; an account it asked for is then not made either.
    if (!connection) continue;
    connection->loginPending = false;
    const std::string who = "client " + std::to_string(connection->id);
    if (outcome.create) {
      // Another client may have taken the name while the hash was made.
      if (!outcome.accepted || passwords.count(outcome.user) != 0 || open.count(outcome.user) != 0) {
        Print(who + ": account " + Printable(outcome.user) + " refused");
        Queue(*connection, LoginRefusal(3, "translateAccountExists"));
        continue;
      }
      // A new account falls through to AcceptLogin below, so its creator is logged in without a
      // second block.
      AddAccount(outcome.user, outcome.hash);
      Print(who + ": account " + Printable(outcome.user) + " created");
    } else if (!outcome.accepted) {
      Print(who + ": login " + Printable(outcome.user) + " refused");
      Queue(*connection, LoginRefusal(2, "translateWrongPassword"));
      continue;
    }
    AcceptLogin(*connection, outcome.user, held);
    // Lines the client sent behind its login block.
    if (!connection->in.empty() && !ReceiveLines(*connection)) connection->closing = true;
  }
}

// A code and a text, packed. Code 0 with an empty text means accepted.
std::vector<u8> Server::ClientInfoAnswer(u32 code, const std::string& text) {
  std::vector<u8> plain;
  PutU32(plain, code);
  PutText(plain, text);
  return Deflate(plain);
}

// A refusal has the same two fields as the answer to the client information.
std::vector<u8> Server::LoginRefusal(u32 code, const std::string& text) {
  return ClientInfoAnswer(code, text);
}

std::vector<u8> Server::LoginAnswer(const std::string& user, const std::vector<Banner>& held) const {
  std::vector<u8> plain;
  PutU32(plain, 0);
  PutU32(plain, 1);
  PutText(plain, user);
  PutText(plain, options.welcome);
  for (int i = 0; i < 8; ++i) plain.push_back(0);
  // The counters as the client keeps them: users of the channel it enters (itself counted) of
  // all online, channels, all games listed, and the open ones.
  Counters now = CountersFor(options.channel);
  ++now.listed;  // logged in already, but not yet in the channel
  const u32 counters[9] = {0, now.online, now.listed, now.channels, now.open + now.running, 0, 0, now.open, 0};
  for (u32 counter : counters) PutU32(plain, counter);
  const std::vector<std::pair<u8, std::string>> lists[3] = {
      {{0, "Skirmish"}, {1, "Conquest"}}, {}, {{0, "Overall"}, {1, "Monthly"}, {2, "Weekly"}}};
  for (const auto& list : lists) {
    for (const auto& [index, name] : list) {
      plain.push_back(index);
      PutText(plain, name);
    }
    // 0xFF ends a list, so it cannot serve as an index; the empty list consists of this byte
    // alone.
    plain.push_back(0xFF);
  }
  plain.push_back(1);  // user class
  PutText(plain, options.channel);
  for (size_t slot = 0; slot < 2; ++slot) {
    if (slot >= banners.size()) {
      // An empty slot still has a size and a GUID, both zero, so the answer keeps its layout.
      PutU32(plain, 0);
      plain.insert(plain.end(), 16, 0);
      continue;
    }
    const Banner& banner = banners[slot];
    const bool known = std::any_of(held.begin(), held.end(), [&](const Banner& other) {
      return std::memcmp(other.guid, banner.guid, 16) == 0;
    });
    if (known) {
      // Size 0 means that the 16 bytes of a GUID follow in place of the file: the client listed
      // this banner as one it holds.
      PutU32(plain, 0);
      plain.insert(plain.end(), banner.guid, banner.guid + 16);
    } else {
      PutU32(plain, u32(banner.bytes.size()));
      plain.insert(plain.end(), banner.bytes.begin(), banner.bytes.end());
    }
  }
  return Deflate(plain);
}

void Server::Queue(Connection& connection, const std::vector<u8>& body) {
  connection.answerDue = true;
  // The length includes its own four bytes, the same form Receive expects from the client.
  PutU32(connection.out, u32(body.size() + 4));
  connection.out.insert(connection.out.end(), body.begin(), body.end());
}

// What a connection asked for goes at once; what others' doings queued for it waits a little,
// so that the arrivals and departures of a busy channel go in one send instead of one each.
bool Server::FlushDue(const Connection& connection, u64 nowMs) const {
  if (connection.out.empty()) return false;
  // The time is tested only once Step has stamped the queue. Lines stamped in a round at 1000 ms
  // go out in the first round at or after 1000 + kBatchMs, unless an answer, a closing or a full
  // batch sends them sooner.
  return connection.answerDue || connection.closing || connection.out.size() >= kBatchedOutput ||
         (connection.queuedSinceMs != 0 && nowMs - connection.queuedSinceMs >= kBatchMs);
}

// Sends until the queue is empty or the socket takes no more. False means the connection has
// failed; a blocked socket is no failure and keeps the rest for later.
bool Server::Flush(Connection& connection) {
  connection.blocked = false;
  while (!connection.out.empty()) {
    // MSG_NOSIGNAL turns a write to a closed connection into an error; without it SIGPIPE would by
    // default end the process.
    const ssize_t sent = send(connection.fd, connection.out.data(), connection.out.size(), MSG_NOSIGNAL);
    if (sent < 0) {
      connection.blocked = errno == EAGAIN || errno == EWOULDBLOCK;
      return connection.blocked;
    }
    // send may take only a part, so just that part leaves the queue.
    connection.out.erase(connection.out.begin(), connection.out.begin() + sent);
  }
  return true;
}

}  // namespace lobby_server

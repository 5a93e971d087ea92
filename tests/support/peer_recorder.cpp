// The peer layer tests' recording handler.
#include "support/peer_recorder.h"

#include <cstdio>

#include "platform/guid.h"

namespace testing_support {

using namespace platform;

// Wraps a peer session and records what its handler is told, so that tests can look at it
// afterwards. The constructor registers Handle with the recorder as context; Handle sorts each
// message into text lines or typed lists under lock_, and the accessors return copies taken under
// the same lock. Host and Connect start the session's work, whose later results show up through
// those lists. Narrow cuts each UTF-16 unit to a char, so only ASCII names come through unchanged.
std::string Narrow(const std::u16string& text) { return std::string(text.begin(), text.end()); }

PeerGuid RandomApplicationGuid() {
  PeerGuid guid;
  NewGuid(guid.bytes);
  return guid;
}

PeerRecorder::PeerRecorder(std::unique_ptr<PeerSession> session, std::u16string name)
    : session_(std::move(session)), name_(std::move(name)) {
  // The recorder's address is handed over as the context, so the object has to stay where it is
  // for the session's lifetime.
  session_->Initialize(this, &PeerRecorder::Handle, 0);
  PeerPlayerInfo info;
  info.name = name_;
  session_->SetPeerInfo(info);
}

// Closing in the destructor's body means that the lock and the lists still exist for a handler
// call made during Close.
PeerRecorder::~PeerRecorder() { session_->Close(0); }

bool PeerRecorder::Host(const PeerGuid& application, unsigned port, std::u16string password) {
  PeerApplicationDesc desc;
  desc.flags = kSessionMigrateHost;
  desc.application = application;
  desc.maxPlayers = kPeerMaxPlayers;
  desc.sessionName = name_;
  desc.password = PeerPassword(password);
  PeerAddress device;
  device.port = port;
  return session_->Host(desc, device) == kPeerOk;
}

// The operation's handle is dropped. The return value is only the session's immediate answer; the
// result carried by the connect-complete message is recorded as a "connect 0x..." line.
unsigned PeerRecorder::Connect(const PeerGuid& application, unsigned port, std::u16string password) {
  PeerApplicationDesc desc;
  desc.application = application;
  desc.password = PeerPassword(password);
  PeerAddress host;
  host.hostname = u"127.0.0.1";
  host.port = port;
  PeerHandle handle = 0;
  return session_->Connect(desc, host, nullptr, nullptr, &handle);
}

unsigned PeerRecorder::Id() {
  std::lock_guard guard(lock_);
  return self_;
}

// Takes no lock itself: callers must already hold lock_, which is not recursive. Names are not
// removed when a player is destroyed, so later messages can still name that player.
std::string PeerRecorder::NameOf(PeerPlayerId id) {
  for (const auto& [known, name] : names_)
    if (known == id) return name;
  return "?";
}

// Runs as a static callback and finds its recorder through context. Messages without a text form
// leave line empty and go to their own list or, if unknown, only to extra.
unsigned PeerRecorder::Handle(void* context, unsigned messageId, void* message) {
  auto* self = static_cast<PeerRecorder*>(context);
  unsigned answer = kPeerOk;
  char line[160];
  line[0] = 0;
  switch (messageId) {
    case kPeerMsgCreatePlayer: {
      auto* m = static_cast<PeerCreatePlayer*>(message);
      // The handler may call back in: the player's name and flags come from the session.
      PeerPlayerInfo info;
      // The session is asked before lock_ is taken, so the recorder never holds its lock during
      // this call.
      self->session_->GetPeerInfo(m->id, &info);
      std::lock_guard guard(self->lock_);
      self->names_.emplace_back(m->id, Narrow(info.name));
      if (info.flags & kPlayerLocal) self->self_ = m->id;
      // snprintf cuts the text to the buffer, so a very long name shortens the line instead of
      // overrunning it.
      std::snprintf(line, sizeof line, "create %s 0x%x", Narrow(info.name).c_str(), info.flags);
      break;
    }
    case kPeerMsgDestroyPlayer: {
      auto* m = static_cast<PeerDestroyPlayer*>(message);
      std::lock_guard guard(self->lock_);
      std::snprintf(line, sizeof line, "destroy %s %u", self->NameOf(m->id).c_str(), m->reason);
      break;
    }
    case kPeerMsgHostMigrate: {
      auto* m = static_cast<PeerHostMigrate*>(message);
      std::lock_guard guard(self->lock_);
      std::snprintf(line, sizeof line, "migrate %s", self->NameOf(m->newHost).c_str());
      break;
    }
    case kPeerMsgConnectComplete: {
      auto* m = static_cast<PeerConnectComplete*>(message);
      std::snprintf(line, sizeof line, "connect 0x%x", m->result);
      break;
    }
    case kPeerMsgIndicateConnect:
      answer = self->indicateAnswer;
      std::snprintf(line, sizeof line, "indicate 0x%x", answer);
      break;
    case kPeerMsgReceive: {
      auto* m = static_cast<PeerReceive*>(message);
      std::lock_guard guard(self->lock_);
      PeerReceived r;
      r.sender = m->sender;
      // The bytes are copied so that they outlast the session's buffer, while data keeps the raw
      // pointer for tests that hold it.
      r.bytes.assign(m->data, m->data + m->size);
      r.data = m->data;
      r.buffer = m->buffer;
      self->received_.push_back(std::move(r));
      // The pending answer, in place of kPeerOk, is what marks the buffer as held.
      if (self->holdBuffers) answer = kPeerPending;
      break;
    }
    case kPeerMsgSendComplete: {
      auto* m = static_cast<PeerSendComplete*>(message);
      std::lock_guard guard(self->lock_);
      self->completions_.push_back({m->handle, m->context, m->result});
      break;
    }
    case kPeerMsgEnumHostsResponse: {
      auto* m = static_cast<PeerEnumHostsResponse*>(message);
      std::lock_guard guard(self->lock_);
      // Sender and description are copied by value, so the entry does not depend on the message's
      // pointers.
      self->hosts_.push_back({*m->sender, *m->desc, m->roundTripMs});
      break;
    }
    case kPeerMsgAsyncOpComplete: {
      auto* m = static_cast<PeerAsyncOpComplete*>(message);
      std::lock_guard guard(self->lock_);
      self->asyncDone_.push_back({m->handle, m->context, m->result});
      break;
    }
  }
  // The guards taken in the cases ended with their blocks, so locking again here cannot deadlock.
  if (line[0]) {
    std::lock_guard guard(self->lock_);
    self->lines_.push_back(line);
  }
  // Called with lock_ free, so the callback may use Lines() or Received() and will find this
  // message already there.
  if (self->extra) self->extra(messageId, message);
  return answer;
}

std::vector<std::string> PeerRecorder::Lines() {
  std::lock_guard guard(lock_);
  return lines_;
}

// Matches the whole line exactly, including the hexadecimal flags or result.
bool PeerRecorder::HasLine(const std::string& line) {
  std::lock_guard guard(lock_);
  for (const std::string& l : lines_)
    if (l == line) return true;
  return false;
}

std::vector<PeerReceived> PeerRecorder::Received() {
  std::lock_guard guard(lock_);
  return received_;
}

size_t PeerRecorder::ReceivedCount() {
  std::lock_guard guard(lock_);
  return received_.size();
}

// Empties only the received messages; lines, completions and known names stay.
void PeerRecorder::ClearReceived() {
  std::lock_guard guard(lock_);
  received_.clear();
}

std::vector<PeerCompletion> PeerRecorder::Completions() {
  std::lock_guard guard(lock_);
  return completions_;
}

std::vector<PeerHostFound> PeerRecorder::Hosts() {
  std::lock_guard guard(lock_);
  return hosts_;
}

std::vector<PeerCompletion> PeerRecorder::AsyncDone() {
  std::lock_guard guard(lock_);
  return asyncDone_;
}

}  // namespace testing_support

// A peer session with a handler that writes down what it is told, for the peer layer's tests:
// one line per message ("create Bob 0x2", "connect 0x0", "destroy Ann 2", "migrate Ann"), the
// received messages with their bytes, completions and enumeration answers.
#pragma once

#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/peer_session.h"

namespace testing_support {

struct PeerReceived {
  platform::PeerPlayerId sender = 0;
  std::vector<unsigned char> bytes;
  const unsigned char* data = nullptr;  // the session's own buffer, while held
  platform::PeerHandle buffer = 0;
};

struct PeerCompletion {
  platform::PeerHandle handle = 0;
  void* context = nullptr;
  unsigned result = 0;
};

struct PeerHostFound {
  platform::PeerAddress sender;
  platform::PeerApplicationDesc desc;
  unsigned roundTripMs = 0;
};

class PeerRecorder {
 public:
  explicit PeerRecorder(std::unique_ptr<platform::PeerSession> session, std::u16string name);
  ~PeerRecorder();

  platform::PeerSession& Session() { return *session_; }
  // Hosts with the name as player and session name; false when Host fails.
  bool Host(const platform::PeerGuid& application, unsigned port, std::u16string password = u"");
  unsigned Connect(const platform::PeerGuid& application, unsigned port, std::u16string password = u"");
  unsigned Id();  // the local player's id, 0 before CREATE_PLAYER for itself

  // Copies, under the recorder's lock.
  std::vector<std::string> Lines();
  std::vector<PeerReceived> Received();
  size_t ReceivedCount();
  std::vector<PeerCompletion> Completions();
  std::vector<PeerHostFound> Hosts();
  std::vector<PeerCompletion> AsyncDone();
  bool HasLine(const std::string& line);
  void ClearReceived();

  // What the handler answers to INDICATE_CONNECT and RECEIVE.
  unsigned indicateAnswer = 0;
  bool holdBuffers = false;
  // Called for each message after it is written down (on the service thread).
  std::function<void(unsigned messageId, void* message)> extra;

 private:
  static unsigned Handle(void* self, unsigned messageId, void* message);
  std::string NameOf(platform::PeerPlayerId id);

  std::unique_ptr<platform::PeerSession> session_;
  std::u16string name_;
  std::mutex lock_;
  std::vector<std::string> lines_;
  std::vector<PeerReceived> received_;
  std::vector<PeerCompletion> completions_;
  std::vector<PeerCompletion> asyncDone_;
  std::vector<PeerHostFound> hosts_;
  std::vector<std::pair<platform::PeerPlayerId, std::string>> names_;
  platform::PeerPlayerId self_ = 0;
};

platform::PeerGuid RandomApplicationGuid();
std::string Narrow(const std::u16string& text);

}  // namespace testing_support

// The peer session's one semantic core over a PeerLink: admission, the player list, host
// migration, sends and their completions, held buffers and host enumeration. Both back ends
// wrap it; only they and the hub include this header.
#pragma once

#include <atomic>
#include <condition_variable>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <vector>

#include "platform/peer_control.h"
#include "platform/peer_faults.h"
#include "platform/peer_link.h"
#include "platform/peer_session.h"
#include "platform/threads.h"

namespace platform {

inline constexpr u32 kMaxUnknownLinks = 16;  // incoming links that have not said who they are

class PeerSessionCore final : public PeerSession, private PeerLinkEvents {
 public:
  explicit PeerSessionCore(std::unique_ptr<PeerLink> link);
  ~PeerSessionCore() override;

  u32 Initialize(void* userContext, PeerMessageHandler handler, u32 flags) override;
  u32 EnumServiceProviders(std::vector<PeerServiceProviderInfo>* out) override;
  u32 GetSPCaps(const PeerGuid& provider, PeerSpCaps* out) override;
  u32 EnumHosts(const PeerApplicationDesc& desc, const PeerAddress* host, const PeerAddress* device,
                u32 count, u32 retryIntervalMs, u32 timeoutMs, void* context,
                PeerHandle* handle) override;
  u32 CancelAsyncOperation(PeerHandle handle, u32 flags) override;
  u32 Host(const PeerApplicationDesc& desc, const PeerAddress& device) override;
  u32 Connect(const PeerApplicationDesc& desc, const PeerAddress& host, const PeerAddress* device,
              void* context, PeerHandle* handle) override;
  u32 SendTo(PeerPlayerId target, const u8* data, u32 size, u32 timeoutMs, void* context,
             PeerHandle* handle, u32 flags) override;
  u32 GetConnectionInfo(PeerPlayerId player, PeerConnectionInfo* out) override;
  u32 GetApplicationDesc(PeerApplicationDesc* out) override;
  u32 SetApplicationDesc(const PeerApplicationDesc& desc) override;
  u32 SetPeerInfo(const PeerPlayerInfo& info) override;
  u32 GetPeerInfo(PeerPlayerId player, PeerPlayerInfo* out) override;
  u32 DestroyPeer(PeerPlayerId player) override;
  u32 ReturnBuffer(PeerHandle buffer, u32 flags) override;
  u32 Close(u32 flags) override;
  PeerDropCounts GetDropCounts() override;
  void SetVoiceSink(PeerVoiceSink* sink) override;
  u32 SendVoice(PeerPlayerId target, const u8* data, u32 size) override;

  // One round: the link's traffic and the timers at nowMs, then the handler for every event
  // raised meanwhile. The hub calls it, never two threads at once.
  void Service(u64 nowMs);
  size_t HeldBufferCount();

 private:
  enum class Role { Idle, Hosting, Joining, Joined, Ended };
  enum class Purpose { Unknown, Admitting, ToHost, PeerOut, Player };

  struct Player {
    u32 id = 0;
    std::u16string name;
    LinkAddress address;
    u16 listenPort = 0;
    u32 joinOrder = 0;
    LinkId link = 0;
    bool local = false;
    bool created = false;  // CREATE_PLAYER raised
  };
  struct LinkRecord {
    Purpose purpose = Purpose::Unknown;
    bool incoming = false;
    bool connected = false;
    u32 playerId = 0;  // Player, PeerOut; Unknown: a hello waiting for its announcement
    u64 openedMs = 0;
    std::u16string joinName;  // Admitting
    u16 joinListenPort = 0;
  };
  struct Enumeration {
    void* context = nullptr;
    PeerGuid application;
    std::vector<LinkAddress> targets;
    u32 tag = 0;
    u32 sent = 0;
    u32 count = 0;  // 0xFFFFFFFF: until cancelled
    u32 retryMs = 0;
    u32 timeoutMs = 0;
    u64 nextSendMs = 0;
  };
  struct PendingSend {
    void* context = nullptr;
    u32 remaining = 0;
    u32 result = kPeerOk;
    u64 startMs = 0;
    u64 deadlineMs = 0;  // 0: none
  };
  struct Join {
    PeerHandle handle = 0;
    void* context = nullptr;
    LinkId hostLink = 0;
    u64 deadlineMs = 0;
    PeerGuid application;
    PeerGuid instance;
    PeerPassword password;
  };
  struct Event {
    u32 messageId = 0;
    PeerHandle handle = 0;
    void* context = nullptr;
    u32 result = 0;
    u32 player = 0;
    u32 reason = 0;
    u32 milliseconds = 0;
    PeerAddress sender;
    PeerApplicationDesc desc;
    std::vector<u8> bytes;  // a receive's frame; the game's bytes start after the header
    LinkId admitLink = 0;
  };

  // PeerLinkEvents, under lock_.
  void OnLinkConnected(LinkId link, bool incoming, u32 word) override;
  void OnLinkReceived(LinkId link, LinkChannel channel, std::vector<u8> bytes) override;
  void OnLinkDisconnected(LinkId link, bool timedOut, u32 reason) override;
  void OnSendDone(u64 token, bool delivered) override;
  void OnDatagram(const LinkAddress& from, bool onEnumerationPort, std::vector<u8> bytes) override;

  // All below run under lock_.
  u64 Now();
  u32 NewPlayerId();
  PeerGuid NewInstance();
  Player* FindPlayer(u32 id);
  Player* LocalPlayer();
  u32 CurrentPlayerCount() const;
  WireSession SessionOnWire() const;
  void Raise(Event event);
  void RaisePlayer(u32 messageId, u32 id, u32 reason = 0);
  bool OpenLink(u16 port);
  void RefuseLink(LinkId link, u32 reason);
  void HandleJoinRequest(LinkId link, LinkRecord& record, std::vector<u8>& bytes);
  void FinishAdmission(LinkId link, u32 answer);
  void HandleWelcome(LinkId link, const std::vector<u8>& bytes);
  void HandleHello(LinkId link, LinkRecord& record, const std::vector<u8>& bytes);
  bool TryBindHello(LinkId link, LinkRecord& record);
  void HandleFromHost(LinkId link, ControlKind kind, const std::vector<u8>& bytes);
  void HandleData(LinkId link, LinkRecord& record, std::vector<u8>& bytes, ControlKind kind);
  void CheckJoinLinks();
  void FailJoin(u32 result);
  void EndJoin(u32 result);  // CONNECT_COMPLETE with the result; the join's state goes
  void LosePlayer(u32 id, u32 reason);
  void MigrateHost();
  void EndSession(u32 reason);
  void AnswerQuery(const LinkAddress& from, bool onEnumerationPort, const EnumQuery& query);
  void TakeAnswer(const LinkAddress& from, const EnumAnswer& answer);
  void RunTimers(u64 nowMs);
  void CompleteSend(PeerHandle handle, PendingSend& send);
  void CountBadControl(LinkId link, const char* what, ControlCheck check);
  void Deliver(Event& event);
  // The link's traffic and the timers at nowMs; the events raised meanwhile move to ready.
  void Poll(u64 nowMs, std::deque<Event>& ready);
  void DeliverAll(std::deque<Event>& ready);
  void StopServiceThread();
  static u32 ServiceThreadMain(void* self);
  static u32 DeliveryThreadMain(void* self);

  std::recursive_mutex lock_;
  std::unique_ptr<PeerLink> link_;
  PeerMessageHandler handler_ = nullptr;
  void* userContext_ = nullptr;
  Role role_ = Role::Idle;
  bool initialized_ = false;
  std::atomic<bool> closed_{false};
  u64 nowMs_ = 0;
  FaultDice random_;
  PeerPlayerInfo localInfo_;
  PeerApplicationDesc session_;  // its password stays empty: the secret lives in password_
  PeerPassword password_;
  u32 selfId_ = 0;
  u32 hostId_ = 0;
  u32 nextJoinOrder_ = 1;
  std::vector<Player> players_;  // in join order; the local player included
  std::map<LinkId, LinkRecord> links_;
  std::map<PeerHandle, Enumeration> enumerations_;
  std::map<PeerHandle, PendingSend> sends_;
  std::map<PeerHandle, std::vector<u8>> held_;
  std::unique_ptr<Join> join_;
  PeerHandle nextHandle_ = 1;
  std::deque<Event> events_;
  PeerDropCounts drops_;

  // A link with a service thread hears the handler's events on a thread of their own: a handler
  // that waits for a lock its caller holds (through a whole game's start) then holds up only
  // itself, while the link's keep-alives and acknowledgements go on; otherwise every peer drops
  // the stalled one once the link's timeout passes.
  Thread serviceThread_;
  Thread deliveryThread_;
  std::atomic<bool> stopService_{false};
  std::atomic<ThreadId> serviceThreadId_{0};
  std::atomic<ThreadId> deliveryThreadId_{0};
  std::mutex serviceLock_;  // one Service, or one delivery round, at a time
  std::mutex deliveryLock_;
  std::condition_variable deliveryWake_;
  std::deque<Event> deliveryQueue_;  // under deliveryLock_
  std::mutex voiceLock_;    // the sink, held while it hears a frame
  PeerVoiceSink* voiceSink_ = nullptr;
};

}  // namespace platform

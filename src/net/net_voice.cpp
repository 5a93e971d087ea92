// Net voice: codec choice, the client's connect and its targets, muting.
#include "net/net_voice.h"

#include <string>

#include "core/trace_log.h"
#include "net/net_players.h"
#include "net/net_session.h"
#include "platform/registry.h"

using namespace platform::voice;

i32 UseNetVoice = 0;

namespace {

constexpr u32 kNoMessageTypes = 0;

u32 IgnoreServerMessage(void*, u32, void*) { return 0; }

// Only the top bit marks a failure, so informational codes such as a pending connect pass:
// 0x80000001 fails, 0 and 1 do not.
bool Failed(u32 result) { return (result & 0x80000000u) != 0; }

// "Codec" under "Network\NetVoice", a string only, the user's first; the zero GUID otherwise.
VoiceGuid WantedCodec() {
  const std::string key = std::string(platform::kProductKey) + "\\Network\\NetVoice";
  // The first string that can be read ends the search, whatever ParseVoiceGuid makes of it, so a
  // user's value hides the machine's. A value of another type, or one that fails to read, moves on
  // to the next root.
  for (platform::RegistryRoot root : {platform::RegistryRoot::CurrentUser, platform::RegistryRoot::LocalMachine}) {
    if (platform::RegistryQueryType(root, key.c_str(), "Codec") != platform::RegistryValueType::String) continue;
    std::string text;
    if (platform::RegistryQueryString(root, key.c_str(), "Codec", &text)) return ParseVoiceGuid(text.c_str());
  }
  return VoiceGuid{};
}

}  // namespace

bool CNetVoiceTargets::Contains(u32 id) const {
  for (u32 i = 0; i < count_; ++i)
    if (ids_[i] == id) return true;
  return false;
}

void CNetVoiceTargets::Add(u32 id) {
  if (count_ >= kNetVoiceMaxTargets || Contains(id)) return;
  ids_[count_++] = id;
}

void CNetVoiceTargets::Remove(u32 id) {
  for (u32 i = 0; i < count_; ++i) {
    if (ids_[i] != id) continue;
    // Closing the gap keeps the ids contiguous and in order, as ApplyTargets hands the array over
    // as one block: removing 7 from {5, 7, 9} leaves {5, 9} and a count of 2.
    for (u32 j = i + 1; j < count_; ++j) ids_[j - 1] = ids_[j];
    --count_;
    return;
  }
}

u32 NetVoiceClientCallback(void* context, u32 messageType, void* message) {
  if (messageType != kVoiceMsgConnectResult || !context || !message) return 0;
  auto& pending = *static_cast<CNetVoicePending*>(context);
  const u32 result = static_cast<const VoiceConnectResult*>(message)->result;
  std::shared_ptr<CNetVoice> voice;
  {
    // Taking the reference out under the lock lets one connect result act at most once, and the
    // local copy keeps the object alive through OnConnected. The lock is released before that call
    // because OnConnected takes lock_, while ConnectClient takes this lock with lock_ already
    // held; nesting them the other way round could deadlock.
    std::lock_guard guard(pending.lock);
    voice.swap(pending.voice);
  }
  if (result == kVoiceOk && voice) voice->OnConnected(0);
  return 0;
}

CNetVoice::CNetVoice(CNetSession& session, VoiceMessageHandler clientCallback, VoiceMessageHandler serverCallback)
    : session_(session),
      clientCallback_(clientCallback ? clientCallback : &NetVoiceClientCallback),
      serverCallback_(serverCallback ? serverCallback : &IgnoreServerMessage) {}

CNetVoice::~CNetVoice() { Stop(); }

u32 CNetVoice::Start(platform::PeerSession* peer, u32 startServer, u32 sessionType, u32 asynchronous) {
  if (!peer) return kVoiceInvalidParam;
  if (startServer) StartServer(peer, sessionType);
  // The audio setup is only queried here, and the test object is gone before the client is made. A
  // failed check returns before any client exists.
  std::unique_ptr<VoiceTest> test = CreateVoiceTest();
  const u32 check = test->CheckAudioSetup(kDefaultVoicePlayback, kDefaultVoiceCapture, 0, kCheckQueryOnly);
  test.reset();
  if (Failed(check)) return check;
  const u32 result = ConnectClient(peer, asynchronous);
  // Success codes other than 0 are folded into 0, so a caller need only compare with 0.
  return Failed(result) ? result : 0;
}

u32 CNetVoice::StartServer(platform::PeerSession* peer, u32 sessionType) {
  std::lock_guard guard(lock_);
  server_ = CreateVoiceServer();
  const u32 initialized = server_->Initialize(peer, serverCallback_, nullptr, nullptr, kNoMessageTypes);
  if (Failed(initialized)) {
    server_.reset();
    return initialized;
  }
  // The list is fetched once and kept. A failed enumeration leaves it empty, so the next server
  // start asks again.
  if (compressionTypes_.empty()) EnumCompressionTypes();
  const VoiceGuid wanted = WantedCodec();
  const VoiceCompressionInfo* chosen = nullptr;
  // The configured codec counts only if the voice layer lists it.
  for (const VoiceCompressionInfo& type : compressionTypes_)
    if (type.guid == wanted) {
      chosen = &type;
      break;
    }
  // Without a match the codec with the lowest bit rate wins, the earlier one on a tie: of 13000,
  // 6400 and 6400 the second is taken. An empty list leaves codec_ as it was.
  if (!chosen)
    for (const VoiceCompressionInfo& type : compressionTypes_)
      if (!chosen || type.maxBitsPerSecond < chosen->maxBitsPerSecond) chosen = &type;
  if (chosen) codec_ = chosen->guid;
  VoiceSessionDesc desc;
  desc.sessionType = sessionType;
  // The session never starts on SC03, which the layer does not offer.
  desc.codec = codec_ == kCodecSc03 ? kCodecGsm : codec_;
  // Kept apart from codec_, because ConnectClient sets that one back to kCodecSc03 afterwards.
  sessionCodec_ = desc.codec;
  return server_->StartSession(desc, 0);
}

// Asks twice, first with no buffer to learn the size and count, then for the entries. Runs with
// lock_ held by StartServer.
void CNetVoice::EnumCompressionTypes() {
  std::unique_ptr<VoiceClient> asked = CreateVoiceClient();
  u32 bytes = 0, count = 0;
  const u32 sized = asked->GetCompressionTypes(nullptr, &bytes, &count, 0);
  // Too small a buffer is the expected answer to the null buffer, so it does not end the
  // enumeration.
  if (sized != kVoiceBufferTooSmall && Failed(sized)) return;
  std::vector<VoiceCompressionInfo> types(count);
  if (count && Failed(asked->GetCompressionTypes(types.data(), &bytes, &count, 0))) return;
  types.resize(count);
  // The member is replaced only after both calls succeeded; an early return leaves the old list
  // whole.
  compressionTypes_ = std::move(types);
}

u32 CNetVoice::ConnectClient(platform::PeerSession* peer, u32 asynchronous) {
  // A unique_lock, since the lock has to be let go around Connect.
  std::unique_lock guard(lock_);
  client_ = CreateVoiceClient();
  const u32 initialized =
      client_->Initialize(peer, clientCallback_, &session_.netVoicePending, nullptr, kNoMessageTypes);
  if (Failed(initialized)) {
    client_.reset();
    return initialized;
  }
  clientConfig_ = VoiceClientConfig();
  clientConfig_.flags = kClientAutoVoiceActivated | kClientAutoRecordVolume;
  clientConfig_.recordVolume = 1;
  clientConfig_.playbackVolume = 0;
  clientConfig_.threshold = kThresholdUnused;
  codec_ = kCodecSc03;
  VoiceSoundDeviceConfig sound;
  sound.playbackDevice = kDefaultVoicePlayback;
  sound.captureDevice = kDefaultVoiceCapture;
  // The pending reference is in place before the client's thread can report the result.
  {
    std::lock_guard pendingGuard(session_.netVoicePending.lock);
    // This reference keeps the object alive until the connect result, a final answer below, or
    // Stop takes it away. shared_from_this needs the object to be owned by a shared_ptr already.
    session_.netVoicePending.voice = shared_from_this();
  }
  VoiceClient* client = client_.get();
  // The client's thread may enter OnConnected, which takes lock_, before Connect returns; holding
  // the lock across a synchronous connect could block both threads.
  guard.unlock();
  const u32 result = client->Connect(sound, clientConfig_, asynchronous ? 0 : kVoiceSync);
  guard.lock();
  if (result == kVoiceConnectPending) {
    // OnConnected may have run while the lock was free, and its connected state must not fall back
    // to pending.
    if (connectState_ != kNetVoiceConnected) connectState_ = kNetVoicePendingState;
  } else {
    std::lock_guard pendingGuard(session_.netVoicePending.lock);
    // The answer is final, so no later message should find this object here. The comparison spares
    // a reference that belongs to another voice object.
    if (session_.netVoicePending.voice.get() == this) session_.netVoicePending.voice.reset();
    connectState_ = result == 0 ? kNetVoiceConnected : kNetVoiceNotConnected;
  }
  // For an asynchronous start a pending connect counts as success; the outcome arrives through the
  // client callback.
  return asynchronous && result == kVoiceConnectPending ? 0 : result;
}

void CNetVoice::OnConnected(u32 result) {
  std::lock_guard guard(lock_);
  // client_ is null when Stop took it before the result got here.
  if (result != 0 || !client_) {
    connectState_ = kNetVoiceNotConnected;
    return;
  }
  // Clears the voice layer's targets to match the empty list made next, so both sides agree that
  // nobody is addressed.
  client_->SetTransmitTargets(nullptr, 0, 0);
  targets_ = std::make_unique<CNetVoiceTargets>();
  connectState_ = kNetVoiceConnected;
  // Listeners can be chosen from now on: a driver of the game waits for this line.
  WriteTraceLog("Net voice connected\n");
  u32 size = 0;
  // The first call only asks for the size; if it is too small or the second call fails,
  // captureFlag_ keeps its former value.
  client_->GetSoundDeviceConfig(nullptr, &size);
  VoiceSoundDeviceConfig config;
  config.size = 64;
  if (size >= sizeof config && client_->GetSoundDeviceConfig(&config, &size) == kVoiceOk)
    captureFlag_ = config.flags & kSoundConfigHalfDuplex;
}

bool CNetVoice::SetTargets(u16 mask) {
  // The session's lock comes first and lock_ second; the reverse order could deadlock with another
  // caller.
  CNetSessionLockHold hold(session_);
  std::lock_guard guard(lock_);
  if (session_.netVoice.get() != this || connectState_ != kNetVoiceConnected || !targets_) return false;
  // Stored only once the call is accepted, so that SetPlayerVoiceMuted can apply the same mask
  // again after a change of muting.
  session_.netVoiceTargetMask = mask;
  targets_->Clear();
  const i32 local = session_.Game().LocalGamePlayer();
  const u16 excluded = session_.netVoiceExcludedMask;
  for (u32 p = 0; p < 8; ++p) {
    const CNetPlayerEntry* entry = nullptr;
    // Turns a game player number into a network id by the first used table entry that maps to it.
    for (const CNetPlayerEntry& candidate : session_.netPlayerTable)
      if (candidate.id != 0 && GamePlayerOfPlayer(candidate.id, session_) == i32(p)) {
        entry = &candidate;
        break;
      }
    if (!entry || !(entry->state & kNetPlayerPresent)) continue;
    // A muted local player reaches nobody, and never addresses itself. With local 0, mask 0x7 and
    // excluded 0x4, only player 1 is added: 0 is local and 2 is muted.
    const bool heard = local >= 0 && local < 16 && !(excluded & (1u << local)) && i32(p) != local &&
                       (mask & (1u << p)) && !(excluded & (1u << p));
    if (heard) targets_->Add(entry->id);
  }
  if (!client_) return false;
  const u32 applied = ApplyTargets();
  WriteTraceLog("Net voice targets: %u player(s) for mask 0x%X, muted 0x%X\n", targets_->Count(), u32(mask), u32(excluded));
  return applied == 0;
}

// The caller holds lock_ and has checked client_ and targets_. An empty list goes out as null with
// count 0, the same call OnConnected makes to clear the targets.
u32 CNetVoice::ApplyTargets() { return client_->SetTransmitTargets(targets_->Ids(), targets_->Count(), 0); }

u32 CNetVoice::Stop() {
  std::unique_ptr<VoiceClient> client;
  std::unique_ptr<VoiceServer> server;
  {
    std::lock_guard guard(lock_);
    // Swapping the pointers out under the lock means a second Stop, such as the destructor's,
    // finds nothing left to disconnect.
    client.swap(client_);
    server.swap(server_);
    if (client) targets_.reset();
  }
  {
    std::lock_guard pendingGuard(session_.netVoicePending.lock);
    if (session_.netVoicePending.voice.get() == this) session_.netVoicePending.voice.reset();
  }
  // Outside this object's lock: the client's thread may be finishing its connect in here.
  if (client) client->Disconnect(kVoiceSync);
  // The client goes before the server ends the session it was connected to.
  client.reset();
  if (server) server->StopSession(0);
  return 0;
}

u32 CNetVoice::State() const {
  std::lock_guard guard(lock_);
  return connectState_;
}

bool CNetVoice::IsStarted() const {
  std::lock_guard guard(lock_);
  return client_ && connectState_ == kNetVoiceConnected && captureFlag_ == 0;
}

u32 CNetVoice::CaptureFlag() const {
  std::lock_guard guard(lock_);
  return captureFlag_;
}

u16 CNetVoice::GetTargets() const { return session_.netVoiceTargetMask; }

VoiceGuid CNetVoice::Codec() const {
  std::lock_guard guard(lock_);
  return codec_;
}

VoiceGuid CNetVoice::SessionCodec() const {
  std::lock_guard guard(lock_);
  return sessionCodec_;
}

bool CNetVoice::HasServer() const {
  std::lock_guard guard(lock_);
  return server_ != nullptr;
}

bool CNetVoice::HasClient() const {
  std::lock_guard guard(lock_);
  return client_ != nullptr;
}

std::vector<u32> CNetVoice::TargetIds() const {
  std::lock_guard guard(lock_);
  if (!targets_) return {};
  // A copy, so the caller can read it after the lock is released.
  return std::vector<u32>(targets_->Ids(), targets_->Ids() + targets_->Count());
}

void SetPlayerVoiceMuted(u32 gamePlayer, u32 heard, CNetSession& net) {
  if (gamePlayer >= 16) return;
  CNetSessionLockHold hold(net);
  const u16 bit = u16(1u << gamePlayer);
  // The muting is recorded even without a voice object, and a later SetTargets reads it. Muting
  // player 3 turns 0x1 into 0x9; letting it hear again gives 0x1.
  net.netVoiceExcludedMask = heard == 0 ? u16(net.netVoiceExcludedMask | bit) : u16(net.netVoiceExcludedMask & ~bit);
  // SetTargets takes its own hold on the session while this one lasts, so the hold has to allow
  // nesting.
  if (net.netVoice) net.netVoice->SetTargets(net.netVoiceTargetMask);
}

void SetPlayerVoiceMuted(u32 gamePlayer, u32 heard) { SetPlayerVoiceMuted(gamePlayer, heard, NetSession()); }

// Sending files as payloads through the file channel, and the receiver that turns a channel's
// stream back into files under Download\.
#include "net/file_transfer.h"

#include <algorithm>
#include <cctype>
#include <cstring>

#include "core/file_paths.h"
#include "core/file_stream.h"
#include "core/file_system.h"
#include "core/stream_header.h"
#include "core/trace_log.h"
#include "net/net_session.h"
#include "net/transfer_receiver.h"
#include "net/transfer_sender.h"
#include "platform/files.h"

// Sends whole files to peers and stores the ones that arrive. StartFileSend loads a file behind a
// small header and its name into one payload for the peer's channel, or parks the name while that
// channel is busy; StartQueuedFileSends later starts one parked name per idle channel.
// CFileReceiver runs as blocks are stored and steps through header, name and data into a temporary
// file. That file is kept only if its GUID was announced through ExpectFile and is not held yet.
// Refusals are counted by reason in the session, and a peer that causes too many has the rest of
// its stream ignored.
static_assert(sizeof(CNetTransfers::fileRefusals) / sizeof(u32) == kFileRefusalCount);

namespace {

bool StartsWithNoCase(const std::string& text, const char* prefix) {
  const size_t n = std::strlen(prefix);
  if (text.size() < n) return false;
  for (size_t i = 0; i < n; ++i)
    if (std::tolower(u8(text[i])) != std::tolower(u8(prefix[i]))) return false;
  return true;
}

// The stem before the first dot, trailing dots and spaces dropped, is what Windows matches
// against its device names.
bool IsDeviceName(const std::string& part) {
  // Windows ignores what follows the first dot, so "nul.txt" gives the stem "NUL" and counts as a
  // device.
  std::string stem = part.substr(0, part.find('.'));
  while (!stem.empty() && (stem.back() == ' ' || stem.back() == '.')) stem.pop_back();
  for (char& c : stem) c = char(std::toupper(u8(c)));
  for (const char* device : {"CON", "PRN", "AUX", "NUL", "CONIN$", "CONOUT$", "CLOCK$"})
    if (stem == device) return true;
  // Exactly one digit may follow, so "COM1" is a device name and "COM10" is not.
  return stem.size() == 4 && (stem.rfind("COM", 0) == 0 || stem.rfind("LPT", 0) == 0) && std::isdigit(u8(stem[3]));
}

bool FileExists(const std::string& gamePath) {
  platform::FileInfo info;
  return platform::GetFileInfo(gamePath.c_str(), &info);
}

// "folder\stem_N.ext" for the first N from 0 whose file does not exist yet.
std::string FirstFreeName(const std::string& path) {
  if (!FileExists(path)) return path;
  const size_t slash = path.rfind('\\');
  const size_t dot = path.rfind('.');
  // A dot counts only after the last backslash: "a.b\map" has no extension and becomes
  // "a.b\map_0", not "a_0.b\map".
  const bool hasExtension = dot != std::string::npos && (slash == std::string::npos || dot > slash);
  const std::string stem = hasExtension ? path.substr(0, dot) : path;
  const std::string extension = hasExtension ? path.substr(dot) : "";
  for (u32 n = 0;; ++n) {
    std::string candidate = stem + "_" + std::to_string(n) + extension;
    if (!FileExists(candidate)) return candidate;
  }
}

}  // namespace

bool IsPlainFileName(const std::string& part) {
  if (part.empty() || part.size() > kMaxPlainNameBytes || part == "." || part == "..") return false;
  for (char c : part) {
    const u8 b = u8(c);
    // Controls, what either system reserves, and the bytes the code page leaves without a letter.
    if (b < 0x20 || b == 0x7F || std::strchr("<>:\"/\\|?*", c) || b == 0x81 || b == 0x8D || b == 0x8F ||
        b == 0x90 || b == 0x9D)
      return false;
  }
  // Windows drops trailing dots and spaces, so such a name would end up meaning a different file.
  if (part.back() == '.' || part.back() == ' ') return false;
  return !IsDeviceName(part);
}

namespace {

void Refuse(CNetSession& net, CFileRefusal reason, const std::string& name) {
  ++net.transfers.fileRefusals[u32(reason)];
  WriteTraceLog("Network: a received file \"%.64s\" was refused (%u)\n", name.c_str(), u32(reason));
}

bool IsExpected(CNetSession& net, const u8 guid[16]) {
  for (const std::array<u8, 16>& expected : net.transfers.expectedFiles)
    if (std::memcmp(expected.data(), guid, 16) == 0) return true;
  return false;
}

// The payload reader of one channel: header, name, file data, then the next payload.
class CFileReceiver final : public ITransferPayloadReader {
 public:
  CFileReceiver(CNetSession& net, u32 peerId) : net_(net), peerId_(peerId) {}
  // Returns 0 once the stream is dead and 1 while it waits for more bytes. The tests follow one
  // another without else, so one call can go from header through name to data.
  u32 OnBlockStored(CNetTransferReceiver& receiver) override {
    // Each step that finishes may find the next one's bytes already stored.
    for (;;) {
      const Step before = step_;
      const u32 beforeRemaining = remaining_;
      if (step_ == Step::kDead) return 0;
      if (step_ == Step::kHeader && !ReadHeader(receiver)) return 1;
      if (step_ == Step::kName && !ReadName(receiver)) return 1;
      if (step_ == Step::kData || step_ == Step::kSkip) {
        if (!ReadData(receiver)) return step_ == Step::kDead ? 0 : 1;
      }
      if (step_ == before && remaining_ == beforeRemaining) return 1;
    }
  }

 private:
  // kSkip reads a refused file's bytes without keeping them, so the next header is still found;
  // kDead has no way out.
  enum class Step : u8 { kHeader, kName, kData, kSkip, kDead };

  bool ReadHeader(CNetTransferReceiver& receiver) {
    u8 header[kTransferPayloadHeader];
    u32 n = sizeof header;
    // A failed read leaves step_ as it is, so the same header is tried again when the next block
    // is stored.
    if (!receiver.Read(header, &n, 1)) return false;
    const u32 type = GetLe(header);
    size_ = GetLe(header + 4);
    nameLength_ = GetLe(header + 12);
    if (type != kTransferPayloadType || nameLength_ > kMaxTransferNameBytes || size_ > kMaxTransferFileSize) {
      Refuse(net_, type != kTransferPayloadType ? CFileRefusal::kBadType
                   : nameLength_ > kMaxTransferNameBytes ? CFileRefusal::kNameTooLong
                                                         : CFileRefusal::kTooLarge,
             "");
      // Without a trustworthy length the rest of the stream cannot be framed.
      step_ = Step::kDead;
      return true;
    }
    step_ = Step::kName;
    return true;
  }

  bool ReadName(CNetTransferReceiver& receiver) {
    char name[kMaxTransferNameBytes + 1] = {};
    u32 n = nameLength_;
    // An empty name skips the read and is then refused by MapReceivedFileName.
    if (n > 0 && !receiver.Read(reinterpret_cast<u8*>(name), &n, 1)) return false;
    name_.assign(name, nameLength_);
    remaining_ = size_;
    std::string mapped;
    if (!MapReceivedFileName(name, nameLength_, &mapped)) {
      Refuse(net_, CFileRefusal::kNameNotConfined, name_);
      CountRefused();
      // The size is already known, so the refused file's data can be passed over, unless this
      // refusal has just spent the peer's quota.
      step_ = quotaSpent_ ? Step::kDead : Step::kSkip;
      return true;
    }
    const std::string folder = TransferFileSystem(net_).GetOutputFolder().Text();
    finalName_ = mapped;
    // A name not yet in use keeps this file apart from a temporary file that another receiver is
    // still writing.
    tempPath_ = FirstFreeName(folder + "InternetTemp\\InternetDownload.tmp");
    if (!temp_.Open(tempPath_.c_str(), kModeWrite)) {
      // Only the reason is counted; a temporary file that cannot be opened here is not charged to
      // the peer's quota.
      Refuse(net_, CFileRefusal::kNoTemporaryFile, name_);
      step_ = Step::kSkip;
      return true;
    }
    step_ = Step::kData;
    return true;
  }

  bool ReadData(CNetTransferReceiver& receiver) {
    const u32 available = receiver.Available();
    // Bursts: the whole rest, more than 64 KiB, or all the window holds.
    const bool write = remaining_ == 0 ||
                       (available != 0 && (available >= remaining_ || available > 65536 || receiver.RestReceived()));
    if (!write) return false;
    while (remaining_ > 0) {
      u32 n = std::min<u32>(remaining_, u32(piece_.size()));
      receiver.Read(piece_.data(), &n, 0);
      if (n == 0) break;
      if (step_ == Step::kData) temp_.Write(piece_.data(), n);
      remaining_ -= n;
    }
    if (remaining_ > 0) return false;
    if (step_ == Step::kData) Finish();
    // Read after Finish, because a refusal in there may have spent the quota.
    step_ = quotaSpent_ ? Step::kDead : Step::kHeader;
    return true;
  }

  // Past either cap the rest of the player's stream is dropped unread.
  void CountRefused() {
    ++refusedFiles_;
    // The size announced in the header is charged, whether or not its bytes have arrived.
    refusedBytes_ += size_;
    // The quotaSpent_ test makes the quota refusal below happen only once per receiver.
    if (quotaSpent_ || (refusedFiles_ < kMaxRefusedFilesPerPeer && refusedBytes_ < kMaxRefusedBytesPerPeer)) return;
    quotaSpent_ = true;
    Refuse(net_, CFileRefusal::kPeerQuotaSpent, name_);
  }

  void Finish() {
    // Closing comes first, so that the header read and the copy below see the complete file.
    const bool written = temp_.Close();
    CFileSystem& fileSystem = TransferFileSystem(net_);
    const std::string folder = fileSystem.GetOutputFolder().Text();
    StreamHeaderInfo header;
    u8 guid[16] = {};
    const bool readable = ReadFileStreamHeader(tempPath_.c_str(), &header);
    if (readable && header.present && header.HasGuid()) std::memcpy(guid, header.guid, 16);
    const bool hasGuid = std::any_of(guid, guid + 16, [](u8 b) { return b != 0; });
    // This first value stands for a failed copy; each earlier check that fails replaces it with
    // its own reason.
    CFileRefusal refusal = CFileRefusal::kNotStored;
    bool keep = written;
    if (!written) refusal = CFileRefusal::kNoTemporaryFile;
    CNarrowString holder;
    // A file already held is reported as such even if it was also expected; a file without a GUID
    // always ends as not expected.
    if (keep && hasGuid && fileSystem.LookupGuid(guid, &holder)) {
      keep = false;
      refusal = CFileRefusal::kAlreadyHeld;
    } else if (keep && (!hasGuid || !IsExpected(net_, guid))) {
      keep = false;
      refusal = CFileRefusal::kNotExpected;
    }
    std::string finalPath;
    if (keep) {
      // An existing file is never overwritten: if "a.map" is there, the new one becomes "a_0.map".
      finalPath = FirstFreeName(folder + finalName_);
      CreateDirectoriesForPath(finalPath.c_str());
      keep = platform::CopyFile(tempPath_.c_str(), finalPath.c_str());
    }
    // The temporary file goes in every outcome, whether it was copied or refused.
    platform::DeleteFile(tempPath_.c_str());
    if (!keep) {
      Refuse(net_, refusal, name_);
      CountRefused();
      return;
    }
    const std::string relative = finalPath.substr(folder.size());
    // The file has to be registered before the lookup can find its GUID; if the lookup gives none,
    // the callback gets sixteen zero bytes.
    fileSystem.AddFile(folder.c_str(), relative.c_str());
    CFileEntry entry;
    u8 announced[16] = {};
    if (fileSystem.Lookup(relative.c_str(), &entry) && entry.hasGuid) entry.guid.ToBytes(announced);
    const i32 slot = SlotOfPlayer(peerId_, net_);
    if (net_.callbacks.fileArrived) net_.callbacks.fileArrived(slot, announced, net_.callbacks.fileArrivedContext);
  }

  static u32 GetLe(const u8* p) { return u32(p[0]) | u32(p[1]) << 8 | u32(p[2]) << 16 | u32(p[3]) << 24; }

  CNetSession& net_;
  u32 peerId_ = 0;
  Step step_ = Step::kHeader;
  u32 size_ = 0;
  u32 nameLength_ = 0;
  u32 remaining_ = 0;
  u32 refusedFiles_ = 0;
  u64 refusedBytes_ = 0;
  bool quotaSpent_ = false;
  std::string name_;
  std::string finalName_;
  std::string tempPath_;
  CFileStream temp_;
  // Allocated once and reused for every piece, which also sets the largest single read.
  std::vector<u8> piece_ = std::vector<u8>(65536);
};

u32 StartFileSend(CNetSession& net, u32 peerId, const char* name, bool queuedTurn);

}  // namespace

CFileSystem& TransferFileSystem(CNetSession& net) {
  // A file system set on the transfers takes precedence over the global one.
  return net.transfers.fileSystem ? *net.transfers.fileSystem : FileSystem();
}

bool MapReceivedFileName(const char* name, u32 length, std::string* mapped) {
  if (!name || length == 0 || length > kMaxTransferNameBytes) return false;
  std::string text(name, length);
  if (text[0] == '\\') return false;
  u32 parts = 0;
  // The <= lets a trailing backslash yield one last empty part, which is refused like the empty
  // part between two backslashes.
  for (size_t at = 0; at <= text.size();) {
    size_t end = text.find('\\', at);
    if (end == std::string::npos) end = text.size();
    if (!IsPlainFileName(text.substr(at, end - at)) || ++parts > kMaxReceivedNameParts) return false;
    at = end + 1;
  }
  // The prefixes are 9 and 7 characters long and match in any case, so "EDITOR\maps\a.map" becomes
  // "Download\maps\a.map". Every result therefore lies under Download.
  if (StartsWithNoCase(text, "Download\\")) *mapped = "Download\\" + text.substr(9);
  else if (StartsWithNoCase(text, "Editor\\")) *mapped = "Download\\" + text.substr(7);
  else *mapped = "Download\\" + text;
  // Adding the prefix can lengthen the name by 9 characters, so the limit is checked again.
  return mapped->size() <= kMaxTransferNameBytes && IsConfinedName(mapped->c_str());
}

u32 SendFileToPeer(CNetSession& net, u32 peerId, const char* name) { return StartFileSend(net, peerId, name, false); }

namespace {

// Returns 1 only when the transfer starts now. A parked name gives 0 just as a failure does;
// IsFileSendQueued tells them apart.
u32 StartFileSend(CNetSession& net, u32 peerId, const char* name, bool queuedTurn) {
  CNetSessionLockHold hold(net);
  CFileEntry entry;
  const char* found = name ? TransferFileSystem(net).Lookup(name, &entry) : nullptr;
  // A file inside an archive has no disk path and cannot be sent.
  if (!found || entry.size != kWholeFile) return 0;
  const std::string path = found;
  const size_t nameLength = std::strlen(name);
  if (nameLength > kMaxTransferNameBytes) return 0;
  CNetTransferFile* channel = net.transfers.senders.Find(peerId, kFileTransferChannel);
  // A new request lines up behind names already waiting. A queued turn has just been taken from
  // the front, so it passes them; otherwise it would go to the back again.
  if (channel && (channel->HasFeed() || (!queuedTurn && !channel->pendingNames.empty()))) {
    if (channel->pendingNames.size() >= kMaxPendingFileNames) {
      WriteTraceLog("Network: %u files wait for one player already; \"%.64s\" is not sent\n", kMaxPendingFileNames, name);
      return 0;
    }
    channel->pendingNames.emplace_back(name);
    return 0;
  }
  CFileStream stream(path.c_str(), kModeRead);
  if (!stream.IsOpen()) return 0;
  const u32 size = stream.GetSize();
  if (size > kMaxTransferFileSize) return 0;
  // The payload is the header, the name without a terminator, then the file; the header holds the
  // type, the size, a zero and the name length, four bytes each.
  std::vector<u8> payload(kTransferPayloadHeader + nameLength + size);
  PutTransferU32(payload.data(), kTransferPayloadType);
  PutTransferU32(payload.data() + 4, size);
  PutTransferU32(payload.data() + 8, 0);
  PutTransferU32(payload.data() + 12, u32(nameLength));
  std::memcpy(payload.data() + kTransferPayloadHeader, name, nameLength);
  u32 got = 0;
  if (size > 0) stream.ReadCounted(payload.data() + kTransferPayloadHeader + nameLength, size, &got);
  stream.Close();
  // The header already states size, so a short read cannot be sent. An empty file passes with both
  // at 0.
  if (got != size) return 0;
  if (!channel) {
    channel = new CNetTransferFile(net, kFileTransferBlockLimit, peerId, kFileTransferChannel, kFileTransferWindow);
    channel->Register(net.Peer());
    channel->Release();  // the senders' map keeps it
  }
  channel->SetFeed(std::make_unique<CTransferBytesFeed>(std::move(payload)));
  channel->CallFeed();
  return 1;
}

}  // namespace

u32 SendFileToPlayer(i32 slot, const char* name, CNetSession& net) {
  CNetSessionLockHold hold(net);
  // The range test must come first, since slot indexes the player table right after it.
  if (slot < 0 || slot >= i32(kNetMaxPlayers) || !(net.netPlayerTable[slot].state & kNetPlayerPresent)) return 0;
  return SendFileToPeer(net, net.netPlayerTable[slot].id, name);
}

void StartQueuedFileSends(CNetSession& net) {
  std::vector<std::pair<u32, std::string>> due;
  net.transfers.senders.ForEach([&](CNetTransferFile& channel) {
    if (!channel.HasFeed() && !channel.pendingNames.empty()) {
      due.emplace_back(channel.PeerId(), std::move(channel.pendingNames.front()));
      channel.pendingNames.pop_front();
    }
  });
  // The sends start only after the walk, because StartFileSend searches the same senders map and
  // may add a channel to it.
  for (const auto& [peerId, name] : due) StartFileSend(net, peerId, name.c_str(), true);
}

// Looks only at waiting names and compares them exactly, so a file already being sent is not
// reported.
bool IsFileSendQueued(CNetSession& net, u32 peerId, const char* name) {
  const CNetTransferFile* channel = net.transfers.senders.Find(peerId, kFileTransferChannel);
  if (!channel || !name) return false;
  for (const std::string& queued : channel->pendingNames)
    if (queued == name) return true;
  return false;
}

void ExpectFile(CNetSession& net, const u8 guid[16]) {
  // A GUID already listed, or one past the cap, is dropped without notice; entries are compared by
  // all 16 bytes.
  if (IsExpected(net, guid) || net.transfers.expectedFiles.size() >= kMaxExpectedFiles) return;
  std::array<u8, 16> copy;
  std::memcpy(copy.data(), guid, 16);
  net.transfers.expectedFiles.push_back(copy);
}

std::unique_ptr<ITransferPayloadReader> MakeFileReceiver(CNetSession& net, u32 peerId) {
  // The receiver keeps its place in the stream and its refusal counts, so each channel needs its
  // own.
  return std::make_unique<CFileReceiver>(net, peerId);
}

// Writers and checked readers of the peer session's control messages.
#include "platform/peer_control.h"

#include <cstring>

namespace platform {

namespace {

// Encodes the session's control messages to bytes and decodes them with checks. Most write
// functions fill a Writer, which starts with the magic, version and kind; the structured read
// functions call ExpectKind first, then pull fields through a Reader in the order they were
// written, and return Reader::End. A change to one side's field order or width must be made on the
// other side too. After a failed read the output may be partly filled, so callers must look at the
// result before using it.
constexpr u8 kMagic0 = 'O';
constexpr u8 kMagic1 = 'P';

// Appends fields to a growing buffer, with numbers low byte first and no padding. Text and Blob
// put a 16-bit count before their content.
class Writer {
 public:
  // These bytes must stay as long as kControlHeaderBytes, the length Reader skips.
  explicit Writer(ControlKind kind) { bytes_ = {kMagic0, kMagic1, kControlVersion, u8(kind)}; }
  void U8(u8 v) { bytes_.push_back(v); }
  // 0x1234 goes out as 34 12.
  void U16(u16 v) {
    U8(u8(v));
    U8(u8(v >> 8));
  }
  void U32(u32 v) {
    U16(u16(v));
    U16(u16(v >> 16));
  }
  void Guid(const PeerGuid& g) { bytes_.insert(bytes_.end(), g.bytes, g.bytes + 16); }
  // Longer text is cut to the limit that Reader::Text accepts. The count is in UTF-16 units, so
  // the content takes twice as many bytes.
  void Text(std::u16string_view text) {
    const size_t units = text.size() < kPeerMaxNameUnits ? text.size() : kPeerMaxNameUnits;
    U16(u16(units));
    for (size_t i = 0; i < units; ++i) U16(u16(text[i]));
  }
  // Cut to the limit of Reader::Blob; here the count is in bytes.
  void Blob(const std::vector<u8>& blob) {
    const size_t size = blob.size() < kPeerMaxReservedBytes ? blob.size() : kPeerMaxReservedBytes;
    U16(u16(size));
    bytes_.insert(bytes_.end(), blob.begin(), blob.begin() + ptrdiff_t(size));
  }
  void Address(const LinkAddress& a) {
    U32(a.ip);
    U16(a.port);
  }
  // Moves the buffer out, so it must be the last call on the writer.
  std::vector<u8> Take() { return std::move(bytes_); }

 private:
  std::vector<u8> bytes_;
};

// Every read checks the bytes left; the first failure sticks and later reads give zeros.
class Reader {
 public:
  // Needs at least kControlHeaderBytes bytes, which ExpectKind has checked before a Reader is
  // made; with fewer, the subtraction in Take would wrap.
  Reader(const u8* data, size_t size) : data_(data), size_(size), at_(kControlHeaderBytes) {}
  // Tests for n bytes without consuming them; the caller advances at_. Take(0) simply asks whether
  // no check has failed so far.
  bool Take(size_t n) {
    if (check_ != ControlCheck::Ok) return false;
    if (size_ - at_ < n) {
      check_ = ControlCheck::Truncated;
      return false;
    }
    return true;
  }
  u8 U8() {
    if (!Take(1)) return 0;
    return data_[at_++];
  }
  u16 U16() {
    if (!Take(2)) return 0;
    const u16 v = u16(data_[at_] | data_[at_ + 1] << 8);
    at_ += 2;
    return v;
  }
  u32 U32() {
    // The low half is read in its own statement because the operands of | have no fixed order of
    // evaluation, and each U16 call moves at_.
    const u32 low = U16();
    return low | u32(U16()) << 16;
  }
  void Guid(PeerGuid* g) {
    // On failure the caller's GUID keeps its former content.
    if (!Take(16)) return;
    std::memcpy(g->bytes, data_ + at_, 16);
    at_ += 16;
  }
  void Text(std::u16string* out) {
    const u16 units = U16();
    // Checked before the length test, so an oversized count is reported as NameTooLong rather than
    // Truncated. The recorded failure also makes Take refuse, and nothing is resized.
    if (check_ == ControlCheck::Ok && units > kPeerMaxNameUnits) check_ = ControlCheck::NameTooLong;
    if (!Take(size_t(units) * 2)) return;
    out->resize(units);
    for (u16 i = 0; i < units; ++i) (*out)[i] = char16_t(data_[at_ + 2 * i] | data_[at_ + 2 * i + 1] << 8);
    at_ += size_t(units) * 2;
  }
  void Password(PeerPassword* out) {
    // Read straight into the zeroing store, so no other copy of the text is left behind.
    const u16 units = U16();
    // This limit also keeps the loop below inside the fixed array.
    if (check_ == ControlCheck::Ok && units > kPeerMaxNameUnits) check_ = ControlCheck::NameTooLong;
    if (!Take(size_t(units) * 2)) return;
    char16_t text[kPeerMaxNameUnits];
    for (u16 i = 0; i < units; ++i) text[i] = char16_t(data_[at_ + 2 * i] | data_[at_ + 2 * i + 1] << 8);
    *out = PeerPassword(std::u16string_view(text, units));
    // Unlike a memset of an array that is not read again, this call is not optimized away.
    explicit_bzero(text, sizeof text);
    at_ += size_t(units) * 2;
  }
  void Blob(std::vector<u8>* out) {
    const u16 size = U16();
    // Refuses the count before anything is allocated for it.
    if (check_ == ControlCheck::Ok && size > kPeerMaxReservedBytes) check_ = ControlCheck::ReservedTooLong;
    if (!Take(size)) return;
    out->assign(data_ + at_, data_ + at_ + size);
    at_ += size;
  }
  void Address(LinkAddress* a) {
    a->ip = U32();
    a->port = U16();
  }
  // Keeps the first failure. A field cut short reads as 0, and the range check that follows then
  // leaves Truncated in place instead of BadValue.
  void Fail(ControlCheck check) {
    if (check_ == ControlCheck::Ok) check_ = check;
  }
  // Called last: leftover bytes are an error, but only when every earlier check passed.
  ControlCheck End() {
    if (check_ == ControlCheck::Ok && at_ != size_) check_ = ControlCheck::TrailingBytes;
    return check_;
  }

 private:
  const u8* data_;
  size_t size_;
  size_t at_;
  ControlCheck check_ = ControlCheck::Ok;
};

// Header faults are returned as they are; BadKind also covers a valid header of another kind.
ControlCheck ExpectKind(const u8* data, size_t size, ControlKind expected) {
  ControlKind kind{};
  const ControlCheck check = ReadControlHeader(data, size, &kind);
  if (check != ControlCheck::Ok) return check;
  return kind == expected ? ControlCheck::Ok : ControlCheck::BadKind;
}

void WritePlayer(Writer& w, const WirePlayer& p) {
  w.U32(p.id);
  w.Address(p.address);
  w.U16(p.listenPort);
  w.U32(p.joinOrder);
  w.Text(p.name);
}

void ReadPlayer(Reader& r, WirePlayer* p) {
  p->id = r.U32();
  r.Address(&p->address);
  p->listenPort = r.U16();
  p->joinOrder = r.U32();
  r.Text(&p->name);
  // Id 0 is refused for every player, whether listed in a welcome or added later.
  if (p->id == 0) r.Fail(ControlCheck::BadValue);
}

void WriteSession(Writer& w, const WireSession& s) {
  w.U32(s.flags);
  w.U32(s.maxPlayers);
  w.Guid(s.instance);
  w.Text(s.name);
  w.Blob(s.reserved);
}

// Shared by the welcome, session change and enumeration answer, so a change here alters all three
// layouts, as one in WriteSession does.
void ReadSession(Reader& r, WireSession* s) {
  s->flags = r.U32();
  s->maxPlayers = r.U32();
  r.Guid(&s->instance);
  r.Text(&s->name);
  r.Blob(&s->reserved);
  // A session must allow between 1 and kPeerMaxPlayers players.
  if (s->maxPlayers == 0 || s->maxPlayers > kPeerMaxPlayers) r.Fail(ControlCheck::BadValue);
}

}  // namespace

const char* ControlCheckText(ControlCheck check) {
  switch (check) {
    case ControlCheck::Ok: return "good";
    case ControlCheck::BadMagic: return "not a session message";
    case ControlCheck::BadVersion: return "an unknown version";
    case ControlCheck::BadKind: return "an unexpected kind";
    case ControlCheck::Truncated: return "shorter than its fields";
    case ControlCheck::NameTooLong: return "a text over 255 units";
    case ControlCheck::ReservedTooLong: return "reserved data over 1,024 bytes";
    case ControlCheck::TooManyPlayers: return "more than 8 players";
    case ControlCheck::TrailingBytes: return "bytes after its fields";
    case ControlCheck::BadValue: return "a field out of range";
  }
  return "unknown";
}

ControlCheck ReadControlHeader(const u8* data, size_t size, ControlKind* kind) {
  // The size test comes first, so data[0] and data[1] exist. One byte gives BadMagic, while the
  // right two magic bytes alone give Truncated.
  if (size < 2 || data[0] != kMagic0 || data[1] != kMagic1) return ControlCheck::BadMagic;
  if (size < kControlHeaderBytes) return ControlCheck::Truncated;
  if (data[2] != kControlVersion) return ControlCheck::BadVersion;
  const u8 k = data[3];
  // The kinds from JoinRequest to Voice form one run, and the two enumeration kinds lie apart from
  // it. A kind added outside these must be added here as well, or its messages are refused.
  if (!((k >= u8(ControlKind::JoinRequest) && k <= u8(ControlKind::Voice)) ||
        k == u8(ControlKind::EnumQuery) || k == u8(ControlKind::EnumAnswer)))
    return ControlCheck::BadKind;
  *kind = ControlKind(k);
  return ControlCheck::Ok;
}

std::vector<u8> WriteJoinRequest(const JoinRequest& request) {
  Writer w(ControlKind::JoinRequest);
  w.Guid(request.application);
  w.Guid(request.instance);
  w.U16(request.listenPort);
  w.Text(request.name);
  // Written like any other text; ReadJoinRequest reads it with Password, which expects the same
  // layout.
  w.Text(request.password.View());
  return w.Take();
}

ControlCheck ReadJoinRequest(const u8* data, size_t size, JoinRequest* out) {
  if (const ControlCheck c = ExpectKind(data, size, ControlKind::JoinRequest); c != ControlCheck::Ok) return c;
  Reader r(data, size);
  r.Guid(&out->application);
  r.Guid(&out->instance);
  out->listenPort = r.U16();
  r.Text(&out->name);
  r.Password(&out->password);
  if (out->listenPort == 0) r.Fail(ControlCheck::BadValue);
  return r.End();
}

std::vector<u8> WriteWelcome(const Welcome& welcome) {
  Writer w(ControlKind::Welcome);
  w.U32(welcome.yourId);
  w.U32(welcome.hostId);
  WriteSession(w, welcome.session);
  // The count takes one byte, and ReadWelcome refuses more than kPeerMaxPlayers.
  w.U8(u8(welcome.players.size()));
  for (const WirePlayer& p : welcome.players) WritePlayer(w, p);
  return w.Take();
}

// Expects out->players to be empty: entries are appended, and ones already there would count in
// the duplicate check.
ControlCheck ReadWelcome(const u8* data, size_t size, Welcome* out) {
  if (const ControlCheck c = ExpectKind(data, size, ControlKind::Welcome); c != ControlCheck::Ok) return c;
  Reader r(data, size);
  out->yourId = r.U32();
  out->hostId = r.U32();
  ReadSession(r, &out->session);
  const u8 count = r.U8();
  // Once this fails, Take(0) is false and the loop below does not run at all.
  if (count > kPeerMaxPlayers) r.Fail(ControlCheck::TooManyPlayers);
  bool yoursListed = false, hostListed = false;
  // Take(0) stops the loop at the first bad player, so later entries are not built from zeros.
  for (u8 i = 0; i < count && r.Take(0); ++i) {
    WirePlayer p;
    ReadPlayer(r, &p);
    for (const WirePlayer& earlier : out->players)
      if (earlier.id == p.id) r.Fail(ControlCheck::BadValue);
    yoursListed |= p.id == out->yourId;
    hostListed |= p.id == out->hostId;
    out->players.push_back(std::move(p));
  }
  // The receiver and the host must be two different players, both listed. With yourId 2 and hostId
  // 1, players 1 and 2 pass, while 1 and 3 give BadValue.
  if (out->yourId == 0 || out->hostId == 0 || out->yourId == out->hostId) r.Fail(ControlCheck::BadValue);
  if (!yoursListed || !hostListed) r.Fail(ControlCheck::BadValue);
  return r.End();
}

std::vector<u8> WritePlayerAdded(const WirePlayer& player) {
  Writer w(ControlKind::PlayerAdded);
  WritePlayer(w, player);
  return w.Take();
}

ControlCheck ReadPlayerAdded(const u8* data, size_t size, WirePlayer* out) {
  if (const ControlCheck c = ExpectKind(data, size, ControlKind::PlayerAdded); c != ControlCheck::Ok) return c;
  Reader r(data, size);
  ReadPlayer(r, out);
  return r.End();
}

// Serves kinds whose whole content is one id; the reader must be given the same kind.
std::vector<u8> WritePlayerId(ControlKind kind, u32 id) {
  Writer w(kind);
  w.U32(id);
  return w.Take();
}

ControlCheck ReadPlayerId(const u8* data, size_t size, ControlKind kind, u32* id) {
  if (const ControlCheck c = ExpectKind(data, size, kind); c != ControlCheck::Ok) return c;
  Reader r(data, size);
  *id = r.U32();
  if (*id == 0) r.Fail(ControlCheck::BadValue);
  return r.End();
}

std::vector<u8> WriteHello(u32 id, const PeerGuid& instance) {
  Writer w(ControlKind::Hello);
  w.U32(id);
  w.Guid(instance);
  return w.Take();
}

ControlCheck ReadHello(const u8* data, size_t size, u32* id, PeerGuid* instance) {
  if (const ControlCheck c = ExpectKind(data, size, ControlKind::Hello); c != ControlCheck::Ok) return c;
  Reader r(data, size);
  *id = r.U32();
  r.Guid(instance);
  if (*id == 0) r.Fail(ControlCheck::BadValue);
  return r.End();
}

// Builds the frame in one allocation without a Writer. The payload has no length field and runs to
// the end of the frame, so 10 bytes of data follow directly after the header.
std::vector<u8> WriteDataFrame(const u8* data, size_t size, ControlKind kind) {
  std::vector<u8> bytes(kControlHeaderBytes + size);
  bytes[0] = kMagic0;
  bytes[1] = kMagic1;
  bytes[2] = kControlVersion;
  bytes[3] = u8(kind);
  // With size 0 data may be null, which memcpy does not allow even for no bytes.
  if (size) std::memcpy(bytes.data() + kControlHeaderBytes, data, size);
  return bytes;
}

std::vector<u8> WriteSessionChanged(const WireSession& session) {
  Writer w(ControlKind::SessionChanged);
  WriteSession(w, session);
  return w.Take();
}

ControlCheck ReadSessionChanged(const u8* data, size_t size, WireSession* out) {
  if (const ControlCheck c = ExpectKind(data, size, ControlKind::SessionChanged); c != ControlCheck::Ok) return c;
  Reader r(data, size);
  ReadSession(r, out);
  return r.End();
}

std::vector<u8> WriteEnumQuery(const EnumQuery& query) {
  Writer w(ControlKind::EnumQuery);
  w.Guid(query.application);
  w.U32(query.tag);
  w.U32(query.stamp);
  return w.Take();
}

// Tag and stamp may hold any value, zero included; only the length and the header can make a query
// fail.
ControlCheck ReadEnumQuery(const u8* data, size_t size, EnumQuery* out) {
  if (const ControlCheck c = ExpectKind(data, size, ControlKind::EnumQuery); c != ControlCheck::Ok) return c;
  Reader r(data, size);
  r.Guid(&out->application);
  out->tag = r.U32();
  out->stamp = r.U32();
  return r.End();
}

// Tag and stamp come before the application here but after it in the query, so the two layouts
// cannot share a reader.
std::vector<u8> WriteEnumAnswer(const EnumAnswer& answer) {
  Writer w(ControlKind::EnumAnswer);
  w.U32(answer.tag);
  w.U32(answer.stamp);
  w.Guid(answer.application);
  w.U16(answer.gamePort);
  w.U32(answer.currentPlayers);
  WriteSession(w, answer.session);
  return w.Take();
}

ControlCheck ReadEnumAnswer(const u8* data, size_t size, EnumAnswer* out) {
  if (const ControlCheck c = ExpectKind(data, size, ControlKind::EnumAnswer); c != ControlCheck::Ok) return c;
  Reader r(data, size);
  out->tag = r.U32();
  out->stamp = r.U32();
  r.Guid(&out->application);
  out->gamePort = r.U16();
  out->currentPlayers = r.U32();
  ReadSession(r, &out->session);
  // Zero current players is accepted, but a zero game port is not.
  if (out->gamePort == 0 || out->currentPlayers > kPeerMaxPlayers) r.Fail(ControlCheck::BadValue);
  return r.End();
}

}  // namespace platform

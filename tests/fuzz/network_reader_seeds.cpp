// SPDX-License-Identifier: GPL-3.0-or-later
// The whole-exchange seeds: every step is [what and which][u16 length][bytes], as the targets
// read them.
#include "network_reader_seeds.h"

#include <cmath>

#include "platform/peer_control.h"
#include "platform/peer_link.h"
#include "platform/voice_codec.h"
#include "support/lobby_block_bytes.h"

namespace {

using Bytes = std::vector<u8>;

// Length goes low byte first, so five bytes under step 1 become 01 05 00 and then the data. Keep
// `bytes` to 65535 at most: the length field wraps above that while the data is still copied
// whole, and the reader would take the rest for new steps.
void PutStep(Bytes& out, u8 step, const Bytes& bytes) {
  out.push_back(step);
  out.push_back(u8(bytes.size()));
  out.push_back(u8(bytes.size() >> 8));
  out.insert(out.end(), bytes.begin(), bytes.end());
}

// Ends each line with a zero byte, not a newline: {"ab", "c"} gives 61 62 00 63 00, and an empty
// string still leaves its zero.
Bytes Lines(const std::vector<std::string>& lines) {
  Bytes bytes;
  for (const std::string& line : lines) {
    bytes.insert(bytes.end(), line.begin(), line.end());
    bytes.push_back(0);
  }
  return bytes;
}

// The lobby server's client steps: a frame, a login block before its compression, raw bytes,
// a hang-up; the connection is the step's bits 2 and 3.
enum LobbyStep : u8 { kFrame = 0, kLoginBlock = 1, kRawBytes = 2, kHangUp = 3 };
// Puts 1 in the connection bits, so kLoginBlock | kSecond is 5: a login block on connection 1.
// Without it a step goes to connection 0.
constexpr u8 kSecond = 1 << 2;

void AddLobbyServerClients(std::map<std::string, Bytes>& corpus) {
  using namespace testing_support;
  const Bytes info = {'i', 'n', 'f', 'o', 0};
  const std::string guid = "01234567-89ab-cdef-0123-456789abcdef";
  // Each seed here opens with one byte that belongs to no step; PutStep only appends, so it has to
  // be in place first.
  Bytes chat = {0};
  PutStep(chat, kFrame, info);
  PutStep(chat, kLoginBlock, HandshakeLoginBytes("Ann", "", {}));
  PutStep(chat, kFrame | kSecond, info);
  PutStep(chat, kLoginBlock | kSecond, HandshakeLoginBytes("Cid", "", {{1, 2, 3}}));
  PutStep(chat, kRawBytes, Lines({"/join #Fun", "/send \"hi %22there%22\"", "/msg Cid \"psst\"",
                                  "/plays \"{guid}\" \"Game1\" \"pw\"", "/plays \"Game1\" \"pw\" \"" + guid + "\"",
                                  "/whois Cid", "/update Ann \"a@b\" 0 \"here\" 30 1 \"text\"", "/ladder",
                                  "/ladderw", "/bogus \x01\x7F"}));
  PutStep(chat, kRawBytes | kSecond, Lines({"/playc \"x\" \"Game1\" \"pw\"", "/playc \"" + guid + "\" \"Game1\" \"\"",
                                            "/join #Lobby", "/send \"back\""}));
  PutStep(chat, kHangUp, {});
  corpus["fuzz_lobby_server_client/chat"] = chat;

  Bytes create = {6};
  PutStep(create, kFrame, info);
  PutStep(create, kLoginBlock, CreateAccountBytes("Dee", "secret-9", {"d@e", 1, "there", 1, 40, "hello"}, {}));
  PutStep(create, kRawBytes, Lines({"/send \"made\""}));
  corpus["fuzz_lobby_server_client/create_account"] = create;

  Bytes password = {2};
  PutStep(password, kFrame, info);
  PutStep(password, kLoginBlock, HandshakeLoginBytes("Bob", "wrong", {}));
  // A second login on the same connection with another password, so the seed covers a retry before
  // the join.
  PutStep(password, kLoginBlock, LoginCommandBytes("Bob", "pass-1", {}));
  PutStep(password, kRawBytes, Lines({"/join #Lobby"}));
  corpus["fuzz_lobby_server_client/password"] = password;

  Bytes broken = {0};
  PutStep(broken, kRawBytes, {0x40, 0, 0});
  PutStep(broken, kFrame | kSecond, info);
  PutStep(broken, kFrame | kSecond, {1, 2, 3, 4, 5});
  corpus["fuzz_lobby_server_client/broken_frames"] = broken;

  Bytes refused = {1};
  PutStep(refused, kFrame, info);
  PutStep(refused, kLoginBlock, HandshakeLoginBytes("Ann", "", {}));
  corpus["fuzz_lobby_server_client/refused"] = refused;
}

// Like PutStep but with no step byte: "Ann" becomes 03 00 41 6E 6E. The same 65535-byte limit
// holds.
Bytes Part(const std::string& text) {
  Bytes bytes = {u8(text.size()), u8(text.size() >> 8)};
  bytes.insert(bytes.end(), text.begin(), text.end());
  return bytes;
}

void AddLobbyServerFiles(std::map<std::string, Bytes>& corpus) {
  const std::string hash = "$argon2id$v=19$m=65536,t=2,p=1$c29tZXNhbHQ$RdescudvJCsgt3ub+b+dWRWJTmaaJObG";
  const std::string entry = "1 37257.5 " + [] {
    std::string numbers;
    // Writes 0 to 6 five times over, with no space after the last. With the two values in front,
    // the entry has 37 fields.
    for (int i = 0; i < 35; ++i) numbers += std::to_string(i % 7) + (i < 34 ? " " : "");
    return numbers;
  }();
  // Only the first two texts carry a length; the third runs to the end of the input. bad_ladder is
  // thus 00 00, 0C 00, the twelve bytes of its ladder line, and nothing after.
  auto seed = [&](const char* name, const std::string& accounts, const std::string& ladders,
                  const std::string& whois) {
    Bytes bytes = Part(accounts);
    const Bytes second = Part(ladders);
    bytes.insert(bytes.end(), second.begin(), second.end());
    bytes.insert(bytes.end(), whois.begin(), whois.end());
    corpus[std::string("fuzz_lobby_server_files/") + name] = bytes;
  };
  // Mixes accepted shapes: a bare account name beside one with a hash, both line endings, a
  // comment line, a negative number, and a whois row with empty fields, 255s and no entry.
  seed("good", "Ann\nBob " + hash + "\r\n",
       "# ladders\noverall Ann 37257.5 8 3 1 120 0\nmonthly Bob 37257.75 2 5 0 -5 0\nweekly Ann 1 0 0 0 0 0\n",
       "Ann\tann@example.org\tHere\t30\t1\tA player\t" + entry + "\nBob\t\t\t255\t255\t\n");
  seed("bad_ladder", "", "overall Ann\n", "");
  seed("bad_whois", "Ann", "", "Ann\tx\n");
  // The seventh field holds three numbers, where the good seed's entry has 37.
  seed("short_entry", "", "", "Ann\ta\tb\t1\t2\tc\t1 2 3\n");
}

void AddVoiceCodecFrames(std::map<std::string, Bytes>& corpus) {
  using namespace platform::voice;
  for (const CodecId id : {CodecId::kGsm, CodecId::kPcm}) {
    const auto coder = MakeFrameCoder(id);
    // The leading byte picks the codec, 1 for PCM and 0 for GSM; the coded frames follow with no
    // lengths, since CodedFrameBytes fixes their size.
    Bytes bytes = {u8(id == CodecId::kPcm ? 1 : 0)};
    for (u32 frame = 0; frame < 4; ++frame) {
      i16 samples[kFrameSamples];
      for (u32 i = 0; i < kFrameSamples; ++i) {
        // The sample index runs on across frames, so the sine has no jump at a frame's edge. A
        // peak of 8000 stays well inside i16.
        samples[i] = i16(std::lround(8000.0 * std::sin(double(frame * kFrameSamples + i) * 0.2)));
      }
      Bytes coded(CodedFrameBytes(id));
      coder->Encode(samples, coded.data());
      bytes.insert(bytes.end(), coded.begin(), coded.end());
    }
    corpus[std::string("fuzz_voice_codec/") + (id == CodecId::kGsm ? "gsm_tone" : "pcm_tone")] = bytes;
  }
  // Codec byte 0 again, then one GSM-sized frame of zeros and one of 0xFF, written by hand instead
  // of by the coder.
  Bytes refused = {0};
  refused.insert(refused.end(), kGsmFrameBytes, 0x00);
  refused.insert(refused.end(), kGsmFrameBytes, 0xFF);
  corpus["fuzz_voice_codec/gsm_refused"] = refused;
}

// ENet's protocol as a remote speaks it (big-endian fields): a header with a sent time, then
// one command.
void Put16(Bytes& b, u16 v) {
  b.push_back(u8(v >> 8));
  b.push_back(u8(v));
}
// High half first, so 0x12345678 goes out as 12 34 56 78. PutStep's own length is the other way
// round.
void Put32(Bytes& b, u32 v) {
  Put16(b, u16(v >> 16));
  Put16(b, u16(v));
}
constexpr u16 kNoPeer = 0x0FFF;
constexpr u16 kSentTime = 0x8000;
constexpr u8 kAcknowledgeFlag = 0x80;

// Builds the eight bytes every command starts with. kSentTime tells ENet that two bytes of time
// follow the peer id; without it those zeros would be read as the command. EnetConnect's start
// comes out as 8F FF 00 00 82 FF 00 01.
Bytes EnetCommand(u16 peer, u8 command, u8 channel, u16 sequence) {
  Bytes b;
  Put16(b, u16(peer | kSentTime));
  Put16(b, 0);
  b.push_back(command);
  b.push_back(channel);
  Put16(b, sequence);
  return b;
}

Bytes EnetConnect(u32 word) {
  Bytes b = EnetCommand(kNoPeer, 2 | kAcknowledgeFlag, 0xFF, 1);
  Put16(b, kNoPeer);  // our peer id: none, so the host checks no session
  // Both session bytes are 0xFF, ENet's mark for no earlier session.
  b.push_back(0xFF);
  b.push_back(0xFF);
  // The order is ENet's connect layout, with the caller's word last as the connect data. Ten
  // values bring the datagram to 8 + 4 + 40 = 52 bytes.
  for (u32 value : {1400u, 32768u, platform::kLinkChannels, 0u, 0u, 5000u, 2u, 2u, 0x12345678u, word}) Put32(b, value);
  return b;
}

// Carries no acknowledge flag, as an acknowledgement is not itself acknowledged. `sequence` is the
// number of the host's command being answered, not one of ours.
Bytes EnetAcknowledge(u16 sequence) {
  Bytes b = EnetCommand(0, 1, 0xFF, 0);
  Put16(b, sequence);
  Put16(b, 0);
  return b;
}

// Channel 0 counts its own sequence from 1, apart from the connect's on channel 0xFF. Successive
// calls must count up by one, or ENet holds the data back or drops it as a repeat.
Bytes EnetReliable(u16 sequence, const Bytes& data) {
  Bytes b = EnetCommand(0, 6 | kAcknowledgeFlag, 0, sequence);
  Put16(b, u16(data.size()));
  b.insert(b.end(), data.begin(), data.end());
  return b;
}

// 0x40 is ENet's unsequenced flag. Such data is told apart by `group`, so the sequence stays 0 and
// a repeated group would be dropped.
Bytes EnetUnsequenced(u16 group, const Bytes& data) {
  Bytes b = EnetCommand(0, 9 | 0x40, 1, 0);
  Put16(b, group);
  Put16(b, u16(data.size()));
  b.insert(b.end(), data.begin(), data.end());
  return b;
}

// Gives the bytes A0 to AF on every call, so the messages that name an application agree with each
// other.
platform::PeerGuid SeedApplication() {
  platform::PeerGuid guid;
  for (u8 i = 0; i < 16; ++i) guid.bytes[i] = u8(0xA0 + i);
  return guid;
}

void AddPeerLinkDatagrams(std::map<std::string, Bytes>& corpus) {
  using namespace platform;
  enum : u8 { kDatagram, kLinkSends, kLinkHangsUp, kLinkConnects };
  JoinRequest request;
  request.application = SeedApplication();
  request.listenPort = 40000;
  request.name = u"Mal";
  const u8 game[] = {11, 0, 0, 0, 1};
  Bytes joined;
  PutStep(joined, kDatagram, EnetConnect(kLinkWordJoin));
  // Answers the host's reply to the connect, its first reliable command. ENet takes no data from a
  // peer until this arrives, so it must precede the sends below.
  PutStep(joined, kDatagram, EnetAcknowledge(1));
  PutStep(joined, kDatagram, EnetReliable(1, WriteJoinRequest(request)));
  PutStep(joined, kDatagram, EnetReliable(2, {}));
  PutStep(joined, kDatagram, EnetUnsequenced(1, WriteDataFrame(game, sizeof game)));
  PutStep(joined, kLinkSends, {1, 2, 3});
  // Sequence 2 follows the connect's 1 on channel 0xFF; the two reliable sends counted on channel
  // 0.
  Bytes disconnect = EnetCommand(0, 4 | kAcknowledgeFlag, 0xFF, 2);
  Put32(disconnect, 7);
  PutStep(joined, kDatagram, disconnect);
  corpus["fuzz_peer_link_datagrams/join_and_leave"] = joined;

  Bytes ours;
  PutStep(ours, kDatagram | 4, WriteEnumQuery({SeedApplication(), 7, 1000}));
  PutStep(ours, kDatagram, {'O', 'P'});
  PutStep(ours, kLinkConnects | 4, {});
  PutStep(ours, kLinkHangsUp, {});
  corpus["fuzz_peer_link_datagrams/datagrams_and_connect_out"] = ours;
}

void AddPeerSessionSequences(std::map<std::string, Bytes>& corpus) {
  using namespace platform;
  enum : u8 { kConnect, kReliable, kUnsequenced, kDatagram, kHangUp, kWait, kSessionSends };
  // Seven step kinds need bits 0 to 2, so the second rogue is marked by bit 3: kReliable | kRogue2
  // is 9.
  constexpr u8 kRogue2 = 1 << 3;
  JoinRequest request;
  request.application = SeedApplication();
  request.listenPort = 40000;
  request.name = u"Mal";
  const u8 game[] = {11, 0, 0, 0, 1};
  // The first byte sets the side under test: 0 here, where it hosts, and 1 in the joining seed
  // below.
  Bytes hosting = {0};
  PutStep(hosting, kConnect, {0});
  PutStep(hosting, kReliable, WriteJoinRequest(request));
  // The braces make one byte holding 2, not a vector of two bytes.
  PutStep(hosting, kWait, {2});
  PutStep(hosting, kReliable, WriteDataFrame(game, sizeof game));
  PutStep(hosting, kUnsequenced, WriteDataFrame(game, sizeof game, ControlKind::Voice));
  PutStep(hosting, kSessionSends, {1, 2, 3});
  PutStep(hosting, kConnect | kRogue2, {1});
  PutStep(hosting, kReliable | kRogue2, WriteHello(12345, SeedApplication()));
  PutStep(hosting, kDatagram | kRogue2, WriteEnumQuery({SeedApplication(), 7, 1000}));
  PutStep(hosting, kHangUp, {});
  PutStep(hosting, kWait, {200});
  corpus["fuzz_peer_session_sequence/rogues_join_a_host"] = hosting;

  Welcome welcome;
  welcome.yourId = 55;
  welcome.hostId = 77;
  welcome.session.maxPlayers = 8;
  welcome.session.name = u"Trap";
  // The list has an entry for both ids given above, 77 for the host and 55 for the joiner.
  welcome.players.push_back({77, {}, 2400, 0, u"Mal"});
  welcome.players.push_back({55, {kLoopbackIp, 49152}, 49152, 1, u"Bob"});
  Bytes joining = {1};
  PutStep(joining, kWait, {0});
  PutStep(joining, kReliable, WriteWelcome(welcome));
  // Adds ids 1000 to 1009. With the two from the welcome that makes twelve players, past the
  // maxPlayers of 8.
  for (u32 i = 0; i < 10; ++i) {
    PutStep(joining, kReliable, WritePlayerAdded({1000 + i, {kLoopbackIp, u16(3000 + i)}, u16(3000 + i), 2 + i, u"X"}));
  }
  // Id 1000 is the first one added by the loop, so this removal names a player already announced.
  PutStep(joining, kReliable, WritePlayerId(ControlKind::PlayerRemoved, 1000));
  PutStep(joining, kReliable, WriteSessionChanged({0, 4, SeedApplication(), u"Trap2", {1}}));
  PutStep(joining, kReliable, WriteDataFrame(game, sizeof game));
  PutStep(joining, kHangUp, {0});
  PutStep(joining, kWait, {200});
  corpus["fuzz_peer_session_sequence/a_rogue_host"] = joining;
}

void AddClipboardTexts(std::map<std::string, Bytes>& corpus) {
  // Lengths are given because a text may start with a zero byte, where a plain literal would end
  // at once; desktop_lines is 1 + 5 + 2 + 6 = 14. The "\x01" stands apart because c, a and f are
  // hex digits and would join the escape. The broken text holds a bad continuation byte, a
  // surrogate, a value above U+10FFFF and a cut-off sequence.
  const std::map<std::string, std::string> texts = {
      {"desktop_lines", std::string("\0first\r\nsecond", 14)},
      {"desktop_utf8", std::string("\0caf\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x98\x80", 16)},
      {"desktop_broken_utf8", std::string("\0\xC3\x28\xED\xA0\x80\xF4\x90\x80\x80\xE2\x82", 13)},
      {"store_code_page", std::string("\x01" "caf\xE9\r\n\x80\x81", 9)},
  };
  for (const auto& [name, text] : texts) corpus["fuzz_clipboard_text/" + name] = Bytes(text.begin(), text.end());
}

}  // namespace

// Keys are target name, slash, seed name. Each helper writes under its own target, so their order
// is free; an entry already stored under the same key is replaced.
void AddNetworkReaderSeeds(std::map<std::string, std::vector<u8>>& corpus) {
  AddLobbyServerClients(corpus);
  AddLobbyServerFiles(corpus);
  AddVoiceCodecFrames(corpus);
  AddPeerLinkDatagrams(corpus);
  AddPeerSessionSequences(corpus);
  AddClipboardTexts(corpus);
}

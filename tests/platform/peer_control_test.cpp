// The peer session's control messages: their bytes as the field tables give them, every
// shortened copy refused as truncated, and the caps on names, reserved data and players.
#include "platform/peer_control.h"

#include <gtest/gtest.h>

#include "support/peer_control_bytes.h"

namespace {

using namespace platform;
using testing_support::PeerBlob;
using testing_support::PeerControlBytes;
using testing_support::PeerGuidField;
using testing_support::PeerText;

// Gives a guid whose bytes can be told apart: Counting(0x10) holds 0x10, 0x11 and so on up to
// 0x1F. A swapped or shifted byte therefore shows up in the comparison.
PeerGuid Counting(u8 first) {
  PeerGuid g;
  for (u8 i = 0; i < 16; ++i) g.bytes[i] = u8(first + i);
  return g;
}

// The session part of a welcome, of a session change and of an enumeration answer.
std::vector<testing_support::PeerField> SessionFields() {
  // These fields must describe the same session as Session() below; a change to one needs the same
  // change to the other.
  return {u32(kSessionMigrateHost), u32(8), PeerGuidField{0x40}, PeerText{u"Game"}, PeerBlob{{'R', '1'}}};
}

WireSession Session() { return {kSessionMigrateHost, 8, Counting(0x40), u"Game", {'R', '1'}}; }

TEST(PeerControl, EachMessageIsWrittenAsItsFieldTableSaysAndReadBack) {
  JoinRequest request;
  request.application = Counting(0x10);
  request.instance = Counting(0x20);
  request.listenPort = 2301;
  request.name = u"Bob";
  request.password = PeerPassword(u"pw");
  // The host's record has an empty address while Bob's is filled in, so both forms pass through
  // the welcome. 0x7F000001 is 127.0.0.1.
  const WirePlayer host{0x11111111, {}, 2300, 0, u"Ann"};
  const WirePlayer bob{0x22222222, {0x7F000001, 40000}, 40001, 1, u"Bob"};
  const Welcome welcome{bob.id, host.id, Session(), {host, bob}};
  // A welcome is the joiner's id, the host's id, the session, a one-byte player count and then six
  // fields for each player.
  std::vector<testing_support::PeerField> welcomeFields = {u32(bob.id), u32(host.id)};
  for (const auto& f : SessionFields()) welcomeFields.push_back(f);
  welcomeFields.push_back(u8(2));
  for (const WirePlayer& p : {host, bob})
    for (const testing_support::PeerField& f : std::vector<testing_support::PeerField>{
             u32(p.id), u32(p.address.ip), u16(p.address.port), u16(p.listenPort), u32(p.joinOrder), PeerText{p.name}})
      welcomeFields.push_back(f);
  // The leading 7 and 1000 are the same two values the query case carries, so the asker can match
  // an answer to its question.
  std::vector<testing_support::PeerField> answerFields = {u32(7), u32(1000), PeerGuidField{0x10}, u16(2300), u32(2)};
  for (const auto& f : SessionFields()) answerFields.push_back(f);
  const u8 game[] = {9, 8, 7};

  // The order of the cases matters: the read-back below takes the join request, the welcome and
  // the enumeration answer by their indexes 0, 1 and 9.
  struct Case {
    const char* what;
    std::vector<u8> written;
    std::vector<u8> expected;
  } cases[] = {
      {"join request", WriteJoinRequest(request),
       PeerControlBytes(1, {PeerGuidField{0x10}, PeerGuidField{0x20}, u16(2301), PeerText{u"Bob"}, PeerText{u"pw"}})},
      {"welcome", WriteWelcome(welcome), PeerControlBytes(2, welcomeFields)},
      {"player added", WritePlayerAdded(bob),
       PeerControlBytes(3, {u32(bob.id), u32(0x7F000001), u16(40000), u16(40001), u32(1), PeerText{u"Bob"}})},
      {"player removed", WritePlayerId(ControlKind::PlayerRemoved, 5), PeerControlBytes(4, {u32(5)})},
      {"hello", WriteHello(6, Counting(0x20)), PeerControlBytes(5, {u32(6), PeerGuidField{0x20}})},
      {"hello answer", WritePlayerId(ControlKind::HelloAck, 7), PeerControlBytes(6, {u32(7)})},
      {"data", WriteDataFrame(game, 3), PeerControlBytes(7, {u8(9), u8(8), u8(7)})},
      {"session changed", WriteSessionChanged(Session()), PeerControlBytes(8, SessionFields())},
      {"query", WriteEnumQuery({Counting(0x10), 7, 1000}), PeerControlBytes(16, {PeerGuidField{0x10}, u32(7), u32(1000)})},
      {"answer", WriteEnumAnswer({7, 1000, Counting(0x10), 2300, 2, Session()}), PeerControlBytes(17, answerFields)},
  };
  for (const Case& c : cases) EXPECT_EQ(c.written, c.expected) << c.what;

  JoinRequest readRequest;
  // The readers are fed the expected bytes rather than the written ones, so they are held to the
  // field table and not merely to agreement with the writers.
  ASSERT_EQ(ReadJoinRequest(cases[0].expected.data(), cases[0].expected.size(), &readRequest), ControlCheck::Ok);
  EXPECT_EQ(readRequest.password.View(), u"pw");
  EXPECT_EQ(readRequest.listenPort, 2301);
  Welcome readWelcome;
  ASSERT_EQ(ReadWelcome(cases[1].expected.data(), cases[1].expected.size(), &readWelcome), ControlCheck::Ok);
  ASSERT_EQ(readWelcome.players.size(), 2u);
  // Index 1 is Bob, the player with a real address; the host's empty one would prove little.
  EXPECT_EQ(readWelcome.players[1].address, bob.address);
  EXPECT_EQ(readWelcome.session.reserved, (std::vector<u8>{'R', '1'}));
  EnumAnswer readAnswer;
  ASSERT_EQ(ReadEnumAnswer(cases[9].expected.data(), cases[9].expected.size(), &readAnswer), ControlCheck::Ok);
  EXPECT_EQ(readAnswer.session.name, u"Game");

  // Every shortened copy is refused as truncated (the header's own bytes say more).
  for (size_t cut = 4; cut < cases[1].expected.size(); ++cut) {
    Welcome w;
    ASSERT_EQ(ReadWelcome(cases[1].expected.data(), cut, &w), ControlCheck::Truncated) << cut;
  }
  for (size_t cut = 4; cut < cases[9].expected.size(); ++cut) {
    EnumAnswer a;
    ASSERT_EQ(ReadEnumAnswer(cases[9].expected.data(), cut, &a), ControlCheck::Truncated) << cut;
  }
}

TEST(PeerControl, HeadersCapsAndValuesAreChecked) {
  // A name of 256 units in an otherwise well-formed player record, so its length is the one thing
  // to refuse.
  const std::vector<u8> longName = PeerControlBytes(
      3, {u32(1), u32(0), u16(0), u16(1), u32(1), PeerText{std::u16string(256, u'x')}});
  std::vector<testing_support::PeerField> bigSession = {u32(0), u32(8), PeerGuidField{0}, PeerText{u""},
                                                        PeerBlob{std::vector<u8>(1025, 1)}};
  // The count byte says 9 but no player record follows. Expecting TooManyPlayers rather than
  // Truncated fixes the order: the count is checked before any record is read.
  std::vector<testing_support::PeerField> nineFields = {u32(1), u32(2), u32(0), u32(8), PeerGuidField{0},
                                                        PeerText{u""}, PeerBlob{{}}, u8(9)};
  // Without the extra zero this is a complete removal of player 5, so the refusal can come only
  // from the leftover byte.
  std::vector<u8> withTrailer = PeerControlBytes(4, {u32(5)});
  withTrailer.push_back(0);
  // The hand-written headers each alter one thing in the removal message O, P, 1, 4 with the
  // little-endian id 5: its magic, its version or its kind, or they stop after three bytes.
  struct Case {
    const char* what;
    std::vector<u8> bytes;
    ControlCheck expected;
  } cases[] = {
      {"other magic", {'X', 'P', 1, 4, 5, 0, 0, 0}, ControlCheck::BadMagic},
      {"other version", {'O', 'P', 2, 4, 5, 0, 0, 0}, ControlCheck::BadVersion},
      {"unknown kind", {'O', 'P', 1, 12, 5, 0, 0, 0}, ControlCheck::BadKind},
      {"header cut", {'O', 'P', 1}, ControlCheck::Truncated},
      {"256-unit name", longName, ControlCheck::NameTooLong},
      {"1,025 reserved bytes", PeerControlBytes(8, bigSession), ControlCheck::ReservedTooLong},
      {"9 players", PeerControlBytes(2, nineFields), ControlCheck::TooManyPlayers},
      {"a byte too many", withTrailer, ControlCheck::TrailingBytes},
      {"player id 0", PeerControlBytes(4, {u32(0)}), ControlCheck::BadValue},
      {"no players, so none is the joiner", PeerControlBytes(2, [&] {
         // Reuses the nine-player message and replaces just its last field, the count, with 0.
         auto f = nineFields;
         f.back() = u8(0);
         return f;
       }()), ControlCheck::BadValue},
  };
  for (const Case& c : cases) {
    ControlKind kind{};
    // Follows the order a receiver needs: the header is checked first, and the kind selects a body
    // reader only if that check passes. Otherwise the header's verdict is the result compared
    // below.
    ControlCheck check = ReadControlHeader(c.bytes.data(), c.bytes.size(), &kind);
    if (check == ControlCheck::Ok) {
      switch (kind) {
        case ControlKind::PlayerAdded: {
          WirePlayer p;
          check = ReadPlayerAdded(c.bytes.data(), c.bytes.size(), &p);
          break;
        }
        case ControlKind::SessionChanged: {
          WireSession s;
          check = ReadSessionChanged(c.bytes.data(), c.bytes.size(), &s);
          break;
        }
        case ControlKind::Welcome: {
          Welcome w;
          check = ReadWelcome(c.bytes.data(), c.bytes.size(), &w);
          break;
        }
        // Reached here by kind 4, whose body is a single player id; the reader is told which kind
        // to expect.
        default: {
          u32 id = 0;
          check = ReadPlayerId(c.bytes.data(), c.bytes.size(), kind, &id);
        }
      }
    }
    EXPECT_EQ(check, c.expected) << c.what;
  }
}

// Besides equal texts, the cases differ in the last letter, are one unit shorter or one longer. An
// empty password matches an empty one but not a set one.
TEST(PeerControl, PasswordsMatchOnlyWhenEqual) {
  struct Case {
    std::u16string given, expected;
    bool match;
  } cases[] = {{u"sesame", u"sesame", true}, {u"sesamf", u"sesame", false}, {u"sesam", u"sesame", false},
               {u"sesame!", u"sesame", false}, {u"", u"", true}, {u"", u"x", false}};
  // Narrowing each unit to a char for the failure text loses nothing, since the cases are plain
  // ASCII.
  for (const Case& c : cases) EXPECT_EQ(PasswordsMatch(c.given, c.expected), c.match) << std::string(c.given.begin(), c.given.end());
}

}  // namespace

// Players as scripts hold them: a player variable written and read back by the script's save
// routine drives ChangePlayer afterwards, anything else in it reads as null and fails the
// load, and a destroyed player's handle is refused with the native's line.
#include <gtest/gtest.h>

#include "core/archive_stream.h"
#include "core/memory_stream.h"
#include "natives_fixture.h"
#include "players/global_player.h"
#include "players/player.h"
#include "script/native_descriptor.h"
#include "script/player_values.h"
#include "support/stream_buffers.h"

namespace {

using namespace natives_testing;

// Passes one script data word through a single native that both saves and loads it, then checks
// that the word still names the right player. In the save tests word 3 is the variable, and the
// mode of the stream decides whether the native writes it or fills it. The player object goes
// through the stream ahead of the variable, so the loaded word can be matched to the loaded copy.
// The last two tests keep handles past the death of their player and check the line the natives
// report.
constexpr i32 kSerializePlayerValue = 1356;

class PlayerValueTest : public NativesTest {
 protected:
  PlayerValueTest() { playerClasses.Add<CPlayer>(kClassPlayer).Add<CGlobalPlayer>(kClassGlobalPlayer); }
  void SetUp() override {
    NativesTest::SetUp();
    RegisterNativeBodies();
  }
  void TearDown() override {
    // Leaves no player-value service installed for the tests that follow.
    scriptPlayerValues.Install(nullptr);
    NativesTest::TearDown();
  }
  // Data words are four bytes each, so word 3 lies 12 bytes in. The native is handed this address
  // rather than the value, which lets the same call store a handle there on a load.
  u32 Variable() { return Script().DataAddress() + 4 * 3; }
  u32 Held() { return Script().ReadDataWord(3); }
  // The save routine's step for the variable, on the stream the script's save runs on.
  void SerializeVariable(CArchiveStream& stream) {
    // The stream is not among the native's words; the scope makes it the current one and has to
    // outlive the call.
    CScriptStreamScope scope(stream);
    const u32 words[] = {Variable()};
    NativeTable[kSerializePlayerValue](ScriptMachine(), std::span<const u32>(words));
  }
  ScopedClasses playerClasses;
};

TEST_F(PlayerValueTest, APlayerVariableComesBackFromTheSaveAndDrivesChangePlayer) {
  CPlayer* player = new CPlayer;
  player->iffNumber = 4;
  Script().WriteDataWord(3, PlayerHandle(ScriptMachine(), player));
  testing_support::OwnedBuffer buffer;
  {
    CArchiveStream writer(new CMemoryStream(&buffer.data, &buffer.size, kModeWrite));
    writer.WriteObjectRef(player);
    SerializeVariable(writer);
    // The block ends the writer before a reader is opened on the same buffer.
    ASSERT_TRUE(writer.Close());
  }
  // Cleared so that a handle found here later can only have come from the load.
  Script().WriteDataWord(3, 0);
  CArchiveStream reader(new CMemoryStream(&buffer.data, &buffer.size, kModeRead));
  CSerializable* loaded = nullptr;
  reader.ReadObjectRef(loaded);
  SerializeVariable(reader);
  ASSERT_TRUE(reader.IsGood());
  auto* loadedPlayer = dynamic_cast<CPlayer*>(loaded);
  ASSERT_NE(loadedPlayer, nullptr);
  // The saved player is still alive, so a word that kept its old handle would resolve to it and
  // fail the next check.
  EXPECT_NE(loadedPlayer, player);
  EXPECT_EQ(ResolvePlayer(ScriptMachine(), Held()), loadedPlayer);

  TOrderSink* sink = new TOrderSink;
  CallNative(2625, HandleOf(sink), {Held()});
  EXPECT_EQ(sink->GetPlayer(), loadedPlayer);
  EXPECT_TRUE(Lines().empty());
  // ChangePlayer left the loaded player in the sink. The link is cut by hand before the sink is
  // released and the player deleted.
  sink->player = nullptr;
  sink->Release();
  delete loadedPlayer;
  delete player;
}

// The unit's own save routine keeps the variable, as a saved game saves every scripted unit
// after the world's players; the loaded unit's script then hands itself to that player.
TEST_F(PlayerValueTest, AUnitsScriptKeepsItsPlayerThroughTheUnitsSaveAndLoad) {
  CPlayer* player = new CPlayer;
  CUnit* unit = Make("Runner", nullptr);
  CScriptCode* code = GetScriptCodeById(script_testing::IdOf(1));
  ASSERT_NE(code, nullptr);
  unit->AttachScript(code);
  code->Release();
  unit->GetScriptInstance()->WriteDataWord(3, PlayerHandle(ScriptMachine(), player));
  testing_support::OwnedBuffer buffer;
  {
    CArchiveStream writer(new CMemoryStream(&buffer.data, &buffer.size, kModeWrite));
    writer.WriteObjectRef(player);
    // The unit follows the player, so the player already exists when the unit's script data refers
    // to it on the load.
    writer.WriteObjectRef(unit);
    ASSERT_TRUE(writer.Close());
  }
  CArchiveStream reader(new CMemoryStream(&buffer.data, &buffer.size, kModeRead));
  CPlayer* loadedPlayer = ReadObjectAs<CPlayer>(reader, kClassPlayer);
  ASSERT_TRUE(reader.IsGood()) << "player";
  CUnit* loaded = ReadObjectAs<CUnit>(reader, kClassUnit);
  ASSERT_TRUE(reader.IsGood()) << reader.GetState();
  ASSERT_NE(loadedPlayer, nullptr);
  ASSERT_NE(loaded, nullptr);
  ASSERT_NE(loaded->GetScriptInstance(), nullptr);
  EXPECT_EQ(ResolvePlayer(ScriptMachine(), loaded->GetScriptInstance()->ReadDataWord(3)),
            loadedPlayer);
  // No player is passed here: the unit was made without one, so function 290 has to take it from
  // the loaded word 3.
  loaded->GetScriptInstance()->CallFunction(290);
  EXPECT_EQ(loaded->GetPlayer(), loadedPlayer);
  EXPECT_TRUE(Lines().empty());
  loaded->AttachScript(nullptr);
  loaded->player = nullptr;
  loaded->Release();
  delete loadedPlayer;
  delete player;
}

// Two different failures are kept apart. A sink's handle in the variable is saved as null and
// loads cleanly, while a stream that really holds a sink in that place gives null and also leaves
// the reader failed.
TEST_F(PlayerValueTest, AnythingButAPlayerReadsAsNullAndFailsTheLoad) {
  TOrderSink* unit = new TOrderSink;
  Script().WriteDataWord(3, HandleOf(unit));
  testing_support::OwnedBuffer written;
  {
    CArchiveStream writer(new CMemoryStream(&written.data, &written.size, kModeWrite));
    SerializeVariable(writer);
    ASSERT_TRUE(writer.Close());
  }
  // Not zero, so the zero checked below must have been stored by the load.
  Script().WriteDataWord(3, 0x1234);
  {
    CArchiveStream reader(new CMemoryStream(&written.data, &written.size, kModeRead));
    SerializeVariable(reader);
    EXPECT_TRUE(reader.IsGood()) << "a unit in a player variable is saved as null";
    EXPECT_EQ(Held(), 0u);
  }
  // The next stream holds the sink as an object, so its class is made known first; otherwise the
  // load could fail over the class instead of over the object not being a player.
  classes.Add<TOrderSink>(kClassOwnedObject);
  testing_support::OwnedBuffer forged;
  {
    CArchiveStream writer(new CMemoryStream(&forged.data, &forged.size, kModeWrite));
    // Written straight to the stream, because the native would have put null here.
    writer.WriteObjectRef(unit);
    ASSERT_TRUE(writer.Close());
  }
  CArchiveStream reader(new CMemoryStream(&forged.data, &forged.size, kModeRead));
  SerializeVariable(reader);
  EXPECT_FALSE(reader.IsGood());
  EXPECT_EQ(Held(), 0u);
  unit->Release();
}

TEST_F(PlayerValueTest, ADestroyedPlayersHandleIsRefusedWithTheLine) {
  TOrderSink* sink = new TOrderSink;
  CPlayer* player = new CPlayer;
  const u32 held = PlayerHandle(ScriptMachine(), player);
  delete player;
  EXPECT_EQ(ResolvePlayer(ScriptMachine(), held), nullptr);
  CallNative(2625, HandleOf(sink), {held});
  CallNative(2624, HandleOf(sink), {held});
  ASSERT_EQ(Lines().size(), 2u);
  EXPECT_EQ(Lines()[0], Line("ChangePlayer", HandleOf(sink), Hex(held)));
  EXPECT_EQ(Lines()[1], Line("Repaint", HandleOf(sink), Hex(held)));
  EXPECT_EQ(sink->GetPlayer(), nullptr);
  sink->Release();
}

// Follows two lifetimes in turn: the world player's handle is refused while its CGlobalPlayer
// still lives, and deleting the CGlobalPlayer then makes its own handle resolve to null.
TEST_F(PlayerValueTest, AWorldsPlayerIsForgottenWhenItsWorldGoes) {
  TOrderSink* sink = new TOrderSink;
  auto* global = new CGlobalPlayer;
  ASSERT_EQ(global->AddWorldPlayer(&level, 0), 1);
  CPlayer* player = global->GetWorldPlayer(0);
  ASSERT_NE(player, nullptr);
  const u32 held = PlayerHandle(ScriptMachine(), player);
  const u32 heldGlobal = ScriptMachine().Handles().Register(static_cast<CSerializable*>(global));
  global->RemoveWorldPlayer(&level, 0);
  CallNative(2625, HandleOf(sink), {held});
  ASSERT_EQ(Lines().size(), 1u);
  EXPECT_EQ(Lines()[0], Line("ChangePlayer", HandleOf(sink), Hex(held)));
  EXPECT_EQ(sink->GetPlayer(), nullptr);
  delete global;
  EXPECT_EQ(ScriptMachine().Handles().Resolve(heldGlobal), nullptr);
  sink->Release();
}

}  // namespace

// The options record against the live settings: filling and applying it, the block a profile
// brings, music in and out of a game, the details levels and a new player's defaults.
#include "frontend_screens/options_state.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "audio/music_requests.h"
#include "audio/playing_sounds.h"
#include "audio/sound_system.h"
#include "core/console.h"
#include "core/memory_stream.h"
#include "frontend/player_profiles.h"
#include "frontend_screens/details_level.h"
#include "frontend_screens/front_end_game.h"
#include "frontend_screens/settings_command.h"
#include "hud/frame_update.h"
#include "hud/interface_manager.h"
#include "hud/interface_options.h"
#include "hud/interface_settings.h"
#include "hud/shortcuts.h"
#include "mesh/camera_transforms.h"
#include "mesh/mesh.h"
#include "mesh/mesh_cache.h"
#include "mesh/texture_quality.h"
#include "render/display_gamma.h"
#include "render_world/engine_switches.h"
#include "screens_fixture.h"
#include "support/profile_folders.h"
#include "support/scoped_service.h"
#include "terrain/render_options.h"
#include "ui/input_system.h"

namespace {

using testing_support::ScopedService;

// Moves settings between the live globals and an options record and checks what survives the trip.
// FillOptionsState copies the globals into a record and ApplyOptionsState writes them back, while
// a profile's block goes through ReadOptionsBlock and ApplyReadOptionsBlock, which also correct it
// and lay the interface out. Details levels and a new player's defaults are tested on the same
// globals, so the fixture resets the options before and after each test. The music recorder fills
// two service slots with one object, which puts the calls to both into a single ordered list.
class CRecordedMusic : public ISoundSystem, public IMusicStream {
 public:
  void EnableMusic(i32 enabled) override { calls.push_back("EnableMusic " + std::to_string(enabled)); }
  void SetStreamEnabled(i32 enabled) override {
    calls.push_back("SetStreamEnabled " + std::to_string(enabled));
  }
  void ReleaseMusicStreamOnStop() override { calls.push_back("ReleaseMusicStreamOnStop"); }
  void SetMusicRepeat(i32 repeat) override { calls.push_back("SetMusicRepeat " + std::to_string(repeat)); }
  void FadeOutMusic() override { calls.push_back("FadeOutMusic"); }
  std::vector<std::string> calls;
};

class OptionsStateTest : public ::testing::Test {
 protected:
  void SetUp() override { ResetOptionsToDefaults(); }
  // This runs before the members are destroyed, so the reset still finds the session and game
  // doubles in their slots. The races go after the reset, because the defaults take their
  // interface schemes from them.
  void TearDown() override {
    SetInterfaceOptionB(0);  // no default touches the two interface switches
    ResetOptionsToDefaults();
    screens_test::ClearRaces();
    ResetConsole();
  }
  screens_test::CModeSession session;
  ScopedService<ISessionState> sessionSlot{sessionState, session};
  IFrontEndGame game;
  ScopedService<IFrontEndGame> gameSlot{frontEndGame, game};
};

TEST_F(OptionsStateTest, FillThenApplyChangesOnlyTheDetailsLevel) {
  // Level 0 is set first so that the record's fixed level 2 shows up as a change once it is
  // applied.
  ApplyDetailsLevel(0);
  SetSoundVolume(0, 180);
  SetSoundVolume(4, 90);
  SetSoundVolume(9, 33);
  InterfaceState &= ~(kStateAutoZoom | kStateBarAtBottom);
  GammaR = 1.5f, GammaG = 0.75f, GammaB = 1.25f;
  game.SetUserTickRate(35);
  game.SetAutosaveTime(12);
  game.SetUseAutosave(0);
  KeyBindings[3] = CKeyBinding{30, 42};
  // The exact number is not kept, so the check after applying asks for nonzero and not for 4.
  ReverseMouse = 4;
  SetSelectionType(0);
  SetTurnMap(1);
  SetInterfaceOptionB(1);
  MouseScroll = 2.0f, KbdScroll = 3.0f, MouseSensitivity = 0.5f;
  SetStereoSwapped(0);
  OptionsState block;
  FillOptionsState(block, 0);
  SetSoundVolume(3, 10);  // recorded, never applied
  ApplyOptionsState(block);

  EXPECT_EQ(MeshShadows, 1);  // the record always holds level 2
  EXPECT_EQ(MeshTextureQuality & kTextureQualityBetter, kTextureQualityBetter);
  EXPECT_EQ(GetSoundVolume(0), 180);
  EXPECT_EQ(GetSoundVolume(4), 90);
  EXPECT_EQ(GetSoundVolume(9), 33);
  // This is the value set after the fill. Had the record's volume for category 3 been applied, it
  // would have replaced the 10.
  EXPECT_EQ(GetSoundVolume(3), 10);
  // The first two bits were cleared before the fill and the third was left alone, so the trip must
  // bring back exactly that mix.
  EXPECT_EQ(InterfaceState & (kStateAutoZoom | kStateBarAtBottom | kStateNoRotationAndZoom),
            u32(kStateNoRotationAndZoom));
  EXPECT_FLOAT_EQ(GammaG, 0.75f);
  EXPECT_EQ(game.TickRate(), 35u);
  EXPECT_EQ(game.AutosaveTime(), 12);
  EXPECT_EQ(game.UseAutosave(), 0);
  EXPECT_EQ(KeyBindings[3].key, 30u);
  EXPECT_EQ(KeyBindings[3].modifier, 42u);
  EXPECT_NE(ReverseMouse, 0);
  EXPECT_EQ(GetSelectionType(), 0);
  EXPECT_NE(GetTurnMap(), 0);
  EXPECT_EQ(GetInterfaceOptionA(), 0);
  EXPECT_NE(GetInterfaceOptionB(), 0);
  EXPECT_FLOAT_EQ(KbdScroll, 3.0f);
  EXPECT_FLOAT_EQ(MouseSensitivity, 0.5f);
  EXPECT_NE(IsStereoSwapped(0), 0);
  EXPECT_EQ(block.GetU32(kOptDetailsLevel), 2u);
}

TEST_F(OptionsStateTest, AProfilesBlockRelayoutsOnceAndIsCorrected) {
  OptionsState block;
  FillOptionsState(block, 1);
  block.SetU32(kOptInterfaceFlags, block.GetU32(kOptInterfaceFlags) & ~kOptBarAtBottom);
  // A zero in the block is not a usable value. Both the autosave time and the game speed are
  // expected as 5 after applying.
  block.SetI32(kOptAutosaveTime, 0);
  block.SetI32(kOptGameSpeed, 0);
  // A binding takes 8 bytes, the key first and the modifier 4 bytes later, so entry 5 starts 40
  // bytes into the table. The key 300 is refused and becomes 0, while the modifier 29 beside it is
  // kept.
  block.SetU32(kOptKeyBindings + 8 * 5, 300);
  block.SetU32(kOptKeyBindings + 8 * 5 + 4, 29);
  u8* data = block.bytes;
  u32 size = kOptionsStateSize;
  CMemoryStream stream(&data, &size, kModeRead);
  OptionsState read;
  ASSERT_TRUE(ReadOptionsBlock(stream, read));
  ApplyReadOptionsBlock(read);
  EXPECT_EQ(read.GetU32(kOptInterfaceFlags) & kOptRelayout, 0u);
  EXPECT_EQ(InterfaceState & kStateBarAtBottom, 0u);  // laid out with the toolbar on top
  EXPECT_EQ(game.AutosaveTime(), 5);
  EXPECT_EQ(game.TickRate(), 5u);
  EXPECT_EQ(KeyBindings[5].key, 0u);
  EXPECT_EQ(KeyBindings[5].modifier, 29u);

  u8* cut = block.bytes;
  // One byte less than a whole record must make the read fail.
  u32 cutSize = kOptionsStateSize - 1;
  CMemoryStream shortStream(&cut, &cutSize, kModeRead);
  EXPECT_FALSE(ReadOptionsBlock(shortStream, read));
}

// Whether applying laid the interface out: the layout bits are set beforehand to a pattern that
// no relayout of a block leaves (its arrangement is always 1) and looked at afterwards.
bool LaidOut(void (*apply)(OptionsState&), OptionsState& block) {
  InterfaceState = (InterfaceState & ~u32(kStateLayoutMask)) | 0x4u;
  apply(block);
  return (InterfaceState & kStateLayoutMask) != 0x4u;
}

TEST_F(OptionsStateTest, AReadBlockAsksForOneRelayoutAndNoMore) {
  OptionsState stored;
  FillOptionsState(stored, 1);
  EXPECT_EQ(stored.GetU32(kOptInterfaceFlags) & kOptRelayout, 0u) << "a filled block asks for nothing";
  u8* data = stored.bytes;
  u32 size = kOptionsStateSize;
  CMemoryStream stream(&data, &size, kModeRead);
  OptionsState read;
  ASSERT_TRUE(ReadOptionsBlock(stream, read));
  i32 relayouts = 0;
  // Reading adds the relayout request to the block, and applying it lays the interface out once
  // and clears the request. The three further applies then add nothing, so the sum stays at 1.
  relayouts += LaidOut(&ApplyReadOptionsBlock, read);
  EXPECT_EQ(relayouts, 1) << "the read block's request";
  for (i32 again = 0; again < 3; ++again) relayouts += LaidOut(&ApplyOptionsState, read);
  EXPECT_EQ(relayouts, 1) << "the request went with the layout";
  // The request was put into read, a separate record, so the block it was read from still carries
  // none.
  EXPECT_EQ(LaidOut(&ApplyOptionsState, stored), false) << "a block without the request";
}

TEST_F(OptionsStateTest, MusicOffFadesTheTrackOnlyInAGame) {
  struct Case {
    i32 mode;
    std::vector<std::string> calls;
  };
  for (const Case& c : {Case{kGameModeFrontEnd, {"EnableMusic 0", "SetStreamEnabled 0"}},
                        Case{kGameModeSinglePlayer,
                             {"EnableMusic 0", "SetStreamEnabled 0", "ReleaseMusicStreamOnStop",
                              "SetMusicRepeat 0", "FadeOutMusic"}}}) {
    // Music is switched on before the recorder takes the slot, so this call is not in its list.
    // The recorder leaves the slot at the end of each turn, so the second turn reaches the same
    // service.
    soundSystem->EnableMusic(1);
    CRecordedMusic music;
    ScopedService<ISoundSystem> sound(soundSystem, music);
    ScopedService<IMusicStream> stream(musicStream, music);
    session.mode = c.mode;
    OptionsState block;
    FillOptionsState(block, 0);
    // The state noted at the fill is what applying compares with. On against on touches the stream
    // alone, and clearing the flag below makes it on against off without a second fill.
    EXPECT_TRUE(MusicWasOnAtFill());
    ApplyOptionsState(block);  // on and on: only the stream
    EXPECT_EQ(music.calls, (std::vector<std::string>{"SetStreamEnabled 1"}));
    music.calls.clear();
    block.SetU32(kOptGeneralFlags, block.GetU32(kOptGeneralFlags) & ~kOptMusicOn);
    ApplyOptionsState(block);
    // Both modes switch the music and its stream off. In a game three more calls follow, in this
    // order: release on stop, no repeat, then the fade.
    EXPECT_EQ(music.calls, c.calls) << c.mode;
  }
}

TEST_F(OptionsStateTest, DetailsLevelsSwitchTheirSettings) {
  ApplyDetailsLevel(0);
  EXPECT_EQ(MeshShadows, 0);
  EXPECT_EQ(MeshSpots, 0);
  EXPECT_NE(RenderOptionFlag(13), 0);
  EXPECT_EQ(RenderOptionFlag(0), 0);
  EXPECT_EQ(RenderOptionFlag(1), 0);
  EXPECT_EQ(GetStoredFogDetail(), 1);
  // The distances are kept squared: 225 is 15 and 400 is 20. Level 1 moves the far one to 24
  // (576), and level 2 the near one to 25 (625).
  EXPECT_FLOAT_EQ(DetailNearDistanceSq, 225.0f);
  EXPECT_FLOAT_EQ(DetailFarDistanceSq, 400.0f);
  EXPECT_EQ(MeshTextureQuality & 3u, 0u);

  ApplyDetailsLevel(1);
  EXPECT_EQ(MeshShadows, 1);
  EXPECT_EQ(RenderOptionFlag(13), 0);
  EXPECT_NE(RenderOptionFlag(0), 0);
  EXPECT_FLOAT_EQ(DetailFarDistanceSq, 576.0f);

  // The capability decides whether level 2 adds the finest textures to the better ones.
  FineTextureCapability = 0;
  ApplyDetailsLevel(2);
  EXPECT_EQ(MeshTextureQuality & 3u, kTextureQualityBetter);
  EXPECT_FLOAT_EQ(DetailNearDistanceSq, 625.0f);
  FineTextureCapability = 1;
  ApplyDetailsLevel(2);
  EXPECT_EQ(MeshTextureQuality & 3u, kTextureQualityBetter | kTextureQualityFinest);
  // With the capability off, an unknown level treated as level 2 would drop the finest bit. That
  // the bit is still there shows that level 7 was ignored.
  FineTextureCapability = 0;
  ApplyDetailsLevel(7);  // no such level: nothing changes
  EXPECT_EQ(MeshTextureQuality & 3u, kTextureQualityBetter | kTextureQualityFinest);
  ApplyDetailsLevel(1);
  EXPECT_EQ(MeshTextureQuality & 3u, 0u);
}

// A cached mesh that counts the texture reloads a details level asks of it.
class TextureReloadCountingMesh : public CMesh {
 public:
  // Counts the request and loads nothing, so the test needs no texture files.
  void ReloadTextures() override { ++textureReloads; }
  i32 textureReloads = 0;
};

TEST_F(OptionsStateTest, TexturesReloadOnlyWhenTheFinestTexturesComeOrGo) {
  auto* mesh = new TextureReloadCountingMesh;
  mesh->name = "Counting";
  MeshCache.SetAt(mesh->name, mesh);
  // The count follows the finest bit, which is on at level 2 with the capability. Going 1 to 2 or
  // 2 to 1 flips it and reloads once, while 2 to 2 and 0 to 1 do not.
  const struct {
    i32 capability, from, to, reloads;
  } cases[] = {
      {0, 1, 2, 0},  // better textures only: the same files
      {0, 2, 1, 0}, {0, 0, 2, 0}, {1, 1, 2, 1}, {1, 2, 2, 0}, {1, 2, 1, 1}, {1, 0, 1, 0},
  };
  for (const auto& c : cases) {
    FineTextureCapability = c.capability;
    ApplyDetailsLevel(c.from);
    // Moving to the starting level may ask for a reload of its own, so counting starts after it.
    mesh->textureReloads = 0;
    ApplyDetailsLevel(c.to);
    EXPECT_EQ(mesh->textureReloads, c.reloads)
        << "capability " << c.capability << ", level " << c.from << " to " << c.to;
  }
  FineTextureCapability = 0;
  // This is the last reference, and with it the mesh also leaves the cache. The pointer must not
  // be used afterwards.
  mesh->Release();
  EXPECT_EQ(MeshCache.Find("Counting"), nullptr);
}

TEST_F(OptionsStateTest, DefaultsOfANewPlayerAndTheStartUpScriptLast) {
  testing_support::ProfileFolders folders;
  fixture::WriteHostFile(folders.data.HostOf("Players/player_init.con"),
                         {'S', 'e', 't', 'O', 'p', 't', 'i', 'o', 'n', ' ', 'E', 'n', 'v', 'i',
                          'r', 'o', 'm', 'e', 'n', 't', 'V', 'o', 'l', 'u', 'm', 'e', ' ', '1',
                          '5', '0', '\n'},
                         0);
  folders.Restart();
  // The command has to be registered before the reset, because the script that the reset runs
  // calls SetOption.
  RegisterSettingsCommand();
  screens_test::AddRace(1, "Allies", "AlliedScheme");
  screens_test::AddRace(3, "Axis", "AxisScheme");
  InterfaceState &= ~(kStateAutoZoom | kStateNoRotationAndZoom);
  // 3 is far from the default, so reading 200 afterwards proves that the reset wrote this volume.
  SetSoundVolume(5, 3);
  ResetOptionsToDefaults();
  EXPECT_EQ(InterfaceState & 0xA000u, 0xA000u);
  EXPECT_EQ(GetSoundVolume(5), 200);
  EXPECT_EQ(GetSoundVolume(9), 150);  // the script ran after the defaults
  EXPECT_TRUE(PlayerProfile().defaultInterfaceScheme == "AlliedScheme");
  EXPECT_TRUE(PlayerProfile().editorInterfaceScheme == "AlliedScheme");
  // Schemes are indexed by race number, so races 1 and 3 need four entries, 0 to 3. The size is
  // asserted before entry 3 is read.
  ASSERT_EQ(PlayerProfile().raceInterfaceSchemes.GetSize(), 4);
  EXPECT_TRUE(PlayerProfile().raceInterfaceSchemes[3] == "AxisScheme");
  EXPECT_EQ(game.TickRate(), 20u);
  EXPECT_EQ(ShowEnemySelection, 1);
}

}  // namespace

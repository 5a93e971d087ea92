// The settings command: each of its options by name in any letter case reaching its target,
// the multi-value options with too few values, the ranges and the bounded words.
#include "frontend_screens/settings_command.h"

#include <gtest/gtest.h>

#include <cctype>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "audio/playing_sounds.h"
#include "audio/sound_system.h"
#include "frontend/player_profiles.h"
#include "frontend_screens/front_end_game.h"
#include "frontend_screens/options_state.h"
#include "hud/frame_update.h"
#include "hud/interface_manager.h"
#include "hud/interface_options.h"
#include "hud/interface_settings.h"
#include "hud/message_log.h"
#include "hud/shortcuts.h"
#include "mesh/camera_settings.h"
#include "mesh/camera_transforms.h"
#include "mesh/texture_quality.h"
#include "net/net_voice.h"
#include "players/player_interface.h"
#include "render/display_gamma.h"
#include "render_world/engine_switches.h"
#include "screens_fixture.h"
#include "support/scoped_service.h"
#include "terrain/render_options.h"
#include "terrain/terrain_options.h"
#include "ui/input_system.h"

namespace {

using testing_support::ScopedService;

// Sends SettingsCommand one text line at a time and then reads the global, profile or service that
// the line is aimed at. A result of 1 means the line was taken and 0 that it was refused, so the
// tests look at the target as well as the result. Much of that state is shared by the whole
// process, which is why the fixture resets it around each test. The session and the front-end game
// are new for each test, and a test changes the mode the command sees by writing to the session
// member.
class SettingsCommandTest : public ::testing::Test {
 protected:
  void SetUp() override { ResetOptionsToDefaults(); }
  // Runs before the fixture's members are destroyed, so the resets still find the session and the
  // game in their service slots. Without it the values set here would carry over into other suites
  // of the same program.
  void TearDown() override {
    ResetOptionsToDefaults();
    ResetPlayerProfiles();
    screens_test::ClearRaces();
  }
  screens_test::CModeSession session;
  // Declared after the session it refers to: members are destroyed in reverse order, so the slot
  // goes first and the service does not outlive its object. The game and its slot follow the same
  // order.
  ScopedService<ISessionState> sessionSlot{sessionState, session};
  IFrontEndGame game;
  ScopedService<IFrontEndGame> gameSlot{frontEndGame, game};
};

// Alternating letter case, so that no option matches only as written.
std::string MixedCase(const char* name) {
  // Even positions become upper case and odd ones lower, so "GammaR" turns into "GaMmAr". The cast
  // to u8 matters because toupper and tolower are undefined for negative char values.
  std::string out(name);
  for (size_t i = 0; i < out.size(); ++i)
    out[i] = char(i % 2 ? std::tolower(u8(out[i])) : std::toupper(u8(out[i])));
  return out;
}

bool On(u32 option) { return RenderOptionFlag(option) != 0; }

TEST_F(SettingsCommandTest, EveryOptionReachesItsTarget) {
  // The text in values follows the name after one space, and reached is called after the command
  // has run, so it reads the state as the line left it.
  struct Case {
    const char* name;
    const char* values;
    std::function<bool()> reached;
  };
  // The order is part of the test: row i must be the option that SettingsOptionName(i) returns, so
  // a new option needs its row at the same index. Nothing is reset between rows, and a later row
  // starts from what the earlier ones left. DetailsLevel 0, for instance, sets MeshShadows to 0,
  // and "MeshShadows 5" further down must then give 1, since any such number is kept as a plain
  // switch.
  const Case cases[] = {
      {"DetailsLevel", "0", [] { return MeshShadows == 0 && MeshSpots == 0; }},
      {"WhiteFog", "0", [] { return GetStoredFogDetail() == 1; }},
      {"DrawTunnels", "0", [] { return !On(7); }},
      {"TransparentTunnels", "1", [] { return On(8); }},
      {"DrawRain", "0", [] { return !On(0); }},
      {"DrawSnow", "0", [] { return !On(1); }},
      {"AtmosphericFog", "1", [] { return On(9); }},
      {"LowResTextures", "1", [] { return On(13); }},
      {"ShinningSideColor", "1", [] { return SideColorFlags[0] == 0x40 && SideColorFlags[1] == 0x40; }},
      {"TerrainShadows", "1", [] { return On(10); }},
      {"MeshShadows", "5", [] { return MeshShadows == 1; }},
      {"MeshSpots", "0", [] { return MeshSpots == 0; }},
      {"GammaR", "1.5", [] { return GammaR == 1.5f; }},
      {"GammaG", "0.5", [] { return GammaG == 0.5f; }},
      {"GammaB", "2", [] { return GammaB == 2.0f; }},
      {"TunnelAmbientLevel", "0.25",
       [] { return TunnelAmbientLight[0] == 0.25f && TunnelAmbientLight[2] == 0.25f; }},
      {"MinDrawDistance", "90",
       [] { return TerrainDrawDistance[0] == 0.5f && TerrainDrawDistance[1] == 90.0f; }},
      {"MaxZoom", "44", [] { return ZoomMax == 44.0f; }},
      {"DisableRotationAndZoom", "0", [] { return (InterfaceState & kStateNoRotationAndZoom) == 0; }},
      {"AutoZoom", "0", [] { return (InterfaceState & kStateAutoZoom) == 0; }},
      {"InterfaceScheme", "Name 0 1 0", [] { return (InterfaceState & kStateBarAtBottom) == 0; }},
      {"OutputLines", "3", [] { return OutputLines == 3; }},
      {"OutputTime", "7", [] { return OutputTime == 7; }},
      {"ShowCompass", "0", [] { return (InterfaceState & kStateShowCompass) == 0; }},
      {"SetAutoZoom", "1 0.5 0.25 8",
       [] { return GetViewAngleAuto() == 1 && AutoZoomValues[1] == 0.25f && AutoZoomValues[2] == 8.0f; }},
      {"Interface", "Desert", [] { return true; }},  // the front end stores nothing
      {"InterfaceForType", "Desert 0", [] { return PlayerProfile().defaultInterfaceScheme == "Desert"; }},
      {"SetSelections", "1 2 3 4 5 6",
       [] { return ShowHealthBars == 1 && ShowStockBars == 2 && ShowSelectionSwitch3 == 3 &&
                   ShowAmmoAndTypeIcons == 4 && ShowCrewPips == 5 && ShowExperience == 6; }},
      {"SelectionType", "0", [] { return GetSelectionType() == 0; }},
      {"DynamicSelection", "0", [] { return DynamicSelection == 0; }},
      {"ShowCommandTooltips", "0", [] { return ShowCommandTooltips == 0; }},
      {"OnlyRequiredTooltips", "1", [] { return OnlyRequiredTooltips == 1; }},
      {"ShowDescriptionsAsTooltips", "0", [] { return ShowDescriptionsAsTooltips == 0; }},
      {"ShowClock", "0", [] { return ShowClock == 0; }},
      {"UseAutosave", "0", [] { return frontEndGame->UseAutosave() == 0; }},
      {"AutosaveTime", "9", [] { return frontEndGame->AutosaveTime() == 9; }},
      {"ShowHPProgress", "0", [] { return ShowHPProgress == 0; }},
      {"ShowCursorObjectTooltips", "0", [] { return ShowCursorObjectTooltips == 0; }},
      {"ShowBuildBuildingTooltipsEx", "0", [] { return ShowBuildBuildingTooltipsEx == 0; }},
      {"ShowGroupsDialog", "0", [] { return ShowGroupsDialog == 0; }},
      {"GameRate", "30", [] { return frontEndGame->TickRate() == 30; }},
      {"MouseScroll", "2.5", [] { return MouseScroll == 2.5f; }},
      {"KbdScroll", "3.5", [] { return KbdScroll == 3.5f; }},
      {"Sensitive", "0.75", [] { return MouseSensitivity == 0.75f; }},
      {"ReverseMouse", "1", [] { return ReverseMouse == 1; }},
      {"TurnMap", "1", [] { return GetTurnMap() == 1; }},
      {"ShowEnemySelection", "0", [] { return ShowEnemySelection == 0; }},
      {"GeneralVolume", "100", [] { return GetSoundVolume(0) == 100; }},
      {"TrackVolume", "11", [] { return GetSoundVolume(1) == 11; }},
      {"TrackMovieVolume", "13", [] { return GetSoundVolume(3) == 13; }},
      {"TrackInterfaceVolume", "12", [] { return GetSoundVolume(2) == 12; }},
      {"FXVolume", "14", [] { return GetSoundVolume(4) == 14; }},
      {"UnitsVolume", "15", [] { return GetSoundVolume(5) == 15; }},
      {"BuildingsVolume", "16", [] { return GetSoundVolume(6) == 16; }},
      {"BriefingsVolume", "18", [] { return GetSoundVolume(8) == 18; }},
      {"InterfaceVolume", "17", [] { return GetSoundVolume(7) == 17; }},
      {"EnviromentVolume", "19", [] { return GetSoundVolume(9) == 19; }},
      {"PlayTrack", "0", [] { return !IsMusicEnabled(); }},
      {"SwapChannels", "1", [] { return IsStereoSwapped(0) != 0; }},
      {"NoProductionSpeech", "1", [] { return playerSession->NoProductionSpeech(); }},
      {"ShowMessagesOnConsole", "0", [] { return ShowMessagesOnConsole == 0; }},
      {"UseNetVoice", "1", [] { return UseNetVoice == 1; }},
      {"KeyBinding", "155 30 0", [] { return KeyBindings[155].key == 30 && KeyBindings[155].modifier == 0; }},
      {"EnableCampaign", "Demo", [] { return IsCampaignEnabled("demo") == 1; }},
      {"DisableCampaign", "Other", [] { return IsCampaignDisabled("OTHER") == 1; }},
  };
  // An ASSERT, because the loop below indexes the table up to kSettingsOptionCount and would read
  // past the end of a shorter one.
  ASSERT_EQ(std::size(cases), size_t(kSettingsOptionCount));
  std::set<std::string> names;
  for (i32 i = 0; i < kSettingsOptionCount; ++i) {
    const Case& c = cases[i];
    EXPECT_STREQ(SettingsOptionName(i), c.name);
    names.insert(c.name);
    // Only the name changes case, as in "DrAwRaIn 0". The values stay as written because some are
    // compared exactly, such as the scheme "Desert".
    const std::string line = MixedCase(c.name) + " " + c.values;
    EXPECT_EQ(SettingsCommand(line.c_str()), 1) << line;
    // Checked straight after its own line, before a later row can change the same state.
    EXPECT_TRUE(c.reached()) << line;
  }
  // Equal names collapse in the set, so a full count proves that no option is listed twice.
  EXPECT_EQ(names.size(), size_t(kSettingsOptionCount));
  // One past the last index gives null, so the names can be walked without knowing the count.
  EXPECT_EQ(SettingsOptionName(kSettingsOptionCount), nullptr);
}

TEST_F(SettingsCommandTest, ValuesOutOfRangeOrTooFewChangeNothing) {
  // A copy, not a reference, so that it keeps the old binding whatever the lines below do.
  const CKeyBinding before = KeyBindings[155];
  // Index 155 is taken in the table test and 156 is refused here, which fixes the upper bound. The
  // other lines try a negative index, a key of 256, a modifier of 300 and a missing third value.
  for (const char* line : {"KeyBinding 156 30 0", "KeyBinding -1 30 0", "KeyBinding 10 256 0",
                           "KeyBinding 10 30 300", "KeyBinding 10 30"}) {
    EXPECT_EQ(SettingsCommand(line), 0) << line;
  }
  // Entry 155 is the neighbour of the refused 156, so an index clamped into range instead of
  // refused would show up here.
  EXPECT_EQ(KeyBindings[155].key, before.key);
  // The mark 9 differs from the 1 that the line would store first. Five of six values are given,
  // so a command that stored values while still reading them would leave 1 here.
  ShowHealthBars = 9;
  EXPECT_EQ(SettingsCommand("SetSelections 1 2 3 4 5"), 0);
  EXPECT_EQ(ShowHealthBars, 9);
  // Besides the empty line and the unknown name, each of these lacks its last value: SetAutoZoom,
  // for example, takes four and gets three.
  for (const char* line : {"", "GeneralVolume", "NoSuchOption 1", "InterfaceScheme a 1 1",
                           "SetAutoZoom 1 2 3", "InterfaceForType name"}) {
    EXPECT_EQ(SettingsCommand(line), 0) << line;
  }
  EXPECT_EQ(SettingsCommand(nullptr), 0);
}

TEST_F(SettingsCommandTest, NumbersAreReadAsTheValueWordAllows) {
  // The result says that the line was understood, not that the number was kept: after 0 and again
  // after -3 the time reads 5.
  EXPECT_EQ(SettingsCommand("AutosaveTime 0"), 1);
  EXPECT_EQ(frontEndGame->AutosaveTime(), 5);
  EXPECT_EQ(SettingsCommand("AutosaveTime -3"), 1);
  EXPECT_EQ(frontEndGame->AutosaveTime(), 5);
  EXPECT_EQ(SettingsCommand("DetailsLevel x"), 1);  // not a number: level 0
  EXPECT_EQ(MeshShadows, 0);
  // These are taken as well, but the rate must end between 5 and 50. The last number does not fit
  // in 32 bits, so it also covers a conversion that overflows.
  for (const char* rate : {"GameRate 0", "GameRate -20", "GameRate 99999999999"}) {
    EXPECT_EQ(SettingsCommand(rate), 1);
    EXPECT_GE(frontEndGame->TickRate(), 5u) << rate;
    EXPECT_LE(frontEndGame->TickRate(), 50u) << rate;
  }
  // The service slot refers to this same object, so the command sees the new mode at once. The
  // rate 45 lies within 5 to 50, so only the mode can keep it from being stored.
  session.mode = kGameModeMultiplayer;
  EXPECT_EQ(SettingsCommand("GameRate 45"), 1);
  EXPECT_NE(frontEndGame->TickRate(), 45u);  // the session's rate is every peer's
}

// The interface builds asked of the interface manager, as "scheme width x height windows".
class CRecordedBuilds : public IInterfaceManager {
 public:
  // Records the request and builds nothing. A null scheme name becomes "(none)", since a
  // std::string must not be made from a null pointer. A typical record is "Desert 800x600
  // windows".
  void BuildGameInterface(i32 width, i32 height, const char* schemeName, i32 noWindows) override {
    builds.push_back(std::string(schemeName != nullptr ? schemeName : "(none)") + " " + std::to_string(width) +
                     "x" + std::to_string(height) + (noWindows ? " no windows" : " windows"));
  }
  std::vector<std::string> builds;
};

TEST_F(SettingsCommandTest, InterfaceStoresTheSchemeOfTheModeItRunsIn) {
  CRecordedBuilds manager;
  ScopedService<IInterfaceManager> managerSlot(interfaceService, manager);
  // The display size is shared state: it is set through a temporary manager, yet the builds asked
  // of the recording one carry 800x600. The old size is kept here to be put back at the end.
  const i32 width = GetDisplayModeWidth(), height = GetDisplayModeHeight();
  IInterfaceManager().SetDisplayModeSize(800, 600);
  // A mark that tells a scheme left alone from one that was written.
  PlayerProfile().defaultInterfaceScheme = "Before";
  EXPECT_EQ(SettingsCommand("Interface Desert"), 1);
  EXPECT_TRUE(PlayerProfile().defaultInterfaceScheme == "Before");
  EXPECT_TRUE(PlayerProfile().editorInterfaceScheme.IsEmpty());
  EXPECT_TRUE(manager.builds.empty()) << "the front end is not rebuilt";
  // Outside the front end the same line has two effects: the scheme goes into the profile's
  // default and one build is asked for.
  session.mode = kGameModeSinglePlayer;
  EXPECT_EQ(SettingsCommand("Interface Desert"), 1);
  EXPECT_TRUE(PlayerProfile().defaultInterfaceScheme == "Desert");
  EXPECT_EQ(manager.builds, std::vector<std::string>{"Desert 800x600 windows"}) << "the skirmish's windows";
  // The editor has its own scheme in the profile. The records add up over the test, so the
  // expected list holds the single-player build followed by the editor's.
  session.mode = kGameModeEditor;
  EXPECT_EQ(SettingsCommand("Interface Editor"), 1);
  EXPECT_TRUE(PlayerProfile().editorInterfaceScheme == "Editor");
  EXPECT_EQ(manager.builds, (std::vector<std::string>{"Desert 800x600 windows", "Editor 800x600 windows"}));
  // Reached even when a check above fails, because those are all EXPECTs. An ASSERT there could
  // leave the test early and pass 800x600 on to later tests.
  IInterfaceManager().SetDisplayModeSize(width, height);
}

TEST_F(SettingsCommandTest, LongWordsAreRefusedWhole) {
  // The same 10000 letters are tried as an option name and then as a value, since either word
  // could overrun a fixed buffer.
  const std::string longName(10000, 'A');
  EXPECT_EQ(SettingsCommand(longName.c_str()), 0);
  EXPECT_EQ(SettingsCommand(("GeneralVolume " + longName).c_str()), 0);
  const std::string longScheme(260, 's');
  EXPECT_EQ(SettingsCommand(("InterfaceScheme " + longScheme + " 0 1 0").c_str()), 0);
  // The values 0 1 0 after the name would have cleared this bit, as the InterfaceScheme row of the
  // table test shows. It is still set, so the line was dropped whole and not run with a shortened
  // name.
  EXPECT_NE(InterfaceState & kStateBarAtBottom, 0u);
  // GeneralVolume needs just the 77, but an overlong word after it still refuses the line.
  EXPECT_EQ(SettingsCommand(("GeneralVolume 77 " + longScheme).c_str()), 0);
  // The longest word accepted is 259 characters, one less than the scheme refused above. The
  // campaign is then looked up by its full name.
  const std::string fits(259, 'c');
  EXPECT_EQ(SettingsCommand(("EnableCampaign " + fits).c_str()), 1);
  EXPECT_EQ(IsCampaignEnabled(fits.c_str()), 1);
}

}  // namespace
